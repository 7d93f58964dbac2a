"""The instructions of a built DLL as objdump disassembles them, for the
checks that read its code."""
import re
import subprocess

LISTED = re.compile(r"^\s*([0-9a-f]+):\s+(\S.*)$")


def image_base(objdump, dll):
    """The address the DLL is linked to load at, from which lld's map counts."""
    headers = subprocess.run([objdump, "-p", dll], check=True, capture_output=True,
                             text=True).stdout
    return int(re.search(r"^ImageBase\s+([0-9a-f]+)", headers, re.M).group(1), 16)


def instructions(objdump, dll, *options):
    """(address, text) of every instruction `objdump -d` lists with the given
    options, each text with its blanks made single."""
    listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", *options, dll],
                             check=True, capture_output=True, text=True).stdout
    for line in listing.splitlines():
        match = LISTED.match(line)
        if match:
            yield int(match.group(1), 16), re.sub(r"\s+", " ", match.group(2).strip())
