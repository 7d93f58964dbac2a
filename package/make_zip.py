#!/usr/bin/env python3
"""Writes the release zip with the same bytes from the same inputs.

Usage: make_zip.py [--link-map DLL.map] OUTPUT.zip NAME=PATH...

Entries go in the order given, all with one fixed time, Windows attributes
and no extra fields, so nothing of the build machine, its clock, its umask or
its folder order gets in. Entries named *.txt are for Notepad and get CRLF
line ends whatever the checkout has, and a UTF-8 byte order mark when they
are not ASCII: without it, Notepad reads them in the ANSI code page, and
"\u00a9" shows as two letters. With --link-map, the NOTICE-*.txt entries must
be those of the runtimes the DLL's link map shows linked (notices.py), or
nothing is written. Writes the SHA-256 of every entry and of
the zip to SHA256SUMS beside the zip, in the form sha256sum reads, with CRLF
line ends for the Notepad of Windows XP and 7, and prints them.
"""

import hashlib
import os
import sys
import zipfile

import notices

# Fixed rather than taken from the clock or the commit: a copy of the source
# without its history builds the same zip.
ENTRY_TIME = (2026, 1, 1, 0, 0, 0)
MS_DOS = 0
FILE_ATTRIBUTE_ARCHIVE = 0x20
UTF8_BOM = b"\xef\xbb\xbf"
USAGE = "usage: make_zip.py [--link-map DLL.map] OUTPUT.zip NAME=PATH...\n"


def entry_bytes(name, path):
    with open(path, "rb") as file:
        data = file.read()
    if name.endswith(".txt"):
        data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        if not data.isascii() and not data.startswith(UTF8_BOM):
            data.decode("utf-8")  # raises, naming the byte, for any other encoding
            data = UTF8_BOM + data
    return data


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def main(arguments):
    link_map = None
    if arguments[:1] == ["--link-map"] and len(arguments) > 1:
        link_map, arguments = arguments[1], arguments[2:]
    if len(arguments) < 2 or not all("=" in entry for entry in arguments[1:]):
        sys.stderr.write(USAGE)
        return 2
    output = arguments[0]
    entries = [entry.split("=", 1) for entry in arguments[1:]]

    if link_map is not None:
        try:
            with open(link_map, encoding="utf-8", errors="replace") as file:
                map_text = file.read()
        except OSError as error:
            sys.stderr.write(f"make_zip.py: cannot read the link map {link_map}: "
                             f"{error.strerror}; it tells which notices ship\n")
            return 1
        names = [name for name, _ in entries if name.startswith("NOTICE-")]
        problems = notices.mismatch(map_text, names)
        if problems:
            sys.stderr.write("".join(f"make_zip.py: {problem}\n" for problem in problems))
            sys.stderr.write(f"make_zip.py: (from {link_map}); no zip written\n")
            return 1

    digests = []
    partial = output + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, path in entries:
            data = entry_bytes(name, path)
            info = zipfile.ZipInfo(name, date_time=ENTRY_TIME)
            info.create_system = MS_DOS
            info.external_attr = FILE_ATTRIBUTE_ARCHIVE
            info.compress_type = zipfile.ZIP_DEFLATED
            archive.writestr(info, data, compresslevel=9)
            digests.append((sha256(data), name))
    os.replace(partial, output)

    with open(output, "rb") as file:
        digests.append((sha256(file.read()), os.path.basename(output)))
    sums = "".join(f"{digest}  {name}\n" for digest, name in digests)
    with open(os.path.join(os.path.dirname(output), "SHA256SUMS"), "w", newline="\r\n") as file:
        file.write(sums)
    print(sums, end="")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
