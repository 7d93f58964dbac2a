#!/usr/bin/env python3
"""The capture hook answers true in the whole 32-bit result register: a host
may read all of it, and a hook that set only its low byte would leave the
upper bytes to whatever ran before. Wine cannot show this, since what the
hook's own calls leave there happens to be clean, so the hook's code is read
from the DLL: the last write to the result register before its return must
be one that fills all 32 bits with 1.

Usage: hook-result.py <objdump> <dll>
       hook-result.py --self-test   (the check itself, on a table of hooks)
"""
import re
import subprocess
import sys

from disassembly import instructions

HOOK = "onPublicMessage"
# The ways a compiler fills all of it with 1: a move, or, built for size, a
# push and pop or a clear and increment; each the last write, after the one
# before it where there is one.
WHOLE_TRUE = [("mov $0x1,%eax",), ("push $0x1", "pop %eax"), ("xor %eax,%eax", "inc %eax")]
# Any instruction whose destination, the last operand, is the register or
# part of it, and any call, which leaves the register to its callee.
WRITES_RESULT = re.compile(r"^call|(%eax|%ax|%al|%ah)$")


def hook_address(objdump, dll):
    headers = subprocess.run([objdump, "-p", dll], check=True, capture_output=True,
                             text=True).stdout
    base = int(re.search(r"^ImageBase\s+([0-9a-f]+)", headers, re.M).group(1), 16)
    ordinal = re.search(r"^\s*\[\s*(\d+)\]\s+" + HOOK + r"$", headers, re.M).group(1)
    rva = re.search(r"^\s*\[\s*" + ordinal + r"\] \+base\[\s*\d+\]\s+([0-9a-f]+) Export RVA",
                    headers, re.M).group(1)
    return base + int(rva, 16)


def hook_code(objdump, dll):
    """The hook's instructions up to its first return."""
    start = hook_address(objdump, dll)
    code = []
    for _, text in instructions(objdump, dll, f"--start-address={start:#x}",
                                f"--stop-address={start + 4096:#x}"):
        code.append(text)
        if text.startswith("ret"):
            break
    return code


def answers_whole_true(code):
    """Whether the code up to its return leaves 1 in all of %eax."""
    writes = [at for at, text in enumerate(code) if WRITES_RESULT.search(text)]
    for form in WHOLE_TRUE:
        start = writes[-1] + 1 - len(form) if writes else -1
        if start >= 0 and tuple(code[start:writes[-1] + 1]) == form:
            return True
    return False


# Hooks as the compilers built them, and the answer each must get.
SELF_TEST = [
    (["call 0x1000", "mov $0x1,%eax", "add $0x1c,%esp", "ret $0xc"], True),
    (["call 0x1000", "push $0x1", "pop %eax", "leave", "ret $0xc"], True),
    (["call 0x1000", "add $0x8,%esp", "mov $0x1,%al", "ret $0xc"], False),
    (["mov $0x1,%eax", "call 0x1000", "ret $0xc"], False),
    (["call 0x1000", "pop %eax", "ret $0xc"], False),
]


def main():
    if sys.argv[1:] == ["--self-test"]:
        wrong = [code for code, whole in SELF_TEST if answers_whole_true(code) != whole]
        for code in wrong:
            print("judged wrongly:", "; ".join(code))
        return 1 if wrong else 0
    objdump, dll = sys.argv[1:3]
    code = hook_code(objdump, dll)
    if not code or not code[-1].startswith("ret"):
        print(f"no return found in {HOOK}'s code: the check would prove nothing")
        return 1
    if answers_whole_true(code):
        return 0
    print(f"{HOOK} does not answer 1 in the whole of %eax; its code:")
    print("\n".join("  " + text for text in code))
    return 1


if __name__ == "__main__":
    sys.exit(main())
