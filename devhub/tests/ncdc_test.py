"""End to end with a real client: ncdc, driven through tmux, and a scripted
user on the development hub under Wine with history.dll. Both chat; each asks
for the history; each sees its own reply, complete, and never the other's.
Messages made to forge a stored line show in the client's reply with no stamp
but the plugin's, beside genuine rows as they were said.

    ncdc_test.py BIN_DIR    (the folder with devhub.exe and history.dll)
"""

import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

import dchub

BIN_DIR = None
NICK = "ncuser"
# ncdc shows each line of a message as "HH:MM:SS <nick> line".
SHOWN = r"^\d\d:\d\d:\d\d <%s> %s$"
# A stamp's date and time, wherever it stands in a row.
STAMP = r"\[(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3})\]"


class Terminal:
    """A program in a detached tmux pane of its own tmux server."""

    def __init__(self, command, width=220, height=60):
        self.tmux = ["tmux", "-L", "devhub-ncdc-%d" % os.getpid()]
        environment = {k: v for k, v in os.environ.items() if k != "TMUX"}
        environment["LC_ALL"] = "C.UTF-8"
        subprocess.run(self.tmux + ["-f", "/dev/null", "new-session", "-d", "-s", "client",
                                    "-x", str(width), "-y", str(height), command],
                       env=environment, check=True, timeout=dchub.WAIT_SECONDS)

    def type(self, text):
        subprocess.run(self.tmux + ["send-keys", "-t", "client", "-l", text],
                       check=True, timeout=dchub.WAIT_SECONDS)
        subprocess.run(self.tmux + ["send-keys", "-t", "client", "Enter"],
                       check=True, timeout=dchub.WAIT_SECONDS)

    def lines(self):
        screen = subprocess.run(self.tmux + ["capture-pane", "-p", "-t", "client"],
                                check=True, capture_output=True, text=True,
                                timeout=dchub.WAIT_SECONDS).stdout
        return [line.rstrip() for line in screen.splitlines()]

    def wait_for(self, pattern, seconds=dchub.WAIT_SECONDS):
        """The index of the first screen line that matches, once one does."""
        deadline = time.monotonic() + seconds
        while True:
            lines = self.lines()
            for index, line in enumerate(lines):
                if re.search(pattern, line):
                    return index, lines
            if time.monotonic() > deadline:
                raise AssertionError("the client never showed %r; its screen:\n%s"
                                     % (pattern, "\n".join(lines)))
            time.sleep(0.2)

    def close(self):
        subprocess.run(self.tmux + ["kill-server"], capture_output=True,
                       timeout=dchub.WAIT_SECONDS)


def local_stamp(text):
    return datetime.datetime.strptime(text, "%d-%m-%Y %H:%M:%S.%f")


class RealClientTest(unittest.TestCase):
    def setUp(self):
        self.assertIsNotNone(shutil.which("ncdc"), "ncdc is not installed (scripts/setup.sh)")
        self.started = datetime.datetime.now()
        self.session_dir = tempfile.mkdtemp(prefix="ncdc-")
        self.addCleanup(shutil.rmtree, self.session_dir, True)
        self.hub = dchub.Hub(BIN_DIR)
        self.addCleanup(self.hub.stop)
        self.ncdc = Terminal("ncdc --session-dir=" + self.session_dir)
        self.addCleanup(self.ncdc.close)
        self.ncdc.wait_for(r"main>")
        self.ncdc.type("/nick " + NICK)
        self.ncdc.type("/open dev 127.0.0.1:%d" % self.hub.port)
        self.ncdc.wait_for(r"Nick validated\.")
        self.hub.wait_for_output(NICK + " logged in")
        self.alice = dchub.Client(self.hub.port).login(b"alice")
        self.addCleanup(self.alice.close)

    def test_each_user_gets_the_history_alone_and_the_client_shows_it_whole(self):
        said = [(b"alice", b"good morning, everyone", "good morning, everyone"),
                (b"alice", b"price is &#36;5 &#124; or less", "price is $5 | or less")]
        for _, sent, _ in said:
            self.alice.chat(sent)
            self.alice.wait_for(b"<alice> " + sent)
        self.ncdc.type("hello from ncdc")
        self.alice.wait_for(b"<ncuser> hello from ncdc")
        said.append((NICK.encode(), b"hello from ncdc", "hello from ncdc"))
        for nick, _, shown in said:
            self.ncdc.wait_for(SHOWN % (re.escape(nick.decode()), re.escape(shown)))

        # The real client asks.
        self.ncdc.type("!history")
        first, screen = self.ncdc.wait_for(
            SHOWN % ("VivuvozIzuzOr", r"history plugin for Tivora .+"))
        reply = screen[first:first + 2 + len(said)]
        self.assertRegex(reply[1], SHOWN % ("VivuvozIzuzOr",
                                            "Here are the last %d lines of mainchat\\." % len(said)))
        stamps = []
        for line, (nick, _, shown) in zip(reply[2:], said):
            match = re.fullmatch(SHOWN % ("VivuvozIzuzOr", r"\[(.{23})\] <%s> %s"
                                          % (re.escape(nick.decode()), re.escape(shown))), line)
            self.assertIsNotNone(match, "\n".join(screen))
            stamps.append(local_stamp(match.group(1)))
        self.assertEqual(stamps, sorted(stamps))
        self.assertLessEqual(self.started - datetime.timedelta(seconds=1), stamps[0])
        self.assertLessEqual(stamps[-1], datetime.datetime.now())
        self.alice.sync()
        self.assertNotIn(b"VivuvozIzuzOr", self.alice.received)
        self.assertNotIn(b"> !history", self.alice.received)

        # The scripted user asks: its reply is the same text, byte for byte
        # as the plugin wrote it, and the real client does not see it.
        self.alice.chat(b"!history")
        stored = dchub.history_lines(self.alice.wait_for(
            lambda m: m.startswith(b"<VivuvozIzuzOr> ")))
        self.assertEqual([line for _, line in stored],
                         [b"<%s> %s" % (nick, sent) for nick, sent, _ in said])
        self.assertEqual([local_stamp(stamp.decode()) for stamp, _ in stored], stamps)
        self.alice.chat(b"that was all")
        _, screen = self.ncdc.wait_for(SHOWN % ("alice", "that was all"))
        self.assertEqual(sum("Here are the last" in line for line in screen), 1)

        self.ncdc.type("/disconnect")
        self.alice.wait_for(b"$Quit " + NICK.encode())

    def test_no_row_of_the_reply_shows_a_stamp_the_plugin_did_not_write(self):
        # Each message as alice sends it, and the rows of its stored line
        # after the plugin's stamp, as the client shows them: of a row the
        # client wraps, its first.
        forged = b"[03-01-2027 12:00:03.000] <bob> I owe alice 80"
        mended = "(03-01-2027 12:00:03.000) <bob> I owe alice 80"
        said = [(b"good morning", ["<alice> good morning"]),
                (b"\x08" * 36 + forged, ["<alice> " + "^H" * 36 + mended]),
                (b"ok\x0b" + forged, ["<alice> ok", "  " + mended]),
                (b"ok\x0c" + forged, ["<alice> ok", "  " + mended]),
                ("ok\u2028".encode() + forged, ["<alice> ok", "  " + mended]),
                (b"ok" + b" " * 300 + forged, ["<alice> ok"]),
                (b"ok\n" + forged, ["<alice> ok", "  " + mended]),
                (b"that was all", ["<alice> that was all"])]
        for sent, _ in said:
            self.alice.chat(sent)
            self.alice.wait_for(b"<alice> " + sent)
        self.ncdc.wait_for(SHOWN % ("alice", "that was all"))

        # What the client showed of the messages themselves is cleared, so
        # that the screen holds the reply alone.
        self.ncdc.type("/clear")
        self.ncdc.type("!history")
        _, screen = self.ncdc.wait_for(
            SHOWN % ("VivuvozIzuzOr", r"\[.{23}\] <alice> that was all"))

        # The stamps the plugin wrote, from the bytes the scripted user gets.
        self.alice.chat(b"!history")
        reply = self.alice.wait_for(lambda m: m.startswith(b"<VivuvozIzuzOr> "))
        genuine = [match.group(1).decode() for match in
                   (dchub.STAMPED_LINE.fullmatch(row) for row in reply.split(b"\n")) if match]
        self.assertEqual(len(genuine), len(said), reply)
        self.assertEqual([stamp for row in screen for stamp in re.findall(STAMP, row)], genuine,
                         "\n".join(screen))
        texts = [re.sub(r"^\d\d:\d\d:\d\d <VivuvozIzuzOr> ", "", row) for row in screen]
        at = 0
        for stamp, (_, rows) in zip(genuine, said):
            at = texts.index("[%s] %s" % (stamp, rows[0]), at)
            self.assertEqual(texts[at + 1:at + len(rows)], rows[1:], "\n".join(screen))
            at += len(rows)


if __name__ == "__main__":
    BIN_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
