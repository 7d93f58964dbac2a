#!/usr/bin/env python3
"""Nothing in the DLL needs code run at load or exit: with no toolchain
start-up code, nothing would run it. Reads the link map of the built DLL for
constructor, destructor and TLS sections, whichever linker made it.

Usage: static-initialisers.py <link map>
"""
import re
import sys

from linkmap import input_sections

# GCC's and clang's constructor and destructor lists, MSVC's initialiser
# tables and TLS data or callbacks.
NEEDS_START_UP = re.compile(r"^\.(ctors|dtors|init_array|fini_array|tls|CRT\$X[CILPT])")


def main():
    with open(sys.argv[1]) as file:
        found = [(name, obj) for name, _, _, obj in input_sections(file.read(), 0)
                 if NEEDS_START_UP.match(name)]
    for name, obj in found:
        print(f"{name} from {obj}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
