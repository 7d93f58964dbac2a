"""How long another user's chat takes to come back while one client floods
the hub with commands, and the most memory the hub held meanwhile. A figure
for devhub/README.md, not a test: nothing here fails on time.

    flood_figure.py BIN_DIR [ROUNDS]    (the folder with devhub.exe and history.dll)

Against a history of 20,000 lines of some 200 bytes (replies of 4.9 MB),
each round: alice chats with no one else busy; alice chats right after one
"!history" from the flooder; alice chats again and again while the
flooder's 600 "!history" (one 9,600-byte send) are served. The flooder
reads everything it is sent meanwhile.
"""

import statistics
import sys
import threading
import time

import dchub

HISTORY_LINES = 20000
FLOOD_COMMANDS = 600


def fill_history(talker):
    lines = [b"<%s> line %05d %s" % (talker.nick, n, b"x" * 200) for n in range(HISTORY_LINES)]
    for start in range(0, len(lines), 500):
        talker.send(b"".join(line + b"|" for line in lines[start:start + 500]))
        talker.wait_for(lines[min(start + 500, len(lines)) - 1], 60)


def round_trip(client, label):
    """Seconds from sending a chat line to seeing it come back. As long as
    the history's lines, so that the replies stay as long while it is said."""
    text = label + b" " + b"x" * 200
    started = time.monotonic()
    client.chat(text)
    client.wait_for(b"<%s> %s" % (client.nick, text), 120)
    return time.monotonic() - started


class Drain:
    """Reads everything the hub sends a client, in a thread, and keeps none of
    it: counts the replies until the answer to a "$GetNickList" sent after
    the commands has come, so that every reply has come whole."""

    REPLY = b"|<VivuvozIzuzOr> "
    END = b"|$OpList |"

    def __init__(self, client, commands):
        self.client = client
        self.replies = 0
        self.done = threading.Event()
        threading.Thread(target=self._run, daemon=True).start()
        client.send(commands)
        client.send(b"$GetNickList|")

    def _run(self):
        # The client took every message before this: the next reply starts
        # with the first byte.
        carried = b"|"
        self.client.socket.settimeout(120)
        while True:
            try:
                data = self.client.socket.recv(1 << 20)
            except OSError:
                data = b""
            if not data:
                break
            window = carried + data
            self.replies += window.count(self.REPLY)
            if self.END in window:
                break
            carried = window[-(len(self.REPLY) - 1):]
        self.done.set()


def measure(bin_dir, rounds):
    hub = dchub.Hub(bin_dir, history_capacity=HISTORY_LINES)
    try:
        talker = dchub.Client(hub.port).login(b"talk")
        fill_history(talker)
        # Gone before it could leave 4 MiB of chat unread and be dropped.
        talker.close()
        alice = dchub.Client(hub.port).login(b"alice")
        figures = {"idle": [], "after one command": [], "during the flood": []}
        for n in range(rounds):
            idle = [round_trip(alice, b"idle %d.%d" % (n, k)) for k in range(5)]
            figures["idle"] += idle

            # A flooder of its own each round: a hub may drop one.
            flooder = dchub.Client(hub.port).login(b"bob%d" % n)
            drain = Drain(flooder, b"<bob%d> !history|" % n)
            figures["after one command"].append(round_trip(alice, b"after one %d" % n))
            drain.done.wait(120)

            flood = b"<bob%d> !history|" % n * FLOOD_COMMANDS
            assert len(flood) == 9600
            drain = Drain(flooder, flood)
            during = []
            while not drain.done.is_set():
                during.append(round_trip(alice, b"during %d.%d" % (n, len(during))))
            figures["during the flood"] += during
            print("round %d: %d replies; %d chat lines during the flood, the slowest %.1f ms"
                  % (n, drain.replies, len(during), 1000 * max(during)), flush=True)
            flooder.close()
            # The round trip just after a client leaves takes some 40 ms
            # more, flood or not: the next round starts clear of it.
            time.sleep(1)
        print("peak memory of the hub: %d MB" % (hub.peak_memory() >> 20))
        for name, values in figures.items():
            values = sorted(values)
            print("%-18s median %6.1f ms, 99th percentile %6.1f ms, worst %6.1f ms" %
                  (name, 1000 * statistics.median(values),
                   1000 * values[int(0.99 * (len(values) - 1))], 1000 * values[-1]))
    finally:
        hub.stop()


if __name__ == "__main__":
    measure(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 3)
