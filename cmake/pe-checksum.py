#!/usr/bin/env python3
"""Writes the checksum of a PE image into its optional header, as GNU ld does
for every image and lld 14 cannot be asked to.

Usage: pe-checksum.py <image>
"""
import struct
import sys


def checksum(image, field):
    """The image's checksum: its 16-bit words summed with the carries folded
    back in, the checksum field read as zero, plus the image's length."""
    padded = image[:field] + b"\0\0\0\0" + image[field + 4:] + b"\0" * (len(image) % 2)
    total = 0
    for (word,) in struct.iter_unpack("<H", padded):
        total += word
        total = (total & 0xFFFF) + (total >> 16)
    return (total + len(image)) & 0xFFFFFFFF


def main():
    path = sys.argv[1]
    with open(path, "rb") as file:
        image = bytearray(file.read())
    if image[:2] != b"MZ" or len(image) < 0x40:
        print(f"{path}: not a PE image (no MZ header)")
        return 1
    header = struct.unpack_from("<I", image, 0x3C)[0]
    if image[header:header + 4] != b"PE\0\0":
        print(f"{path}: not a PE image (no PE signature at {header:#x})")
        return 1
    # The checksum sits 64 bytes into the optional header, after the
    # signature and the 20-byte file header.
    field = header + 4 + 20 + 64
    struct.pack_into("<I", image, field, checksum(bytes(image), field))
    with open(path, "wb") as file:
        file.write(image)
    return 0


if __name__ == "__main__":
    sys.exit(main())
