#!/usr/bin/env python3
"""Checks what an operator gets: the DLL's bytes and the release zip.

    release_test.py BINARY_DIR [unittest options]

BINARY_DIR is a build of the windows preset: the version, the source folder,
the notices and the objdump the checks need come from its CMakeCache.txt,
and the DLL and the zip from where that build puts them. The wording of
every text is spelled out here; only the version comes from the build: the
release's whole name for the zip, the version block and the changelog, its
first two numbers for the texts the plugin shows.
"""

import hashlib
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import notices  # noqa: E402


def cached_settings(binary_dir):
    settings = {}
    with open(os.path.join(binary_dir, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            match = re.match(r"^([A-Za-z0-9_]+):[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                settings[match.group(1)] = match.group(2)
    return settings


BINARY_DIR = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
CACHE = cached_settings(BINARY_DIR) if BINARY_DIR else {}
RELEASE = CACHE.get("CMAKE_PROJECT_VERSION", "")
VERSION = ".".join(RELEASE.split(".")[:2])
SOURCE_DIR = CACHE.get("CMAKE_HOME_DIRECTORY", "")
DLL = os.path.join(BINARY_DIR, "bin", "history.dll")
ZIP = os.path.join(BINARY_DIR, f"history-{RELEASE}-win32.zip")
SUMS = os.path.join(BINARY_DIR, "SHA256SUMS")
LICENSE = os.path.join(SOURCE_DIR, "LICENSE")
CHANGELOG = os.path.join(SOURCE_DIR, "CHANGELOG.md")
LINK_MAP = os.path.join(BINARY_DIR, "history.map")
MINGW_NOTICE = CACHE.get("MINGW_RUNTIME_NOTICE", "")
OBJDUMP = CACHE.get("CMAKE_OBJDUMP", "")

EXPORT_DIRECTORY = 0
RESOURCE_DIRECTORY = 2
DEBUG_DIRECTORY = 6
FIXED_FILE_INFO_SIGNATURE = struct.pack("<I", 0xFEEF04BD)
UTF8_BOM = b"\xef\xbb\xbf"


def read(path):
    with open(path, "rb") as file:
        return file.read()


def utf16(text):
    return text.encode("utf-16-le")


def crlf(data):
    return data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")


def for_notepad(data):
    """A text as the zip holds it: CRLF, and a UTF-8 byte order mark unless
    it is ASCII."""
    data = crlf(data)
    return data if data.isascii() else UTF8_BOM + data


def licence_words():
    """The words of LICENSE from the copyright line on."""
    text = read(LICENSE)
    return text[text.index(b"Copyright"):].split()


class PortableExecutable:
    """Just enough of a PE32 image to find the time stamps it carries."""

    def __init__(self, image):
        self.image = image
        header = struct.unpack_from("<I", image, 0x3C)[0]
        if image[header:header + 4] != b"PE\0\0":
            raise ValueError("not a PE image")
        coff = header + 4
        sections, self.time_stamp = struct.unpack_from("<HI", image, coff + 2)
        optional_size = struct.unpack_from("<H", image, coff + 16)[0]
        optional = coff + 20
        if struct.unpack_from("<H", image, optional)[0] != 0x10B:
            raise ValueError("not a 32-bit image")
        directory_count = struct.unpack_from("<I", image, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", image, optional + 96 + 8 * index)
                            for index in range(directory_count)]
        table = optional + optional_size
        self.sections = [struct.unpack_from("<8sIIII", image, table + 40 * index)
                         for index in range(sections)]

    def offset(self, rva):
        for _, virtual_size, address, raw_size, raw_offset in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw_offset + rva - address
        raise ValueError(f"RVA {rva:#x} is in no section")

    def directory(self, index):
        rva, size = self.directories[index] if index < len(self.directories) else (0, 0)
        return (self.offset(rva), size) if rva else (None, 0)

    def time_stamps(self):
        """Every time stamp field in the image, named by where it sits."""
        stamps = [("file header", self.time_stamp)]
        exports, _ = self.directory(EXPORT_DIRECTORY)
        if exports is not None:
            stamps.append(("export directory", struct.unpack_from("<I", self.image, exports + 4)[0]))
        resources, _ = self.directory(RESOURCE_DIRECTORY)
        if resources is not None:
            stamps += self.resource_stamps(resources, resources, "resource directory")
        debug, size = self.directory(DEBUG_DIRECTORY)
        if debug is not None:
            for entry in range(size // 28):
                stamp = struct.unpack_from("<I", self.image, debug + 28 * entry + 4)[0]
                stamps.append((f"debug entry {entry}", stamp))
        return stamps

    def resource_stamps(self, root, at, name):
        stamp, named, numbered = struct.unpack_from("<4xI4xHH", self.image, at)
        stamps = [(name, stamp)]
        for entry in range(named + numbered):
            key, target = struct.unpack_from("<II", self.image, at + 16 + 8 * entry)
            if target & 0x80000000:
                stamps += self.resource_stamps(
                    root, root + (target & 0x7FFFFFFF), f"{name}/{key & 0x7FFFFFFF}")
        return stamps


class DllTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.image = read(DLL)

    def test_carries_no_link_time(self):
        for where, stamp in PortableExecutable(self.image).time_stamps():
            with self.subTest(where):
                self.assertEqual(stamp, 0)

    def test_carries_no_build_path(self):
        for folder in (SOURCE_DIR, BINARY_DIR):
            for encoded in (folder.encode(), utf16(folder), folder.replace("/", "\\").encode()):
                with self.subTest(encoded):
                    self.assertFalse(encoded in self.image, f"{encoded!r} is in the DLL")

    def test_shows_the_version_as_the_plugin_must(self):
        texts = [
            ("description", f"History {VERSION} plugin by quellmor\0".encode()),
            ("banner", f"history plugin for Tivora version {VERSION} by quellmor\n".encode()),
            ("dialog caption", utf16(f"history {VERSION} configuration\0")),
            ("About label", utf16(f"Version {VERSION}\0")),
            ("About text", f"history plugin for Tivora, version {VERSION}\r\n".encode()),
        ]
        for where, text in texts:
            with self.subTest(where):
                self.assertIn(text, self.image)

    def test_version_block_names_the_release(self):
        major, minor, patch = (list(map(int, RELEASE.split("."))) + [0, 0])[:3]
        at = self.image.index(FIXED_FILE_INFO_SIGNATURE)
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<8xIIII", self.image, at)
        self.assertEqual((file_ms, file_ls), (major << 16 | minor, patch << 16))
        self.assertEqual((product_ms, product_ls), (major << 16 | minor, patch << 16))
        for key in ("FileVersion", "ProductVersion"):
            with self.subTest(key):
                value = re.escape(utf16(key + "\0")) + b"(?:\0\0)?" + re.escape(utf16(RELEASE + "\0"))
                self.assertRegex(self.image, value)

    # An x86 image installs an SEH handler by writing its record's address to
    # fs:[0]. The header promises no handler is ever called in this image,
    # so no instruction in it may write there.
    def test_code_installs_no_seh_handler(self):
        if not OBJDUMP:
            self.skipTest("no objdump named")
        code = subprocess.run([OBJDUMP, "-d", "-j", ".text", DLL], check=True,
                              capture_output=True, text=True).stdout
        self.assertIn("\tret", code)
        writes = re.findall(r"^.*,%fs:0x0$", code, re.M)
        self.assertEqual(writes, [])

    # The About box wraps the lines to fit its width, so only the words and
    # their order must match.
    def test_about_text_carries_the_licence_word_for_word(self):
        words = licence_words()
        start = self.image.index(words[0] + b" " + words[1])
        end = self.image.index(b"\0", start)
        self.assertEqual(self.image[start:end].split(), words)


class ZipTest(unittest.TestCase):
    NAMES = ["history.dll", "operator-guide.txt", "operator-guide-ro.txt", "CHANGELOG.txt",
             "LICENSE.txt", "NOTICE-mingw-w64-runtime.txt"]
    HELP_LINES = [b'"shows the last 100 lines of mainchat"',
                  b'"afiseaza ultimele 100 mesaje din mainchat"']
    # Each guide's own prose that the operator must find in it, whatever
    # its line breaks.
    GUIDES = {
        "operator-guide.txt": HELP_LINES + [
            b"ANSI code page",
            b"its notice is NOTICE-mingw-w64-runtime.txt",
            b'with the caption "Error 40"',
            b"One copy of the plugin runs per Windows logon",
            b"It has Windows line ends",
        ],
        "operator-guide-ro.txt": HELP_LINES + [
            b"pagina de cod ANSI",
            b"nota de licenta a acestui runtime este in NOTICE-mingw-w64-runtime.txt",
            b'cu titlul "Error 40"',
            b"o singura copie a pluginului in fiecare sesiune de conectare",
            b"Are sfarsituri de linie de Windows",
            b"Ghidul este scris fara diacritice pentru ca",
        ],
    }

    @classmethod
    def setUpClass(cls):
        cls.archive = zipfile.ZipFile(ZIP)

    @classmethod
    def tearDownClass(cls):
        cls.archive.close()

    def test_is_named_for_the_release(self):
        self.assertEqual(os.path.basename(ZIP), f"history-{RELEASE}-win32.zip")

    def test_holds_the_dll_guides_licence_and_notices_in_that_order(self):
        self.assertEqual(self.archive.namelist(), self.NAMES)
        self.assertEqual(self.archive.read("history.dll"), read(DLL))
        self.assertEqual(self.archive.read("LICENSE.txt"), crlf(read(LICENSE)))
        self.assertIsNone(self.archive.testzip())

    # The DLL carries the import stubs of mingw-w64's libraries and, linked
    # with -nostdlib, nothing of GCC's runtime: the notices are those of
    # what its link map shows linked, as Debian's copyright files give them.
    def test_notices_are_those_of_what_the_link_map_shows_linked(self):
        with open(LINK_MAP, encoding="utf-8", errors="replace") as link_map:
            map_text = link_map.read()
        shipped = [name for name in self.archive.namelist() if name.startswith("NOTICE-")]
        self.assertEqual(notices.mismatch(map_text, shipped), [])
        self.assertEqual(notices.runtimes_linked(map_text), {"mingw-w64-runtime"})

    def test_notices_are_debians_for_what_the_dll_carries(self):
        notice = self.archive.read("NOTICE-mingw-w64-runtime.txt")
        self.assertEqual(notice, for_notepad(read(MINGW_NOTICE)))
        for text in (b"mingw-w64", b"ZPL-2.1"):
            with self.subTest(text=text):
                self.assertIn(text, notice)

    # An entry a release, "## 0.3.1 (2027-01-03)", and each but the first
    # release's telling an operator how to upgrade from the one below it.
    def test_changelog_has_an_entry_a_release_newest_first(self):
        changelog = self.archive.read("CHANGELOG.txt").decode("ascii")
        self.assertEqual(changelog.encode(), crlf(read(CHANGELOG)))
        entries = re.split(r"^## ", changelog.replace("\r\n", "\n"), flags=re.M)[1:]
        headings = [re.fullmatch(r"(\d+(?:\.\d+)+) \((\d{4}-\d\d-\d\d)\)(, the first release)?",
                                 entry.split("\n", 1)[0]) for entry in entries]
        self.assertNotIn(None, headings, "a heading is the release and its date")
        releases = [(match.group(1), match.group(2)) for match in headings]
        self.assertEqual(releases[0][0], RELEASE, "the first entry is this release's")
        dates = [date for _, date in releases]
        self.assertEqual(dates, sorted(set(dates), reverse=True), "newest first, a day each")
        numbers = [tuple(map(int, release.split("."))) for release, _ in releases]
        self.assertEqual(numbers, sorted(numbers, reverse=True), "numbers never rise")
        self.assertEqual([match.group(3) is not None for match in headings],
                         [False] * (len(headings) - 1) + [True])
        for entry, (release, date) in zip(entries, releases[1:]):
            with self.subTest(entry.split("\n", 1)[0]):
                self.assertIn(f"Upgrading from {release} of {date}", " ".join(entry.split()))

    # With CRLF line ends, which the Notepad of Windows XP and 7 needs to
    # show a line a file, and which sha256sum reads all the same.
    def test_sha256sums_beside_the_zip_name_it_and_every_entry(self):
        sums = read(SUMS).decode()
        expected = [(hashlib.sha256(self.archive.read(name)).hexdigest(), name)
                    for name in self.NAMES]
        expected.append((hashlib.sha256(read(ZIP)).hexdigest(), os.path.basename(ZIP)))
        self.assertEqual(sums, "".join(f"{digest}  {name}\r\n" for digest, name in expected))
        if shutil.which("sha256sum"):
            checked = subprocess.run(["sha256sum", "--check", "--strict", "--ignore-missing",
                                      "SHA256SUMS"], cwd=os.path.dirname(ZIP),
                                     capture_output=True, text=True)
            self.assertEqual(checked.stdout, f"{os.path.basename(ZIP)}: OK\n", checked.stderr)

    def test_entries_carry_nothing_of_the_build_machine(self):
        self.assertEqual(self.archive.comment, b"")
        for info in self.archive.infolist():
            with self.subTest(info.filename):
                self.assertEqual(info.date_time, (2026, 1, 1, 0, 0, 0))
                self.assertEqual(info.create_system, 0)
                self.assertEqual(info.external_attr, 0x20)
                self.assertEqual(info.extra, b"")

    # The Notepad of Windows XP shows a line only at CRLF, and reads a text
    # without a byte order mark in the ANSI code page: "\u00a9" in UTF-8
    # would show as two letters there.
    def test_texts_read_in_notepad(self):
        texts = [name for name in self.archive.namelist() if name.endswith(".txt")]
        self.assertEqual(texts, self.NAMES[1:])
        for name in texts:
            with self.subTest(name):
                text = self.archive.read(name)
                self.assertNotRegex(text, rb"(?<!\r)\n")
                self.assertNotRegex(text, rb"\r(?!\n)")
                if not text.isascii():
                    self.assertTrue(text.startswith(UTF8_BOM), "not ASCII, and no byte order mark")
                    text[len(UTF8_BOM):].decode("utf-8")
                    self.assertNotIn(UTF8_BOM, text[len(UTF8_BOM):])

    # What the plugin shows and the commands an operator types, the same in
    # both guides and each ending its line.
    def test_guides_name_what_the_plugin_shows(self):
        texts = [
            f'"History {VERSION} plugin by quellmor"'.encode(),
            f'"history {VERSION} configuration"'.encode(),
            f"<VivuvozIzuzOr> history plugin for Tivora version {VERSION} by quellmor\r\n".encode(),
            b"There are currently no recorded chatter in the history list.\r\n",
            b"history.ini",
            b"Windows XP SP3",
            b"VirtualStore",
            b"SHA256SUMS",
            f"certutil -hashfile history-{RELEASE}-win32.zip SHA256\r\n".encode(),
            f"Get-FileHash history-{RELEASE}-win32.zip -Algorithm SHA256\r\n".encode(),
            # The reply as ncdc, EiskaltDC++ and microdc2 show it.
            f"03:36:22 <VivuvozIzuzOr> history plugin for Tivora version {VERSION} by quellmor"
            .encode(),
            b"\r\n    - [22-12-2026 03:36:21.416] <",
            b"\r\n     | [22-12-2026 03:36:21.416] <",
        ]
        for name, prose in self.GUIDES.items():
            guide = self.archive.read(name)
            flowing = b" ".join(guide.split())
            for text in texts:
                with self.subTest(name, text=text):
                    self.assertIn(text, guide)
            for text in prose:
                with self.subTest(name, text=text):
                    self.assertIn(text, flowing)

    # Notepad reads a text without a byte order mark in the machine's ANSI
    # code page, and only ASCII reads the same in every one.
    def test_guides_are_plain_ascii(self):
        for name in self.GUIDES:
            with self.subTest(name):
                self.assertTrue(self.archive.read(name).isascii())


if __name__ == "__main__":
    unittest.main()
