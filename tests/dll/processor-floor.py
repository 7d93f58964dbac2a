#!/usr/bin/env python3
"""The DLL's code holds no instruction above the processor floor, a Pentium:
no cmov, no long NOP, no MMX, SSE or later. Reads the built DLL itself, so
that whatever the compiler, the assembler or a library put there is seen.

Usage: processor-floor.py <objdump> <dll>
"""
import re
import subprocess
import sys

# Instructions a Pentium lacks: the Pentium Pro's (cmov, fcmov, fcomi,
# the long NOP, sysenter), and every SIMD or later one, told by its
# registers or its name.
ABOVE_FLOOR = re.compile(
    r"^(cmov|fcmov|f(u)?comip?\b|nop[wl]\b|sysenter|sysexit|rdpmc|fxsave|fxrstor|"
    r"[lms]fence|prefetch|movnti|clflush|[ls]dmxcsr|emms|popcnt|lzcnt|tzcnt|movbe|crc32|"
    r"andn|bextr|blsi|blsmsk|blsr|bzhi|pdep|pext|sarx|shlx|shrx|rorx|mulx|adcx|adox|"
    r"rdrand|rdseed|xgetbv|endbr32)")
SIMD_REGISTER = re.compile(r"%(x|y|z)mm\d|%mm\d")


def instructions(objdump, dll):
    """(address, text) of every instruction of the code section."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-j", ".text", dll],
                             check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        match = re.match(r"^\s*([0-9a-f]+):\s+(\S.*)$", line)
        if match:
            yield int(match.group(1), 16), match.group(2).strip()


def main():
    objdump, dll = sys.argv[1:3]
    seen = 0
    above = []
    for address, text in instructions(objdump, dll):
        seen += 1
        if ABOVE_FLOOR.match(text) or SIMD_REGISTER.search(text):
            above.append(f"{address:#x}: {text}")
    for line in above:
        print("above the floor:", line)
    if seen == 0:
        print("no code read: the check would prove nothing")
        return 1
    return 1 if above else 0


if __name__ == "__main__":
    sys.exit(main())
