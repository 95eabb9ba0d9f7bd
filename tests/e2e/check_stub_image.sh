#!/usr/bin/env bash
# check_stub_image.sh STUB OBJDUMP: the stub is a 32-bit GUI PE for Intel
# 80386, and its code and data without resources stay within 89 KiB, what a
# comparable NSIS stub takes.
set -euo pipefail
stub=$1
objdump=$2
limit=$((89 * 1024))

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
  echo "FAIL: code and data without resources exceed 89 KiB"
  exit 1
fi
echo "1 passed, 0 failed"
