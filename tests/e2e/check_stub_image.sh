#!/usr/bin/env bash
# check_stub_image.sh STUB OBJDUMP: the stub is a 32-bit GUI PE for Intel
# 80386, and its code and data without resources stay within 112 KiB. The
# budget was 89 KiB, what a comparable NSIS stub takes; the window at every
# display scale and by keyboard (about 8 KiB) and the defences of an elevated
# installer (no code from beside it, no write through a link, protected
# folders, a log that follows no link: about 9 KiB) took the stub to 104 KiB.
# The budget keeps a little room and no more: growth past it is a decision.
set -euo pipefail
stub=$1
objdump=$2
limit=$((112 * 1024))

kind=$(file -b "$stub")
case "$kind" in
  "PE32 executable (GUI) Intel 80386"*) ;;
  *) echo "FAIL: $stub is '$kind', not a PE32 GUI executable for Intel 80386"; exit 1 ;;
esac

size=$(stat -c %s "$stub")
rsrc_hex=$("$objdump" -h "$stub" | awk '$2 == ".rsrc" { print $3 }')
rsrc=$((16#${rsrc_hex:-0}))
code=$((size - rsrc))
echo "stub: $size bytes, resources $rsrc, code and data $code (limit $limit)"
if [ "$code" -gt "$limit" ]; then
  echo "FAIL: code and data without resources exceed $limit bytes"
  exit 1
fi
echo "1 passed, 0 failed"
