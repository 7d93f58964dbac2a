"""The development hub under Wine, and a scripted Direct Connect client for it.

Every connection goes to 127.0.0.1, and every wait has a deadline.
"""

import os
import queue
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run.sh")
START_SECONDS = 60
WAIT_SECONDS = 10
KNOWN_KEYS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "lock-keys.txt")
# What the hub puts before each line it prints: the local date and time.
LOG_STAMP = re.compile(r"\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] ")
STAMPED_LINE = re.compile(rb"\[(\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\.\d{3})\] (.*)", re.S)


def key_for_lock(lock):
    """The key a client answers to a lock, written from the protocol's rule.
    It and the hub's own are checked against the table in lock-keys.txt."""
    key = bytearray()
    for i, byte in enumerate(lock):
        value = lock[0] ^ lock[-1] ^ lock[-2] ^ 5 if i == 0 else byte ^ lock[i - 1]
        key.append(((value << 4) | (value >> 4)) & 0xFF)
    escaped = bytearray()
    for value in key:
        if value in (0, 5, 36, 96, 124, 126):
            escaped += b"/%%DCN%03d%%/" % value
        else:
            escaped.append(value)
    return bytes(escaped)


def known_keys():
    """The (lock, key, what the row shows) rows of lock-keys.txt."""
    rows = []
    with open(KNOWN_KEYS) as table:
        for line in table:
            if line.strip() and not line.startswith("#"):
                lock, key, shows = line.split(None, 2)
                rows.append((bytes.fromhex(lock), bytes.fromhex(key), shows.strip()))
    return rows


def history_lines(reply):
    """The stamps and chat lines of a history reply, checked for its banner and
    a header that counts them."""
    banner, header, *lines = reply.split(b"\n")
    assert banner.startswith(b"<VivuvozIzuzOr> history plugin for Tivora "), reply
    if header == b"There are currently no recorded chatter in the history list.":
        assert not lines, reply
        return []
    assert header == b"Here are the last %d lines of mainchat." % len(lines), reply
    stamped = []
    for line in lines:
        match = STAMPED_LINE.fullmatch(line)
        assert match, line
        stamped.append((match.group(1), match.group(2)))
    return stamped


def log_text(line):
    """A line the hub printed without its time; None when it has none."""
    match = LOG_STAMP.match(line)
    return line[match.end():] if match else None


def copy_plugins(bin_dir, plugins, folder):
    """Fresh copies of the plugins in `folder`, with no settings file from
    another run beside them; answers their paths."""
    paths = []
    for plugin in plugins:
        shutil.copy(os.path.join(bin_dir, plugin), folder)
        paths.append(os.path.join(folder, plugin))
    return paths


def plugin_options(paths):
    return [word for path in paths for word in ("--plugin", path)]


def run_hub(bin_dir, port, plugins=("history.dll",), seconds=START_SECONDS):
    """Runs a hub that is expected to stop by itself, as one that cannot start
    does; answers its status and the lines it printed."""
    folder = tempfile.mkdtemp(prefix="devhub-")
    try:
        result = subprocess.run(
            [WINE_RUN, os.path.join(bin_dir, "devhub.exe")]
            + plugin_options(copy_plugins(bin_dir, plugins, folder)) + [str(port)],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            timeout=seconds)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return result.returncode, result.stdout.decode("utf-8", "replace").splitlines()


class Hub:
    """devhub.exe with a fresh copy of each plugin, on a free loopback port;
    `options` go on its command line before the port. The history plugin
    keeps its default number of lines unless given another."""

    def __init__(self, bin_dir, plugins=("history.dll",), options=(), history_capacity=None):
        self.folder = tempfile.mkdtemp(prefix="devhub-")
        paths = copy_plugins(bin_dir, plugins, self.folder)
        if history_capacity is not None:
            with open(os.path.join(self.folder, "history.ini"), "w") as settings:
                settings.write(str(history_capacity))
        self.process = subprocess.Popen(
            [WINE_RUN, os.path.join(bin_dir, "devhub.exe")] + plugin_options(paths)
            + list(options) + ["0"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            start_new_session=True)
        self.lines = []
        self._queue = queue.Queue()
        threading.Thread(target=self._read_output, daemon=True).start()
        try:
            self.port = int(self.wait_for_output(r"listening on 127\.0\.0\.1:(\d+)",
                                                 START_SECONDS).group(1))
        except BaseException:
            self.stop()
            raise

    def _read_output(self):
        # Wine's own helper processes may hold the pipe open after the hub
        # has gone, so nothing waits for its end but this thread.
        with self.process.stdout:
            for raw in self.process.stdout:
                self._queue.put(raw.decode("utf-8", "replace").rstrip("\r\n"))
        self._queue.put(None)

    def wait_for_output(self, pattern, seconds=WAIT_SECONDS):
        """The first printed line, from here on, whose text after the time
        matches."""
        deadline = time.monotonic() + seconds
        while True:
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError("hub printed no line matching %r; it printed:\n%s"
                                     % (pattern, "\n".join(self.lines)))
            try:
                line = self._queue.get(timeout=remaining)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError("hub ended (status %s); it printed:\n%s"
                                     % (self.process.wait(), "\n".join(self.lines)))
            self.lines.append(line)
            match = re.search(pattern, log_text(line) or line)
            if match:
                return match

    def running(self):
        return self.process.poll() is None

    def peak_memory(self):
        """The most memory the hub has held at once, in bytes, as Linux counts
        the Wine process it runs in."""
        with open("/proc/%d/status" % self.process.pid) as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1]) * 1024
        raise AssertionError("no VmHWM for the hub's process")

    def stop(self):
        """Asks the hub to stop as Ctrl+C would, then makes sure it has."""
        for sig, seconds in ((signal.SIGINT, 10), (signal.SIGKILL, 10)):
            if self.process.poll() is not None:
                break
            try:
                os.killpg(self.process.pid, sig)
                self.process.wait(seconds)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                pass
        shutil.rmtree(self.folder, ignore_errors=True)
        return self.process.returncode


class Client:
    """A scripted user: records every byte the hub sends it."""

    def __init__(self, port, receive_buffer=None):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if receive_buffer is not None:
            self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        self.socket.settimeout(WAIT_SECONDS)
        self.socket.connect(("127.0.0.1", port))
        self.received = bytearray()
        self.closed = False
        self._taken = 0  # bytes of `received` already handed out as messages

    def send(self, data):
        self.socket.sendall(data)

    def close(self):
        self.socket.close()

    def _receive(self, deadline):
        remaining = deadline - time.monotonic()
        if remaining <= 0:
            return False
        self.socket.settimeout(remaining)
        try:
            data = self.socket.recv(65536)
        except socket.timeout:
            return False
        except ConnectionError:
            data = b""
        if not data:
            self.closed = True
            return False
        self.received += data
        return True

    def next_message(self, seconds=WAIT_SECONDS):
        """The next message, without its "|"; None once the hub closed or time ran out."""
        deadline = time.monotonic() + seconds
        while True:
            end = self.received.find(b"|", self._taken)
            if end >= 0:
                message = bytes(self.received[self._taken:end])
                self._taken = end + 1
                return message
            if self.closed or not self._receive(deadline):
                return None

    def wait_for(self, wanted, seconds=WAIT_SECONDS):
        """Skips messages until one equals `wanted` (bytes) or satisfies it (a function)."""
        deadline = time.monotonic() + seconds
        seen = []
        while True:
            message = self.next_message(max(deadline - time.monotonic(), 0))
            if message is None:
                raise AssertionError("no message %r; got %r" % (wanted, seen))
            seen.append(message)
            if message == wanted if isinstance(wanted, bytes) else wanted(message):
                return message

    def wait_closed(self, seconds=WAIT_SECONDS):
        """Whether the hub closes the connection in time; the rest is read on the way."""
        deadline = time.monotonic() + seconds
        while not self.closed and self._receive(deadline):
            pass
        return self.closed

    def handshake(self):
        lock = self.wait_for(lambda m: m.startswith(b"$Lock "))
        self.send(b"$Key " + key_for_lock(lock.split(b" ")[1]) + b"|")
        self.wait_for(lambda m: m.startswith(b"$HubName "))

    def login(self, nick):
        self.nick = nick
        self.handshake()
        self.send(b"$ValidateNick " + nick + b"|")
        self.wait_for(b"$Hello " + nick)
        self.send(b"$Version 1,0091|$GetNickList|" + self.my_info())
        self.wait_for(self.my_info()[:-1])
        return self

    def my_info(self, nick=None):
        return b"$MyINFO $ALL " + (nick or self.nick) + b" scripted$ $LAN(T3)\x01$$0$|"

    def chat(self, text):
        self.send(b"<" + self.nick + b"> " + text + b"|")

    def sync(self):
        """Returns once the hub has handled everything sent before, and what it
        sent this client because of it has arrived. Reads ahead without taking
        messages."""
        taken = self._taken
        self._taken = len(self.received)
        self.send(b"$GetNickList|")
        self.wait_for(lambda m: m.startswith(b"$OpList "))
        self._taken = taken
