#!/usr/bin/env python3
"""The DLL's code holds no instruction above the processor floor (a Pentium:
no cmov, no long NOP, no MMX or SSE) outside the routines that run only once
CPUID has said the processor has SSE2. Reads the built DLL itself, with the
link map to tell where those routines lie.

Usage: processor-floor.py <objdump> <dll> <link map>
"""
import re
import subprocess
import sys

from linkmap import input_sections

# Instructions a Pentium lacks: the Pentium Pro's (cmov, fcmov, fcomi,
# the long NOP, sysenter), and every SIMD or later one, told by its
# registers or its name.
ABOVE_FLOOR = re.compile(
    r"^(cmov|fcmov|f(u)?comip?\b|nop[wl]\b|sysenter|sysexit|rdpmc|fxsave|fxrstor|"
    r"[lms]fence|prefetch|movnti|clflush|[ls]dmxcsr|emms|popcnt|lzcnt|tzcnt|movbe|crc32|"
    r"andn|bextr|blsi|blsmsk|blsr|bzhi|pdep|pext|sarx|shlx|shrx|rorx|mulx|adcx|adox|"
    r"rdrand|rdseed|xgetbv|endbr32)")
SIMD_REGISTER = re.compile(r"%(x|y|z)mm\d|%mm\d")
# The routines chosen at run time: every code section of this object.
RUNTIME_CHOSEN_OBJECT = "ByteRoutinesSse2.cpp.obj"


def image_base(objdump, dll):
    headers = subprocess.run([objdump, "-p", dll], check=True, capture_output=True,
                             text=True).stdout
    return int(re.search(r"^ImageBase\s+([0-9a-f]+)", headers, re.M).group(1), 16)


def runtime_chosen_ranges(map_text, base):
    """(start, end) of each code section the link map places from that object."""
    return [(start, start + size) for name, start, size, obj in input_sections(map_text, base)
            if name.startswith(".text") and RUNTIME_CHOSEN_OBJECT in obj]


def instructions(objdump, dll):
    """(address, text) of every instruction of the code section."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", "-j", ".text", dll],
                             check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        match = re.match(r"^\s*([0-9a-f]+):\s+(\S.*)$", line)
        if match:
            yield int(match.group(1), 16), match.group(2).strip()


def main():
    objdump, dll, link_map = sys.argv[1:4]
    with open(link_map) as file:
        chosen = runtime_chosen_ranges(file.read(), image_base(objdump, dll))
    if not chosen:
        print(f"the link map places no code from {RUNTIME_CHOSEN_OBJECT}")
        return 1
    seen_in_chosen = 0
    above = []
    for address, text in instructions(objdump, dll):
        if not (ABOVE_FLOOR.match(text) or SIMD_REGISTER.search(text)):
            continue
        if any(start <= address < end for start, end in chosen):
            seen_in_chosen += 1
        else:
            above.append(f"{address:#x}: {text}")
    for line in above:
        print("above the floor:", line)
    if seen_in_chosen == 0:
        # Then the map was misread, and the check would prove nothing.
        print("no SSE2 found in the routines chosen at run time")
        return 1
    return 1 if above else 0


if __name__ == "__main__":
    sys.exit(main())
