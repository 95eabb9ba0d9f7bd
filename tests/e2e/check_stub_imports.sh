#!/usr/bin/env bash
# check_stub_imports.sh STUB OBJDUMP: the stub imports only DLLs that Windows
# takes from its own folder whatever lies beside the installer: the KnownDLLs,
# and comctl32, which the manifest binds to the system's side-by-side copy.
# Anything else (version.dll, winmm.dll, setupapi.dll, ...) would be looked
# for in the installer's folder first and must be loaded at run time from
# the system folder instead.
set -euo pipefail
stub=$1
objdump=$2
allowed="kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll advapi32.dll msvcrt.dll comctl32.dll"

imports=$("$objdump" -p "$stub" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
if [ -z "$imports" ]; then
  echo "FAIL: no import table read from $stub"
  exit 1
fi
failed=0
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) echo "ok: $dll" ;;
    *) echo "FAIL: $stub imports $dll, which is no KnownDLL"; failed=1 ;;
  esac
done
[ "$failed" -eq 0 ] || exit 1
echo "1 passed, 0 failed"
