#!/usr/bin/env python3
"""The sample host replays a transcript as a hub would pass it to the real
DLL: a command with words after it runs as the command, an unknown one is
chat, and a byte order mark before the first line is no part of it.

    sample_host_test.py BIN_DIR    (the folder with sample_host.exe and history.dll)
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

BIN_DIR = os.path.abspath(sys.argv.pop(1)) if len(sys.argv) > 1 else ""
WINE_RUN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                        "wine-run.sh")
# As Notepad saves it: a byte order mark, CR LF line ends.
TRANSCRIPT = ("\ufeff<alice> hello\r\n"
              "<bob> !history please\r\n"
              "<carol> !nosuchcommand\r\n"
              "<dave> !history 20\r\n").encode("utf-8")
STAMP = r"\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3}\] "


def replies(output):
    """Each reply the host printed, as (user, its lines without the "|" that
    ends the message)."""
    found = []
    for block in re.split(r"^>>> to ", output, flags=re.M)[1:]:
        header, _, body = block.partition(":\n")
        user = header.split(",")[0]
        text = "\n".join(line[4:] for line in body.splitlines() if line.startswith("    "))
        assert text.endswith("|"), text
        found.append((user, text[:-1].split("\n")))
    return found


class SampleHostTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        folder = tempfile.mkdtemp(prefix="sample-host-")
        try:
            shutil.copy(os.path.join(BIN_DIR, "history.dll"), folder)
            transcript = os.path.join(folder, "transcript.txt")
            with open(transcript, "wb") as file:
                file.write(TRANSCRIPT)
            result = subprocess.run(
                [WINE_RUN, os.path.join(BIN_DIR, "sample_host.exe"),
                 os.path.join(folder, "history.dll"), transcript],
                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        assert result.returncode == 0, result.stderr
        cls.output = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n")

    def test_the_first_line_is_chat_without_the_byte_order_mark(self):
        lines = self.output.split("plugin started: ", 1)[1].splitlines()[2:]
        self.assertEqual(lines[0], "<alice> hello")
        self.assertNotIn("\ufeff", self.output)

    def test_a_command_with_words_after_it_runs_for_its_user_alone(self):
        self.assertEqual([user for user, _ in replies(self.output)], ["bob", "dave"])

    def test_only_chat_is_stored_and_an_unknown_command_is_chat(self):
        (_, to_bob), (_, to_dave) = replies(self.output)
        self.assertEqual(to_bob[1], "Here are the last 1 lines of mainchat.")
        self.assertRegex(to_bob[2], "^" + STAMP + "<alice> hello$")
        self.assertEqual(to_dave[1], "Here are the last 2 lines of mainchat.")
        self.assertRegex(to_dave[2], "^" + STAMP + "<alice> hello$")
        self.assertRegex(to_dave[3], "^" + STAMP + r"<carol> !nosuchcommand$")
        self.assertNotIn("please", "\n".join(to_bob + to_dave))


if __name__ == "__main__":
    unittest.main()
