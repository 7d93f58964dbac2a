"""The input sections a link map says went into a DLL, from GNU ld's map
(-Map) or lld's, for the checks that read the DLL as it was linked."""
import re

# lld: "Address Size Align Out In Symbol", addresses relative to the image.
LLD_INPUT = re.compile(r"^\s*([0-9a-f]+)\s+([0-9a-f]+)\s+\d+\s+(\S+):\(([^)]+)\)\s*$")
# GNU ld: " name address size object", or the name alone on the line before.
GNU_INPUT = re.compile(r"^\s(\.\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)\s*$")
GNU_NAME_ALONE = re.compile(r"^\s(\.\S+)\s*$")


def input_sections(map_text, image_base):
    """(section name, address, size, object) of every non-empty input
    section; lld's addresses are made absolute with image_base."""
    lines = map_text.splitlines()
    if lines and lines[0].split()[:2] == ["Address", "Size"]:
        for line in lines[1:]:
            match = LLD_INPUT.match(line)
            if match and int(match.group(2), 16) > 0:
                yield (match.group(4), image_base + int(match.group(1), 16),
                       int(match.group(2), 16), match.group(3))
        return
    pending = None
    for line in lines:
        alone = GNU_NAME_ALONE.match(line)
        if alone:
            pending = alone.group(1)
            continue
        match = GNU_INPUT.match(line)
        name = match and (match.group(1) or pending)
        if name and int(match.group(3), 16) > 0 and not name.startswith("*"):
            yield name, int(match.group(2), 16), int(match.group(3), 16), match.group(4)
        pending = None
