#!/usr/bin/env bash
# The DLL must run on any i686 processor, so of the objects built into it only
# ByteRoutinesSse2 may hold instructions that need SSE: its routines run only
# once CPUID has said the processor has SSE2. Reads the objects' code.
#
# Usage: sse2-confined.sh "object;object;..."
set -euo pipefail

sse_instructions() {
  i686-w64-mingw32-objdump -d --no-show-raw-insn "$1" |
    grep -cE '%xmm|%mm[0-7]|\b[lms]fence\b|\bmovnti\b|\bprefetch|\bclflush|\b(ld|st)mxcsr' || true
}

status=0
while read -r object; do
  count=$(sse_instructions "$object")
  case $object in
    */ByteRoutinesSse2.cpp.obj) [ "$count" -gt 0 ] || { echo "no SSE2 in $object"; status=1; } ;;
    *) [ "$count" -eq 0 ] || { echo "$count instructions that need SSE in $object"; status=1; } ;;
  esac
done < <(tr ';' '\n' <<<"$1")
exit "$status"
