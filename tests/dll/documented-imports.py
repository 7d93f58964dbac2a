#!/usr/bin/env python3
"""The imports docs/windows.md states for a build are the DLL's: the count of
functions from each DLL, and the C runtime's by name. The table's row for the
compiler that built the DLL is read; a change to what the DLL imports must
change the table too.

Usage: documented-imports.py <objdump> <dll> <windows.md> <gcc|clang>
"""
import re
import subprocess
import sys

ROW = re.compile(r"^\|\s*(GCC|clang)\s*\|(.*)\|\s*$")
NAME = re.compile(r"`([^`]+)`")


def documented(text, compiler):
    """{dll: (count, names or None)} from the table in windows.md."""
    head = None
    for line in text.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if cells and cells[0] == "build":
            head = [NAME.search(cell).group(1).lower() for cell in cells[1:]]
            continue
        match = ROW.match(line)
        if head and match and match.group(1).lower() == compiler:
            row = {}
            for dll, cell in zip(head, match.group(2).split("|")):
                count, _, names = cell.partition(":")
                row[dll] = (int(count.strip()), sorted(NAME.findall(names)) or None)
            return row
    return None


def imported(objdump, dll):
    """{dll: sorted function names} from objdump's import tables."""
    listing = subprocess.run([objdump, "-p", dll], check=True, capture_output=True,
                             text=True).stdout
    found, current = {}, None
    for line in listing.splitlines():
        name = re.match(r"^\s*DLL Name:\s*(\S+?)(\.dll)?\s*$", line, re.IGNORECASE)
        if name:
            current = found.setdefault(name.group(1).lower(), [])
            continue
        function = re.match(r"^\s+[0-9a-f]+\s+\d+\s+(\S+)\s*$", line)
        if current is not None and function:
            current.append(function.group(1))
        elif not line.strip():
            current = None
    return {dll: sorted(names) for dll, names in found.items()}


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    objdump, dll, docs, compiler = sys.argv[1:]
    stated = documented(open(docs, encoding="utf-8").read(), compiler.lower())
    if stated is None:
        print(f"documented-imports: {docs} has no import table row for {compiler}")
        return 1
    actual = imported(objdump, dll)
    wrong = []
    for name in sorted(set(stated) | set(actual)):
        count, names = stated.get(name, (0, None))
        functions = actual.get(name, [])
        if count != len(functions) or names is not None and names != functions:
            wrong.append(f"{name}: the docs say {count} {names or ''}, the DLL imports "
                         f"{len(functions)} {functions}")
    for line in wrong:
        print(f"documented-imports: {line}")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
