#!/usr/bin/env python3
"""The DLL's code holds no instruction above the processor floor, a Pentium:
no cmov, no long NOP, no MMX, SSE or later. Reads the built DLL itself, so
that whatever the compiler, the assembler or a library put there is seen:
all the code the objects its link map names put in .text. The rest of .text
is the lists of constructors and destructors that GNU ld's script adds (-1,
the entries, 0), which are data.

Usage: processor-floor.py <objdump> <dll> <link map>
       processor-floor.py --patched-copy <objdump> <dll> <link map>
                          (the check must catch hint NOPs patched into a copy)
       processor-floor.py --self-test   (the pattern against known texts)
"""
import bisect
import os
import re
import subprocess
import sys
import tempfile

from disassembly import image_base, instructions
from linkmap import input_sections

# Instructions a Pentium lacks: the Pentium Pro's (cmov, fcmov, fcomi,
# the long NOP, sysenter), and every SIMD or later one, told by its
# registers or its name. A NOP with an operand is the Pentium Pro's hint
# NOP (0f 18 to 0f 1f), which objdump prints as "nop %eax" for a register
# operand; the one-byte NOP has none. Every VEX and EVEX mnemonic starts
# with "v", as do only verr and verw besides.
ABOVE_FLOOR = re.compile(
    r"^(cmov|fcmov|f(u)?comip?\b|nop([wl]\b|\s)|v(?!er[rw]\b)[a-z]|"
    r"sysenter|sysexit|rdpmc|fxsave|fxrstor|"
    r"[lms]fence|prefetch|movnti|clflush|[ls]dmxcsr|emms|popcnt|lzcnt|tzcnt|movbe|crc32|"
    r"andn|bextr|blsi|blsmsk|blsr|bzhi|pdep|pext|sarx|shlx|shrx|rorx|mulx|adcx|adox|"
    r"rdrand|rdseed|xgetbv|endbr32|rdtscp|fisttp|monitor|mwait|xsave|xrstor|"
    r"syscall|sysret)")
# SIMD registers and AVX-512's mask registers; and "(bad)", bytes objdump
# cannot read as any instruction, which no check can vouch for.
SIMD_REGISTER = re.compile(r"%(x|y|z)mm\d|%mm\d|%k[0-7]\b|\(bad\)")
# objdump prints each prefix as a word before the mnemonic; the instruction
# is what follows them.
PREFIXES = re.compile(
    r"^((lock|rep|repz|repnz|repe|repne|data16|data32|addr16|addr32|"
    r"[cdefgs]s|notrack|bnd|xacquire|xrelease|\{[a-z0-9]+\})\s+)+")


def above_floor(text):
    """Whether an instruction, as objdump prints it, needs more than a Pentium."""
    return bool(ABOVE_FLOOR.match(PREFIXES.sub("", text)) or SIMD_REGISTER.search(text))


# Instruction texts as objdump prints them, and whether each is above the
# floor: the prefixed forms are how a long NOP or a later instruction would
# hide from a match on the first word.
SELF_TEST_CASES = [
    ("cmovne %edx,%eax", True),
    ("nopw   %cs:0x0(%eax,%eax,1)", True),
    ("data16 nopw %cs:0x0(%eax,%eax,1)", True),
    ("data16 data16 cs nopw 0x0(%eax,%eax,1)", True),
    ("repz nopl (%eax)", True),
    ("ds fucomip %st(1),%st", True),
    ("rdtscp", True),
    ("fisttpl 0x4(%esp)", True),
    ("fisttpll (%eax)", True),
    ("monitor %eax,%ecx,%edx", True),
    ("mwait  %eax,%ecx", True),
    ("xsave  (%eax)", True),
    ("xsaveopt (%eax)", True),
    ("xsavec (%eax)", True),
    ("xsaves (%eax)", True),
    ("xrstor (%eax)", True),
    ("xrstors (%eax)", True),
    ("syscall", True),
    ("sysret", True),
    ("movd   %eax,%mm0", True),
    ("movdqa (%si),%xmm0", True),
    # The hint NOPs with a register operand: 0f 1f c0, 66 0f 1f c0, and
    # 0f 18 c0 to 0f 1e c8.
    ("nop %eax", True),
    ("nop %ax", True),
    ("nopl (%eax)", True),
    ("prefetchnta (%eax)", True),
    ("vzeroupper", True),
    ("vzeroall", True),
    ("vmovaps %zmm1,%zmm0{%k1}", True),
    ("kmovw %k1,%eax", True),
    ("kmovw %eax,%k1", True),
    ("(bad)", True),
    ("verr %ax", False),
    ("verw %ax", False),
    ("ud2", False),
    ("cmpxchg8b (%esi)", False),
    ("lock cmpxchg8b (%esi)", False),
    ("lock cmpxchg %ecx,(%edx)", False),
    ("xacquire lock addl $0x1,(%eax)", False),
    ("rdtsc", False),
    ("cpuid", False),
    ("nop", False),
    ("xchg   %ax,%ax", False),
    ("rep stos %eax,%es:(%edi)", False),
    ("repnz scas %es:(%edi),%al", False),
    ("repz ret", False),
    ("notrack jmp *%eax", False),
    ("bnd jmp *%eax", False),
    ("fistpl 0x4(%esp)", False),
    ("fcomp  %st(1)", False),
    ("data16", False),
]


def self_test():
    wrong = [(text, expected) for text, expected in SELF_TEST_CASES
             if above_floor(text) != expected]
    for text, expected in wrong:
        print(f"{text!r}: should {'' if expected else 'not '}be flagged")
    return 1 if wrong else 0


def text_section(objdump, dll):
    """The address, size and file offset of the DLL's .text."""
    sections = subprocess.run([objdump, "-h", dll], check=True, capture_output=True,
                              text=True).stdout
    fields = re.search(r"^\s*\d+ \.text\s+(\S+)\s+(\S+)\s+\S+\s+(\S+)", sections, re.M)
    size, address, file_offset = (int(field, 16) for field in fields.groups())
    return address, size, file_offset


def code_starts_and_ends(map_text, base, text):
    """The start and end of each object's code in .text, in order, as one
    flat list: an address is in code where it falls after an odd number of
    them. GNU ld's map also lists the sections it discarded, at 0."""
    start, size, _ = text
    ranges = sorted((address, address + length)
                    for name, address, length, _ in input_sections(map_text, base)
                    if name.startswith(".text") and start <= address < start + size)
    return [edge for code in ranges for edge in code]


def above_floor_in_code(objdump, dll, edges):
    """Each instruction of the code above the floor, as "address: text", and
    how many instructions of code were read."""
    seen = 0
    above = []
    for address, text in instructions(objdump, dll, "-j", ".text"):
        if bisect.bisect_right(edges, address) % 2 == 0:
            continue
        seen += 1
        if above_floor(text):
            above.append(f"{address:#x}: {text}")
    return above, seen


# Two hint NOPs with register operands, as a patch or a stray assembler
# line would leave them: "nop %eax", "nop %ax".
HINT_NOPS = bytes.fromhex("0f1fc0" "660f1fc0")


def patched_copy_is_caught(objdump, dll, edges, text):
    """The check must flag the hint NOPs written over a copy's first code."""
    address, _, file_offset = text
    at = edges[0] - address + file_offset
    with open(dll, "rb") as file:
        image = bytearray(file.read())
    image[at:at + len(HINT_NOPS)] = HINT_NOPS
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, os.path.basename(dll))
        with open(copy, "wb") as file:
            file.write(image)
        above, _ = above_floor_in_code(objdump, copy, edges)
    expected = [f"{edges[0]:#x}: nop %eax", f"{edges[0] + 3:#x}: nop %ax"]
    if above != expected:
        print(f"a copy with {HINT_NOPS.hex(' ')} at {edges[0]:#x} gave {above}, not {expected}")
        return 1
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    patched = sys.argv[1:2] == ["--patched-copy"]
    objdump, dll, link_map = sys.argv[1 + patched:4 + patched]
    text = text_section(objdump, dll)
    with open(link_map, encoding="utf-8", errors="replace") as file:
        edges = code_starts_and_ends(file.read(), image_base(objdump, dll), text)
    if patched:
        return patched_copy_is_caught(objdump, dll, edges, text)
    above, seen = above_floor_in_code(objdump, dll, edges)
    for line in above:
        print("above the floor:", line)
    if seen == 0:
        print("no code read: the check would prove nothing")
        return 1
    return 1 if above else 0


if __name__ == "__main__":
    sys.exit(main())
