"""The development hub's protocol handling, through scripted clients on
loopback: the login, chat and its plugins, and what it does with input that
breaks the rules. Every test gets a hub of its own and leaves it running and
serving, or fails.

    protocol_test.py BIN_DIR    (the folder with devhub.exe and the DLLs)
"""

import random
import sys
import time
import unittest

import dchub

BIN_DIR = None


def stored_lines(reply):
    return [line for _, line in dchub.history_lines(reply)]


def history_reply(message):
    return message.startswith(b"<VivuvozIzuzOr> ")


def fill_history(talker, count=100):
    """Says `count` lines of 60 kB, 6 MB for the plugin's default 100 lines;
    answers them as the plugin stores them."""
    lines = [b"<%s> %03d %s" % (talker.nick, n, b"y" * 60000) for n in range(count)]
    for line in lines:
        talker.send(line + b"|")
        talker.wait_for(line)
    return lines


class KeyTest(unittest.TestCase):
    def test_the_scripted_clients_answer_every_known_lock_as_the_hub_does(self):
        rows = dchub.known_keys()
        self.assertTrue(rows)
        for lock, key, shows in rows:
            with self.subTest(shows=shows):
                self.assertEqual(dchub.key_for_lock(lock), key)


class HubTest(unittest.TestCase):
    plugins = ("history.dll",)
    options = ()
    history_capacity = None

    def setUp(self):
        self.hub = dchub.Hub(BIN_DIR, self.plugins, self.options, self.history_capacity)
        self.clients = []

    def tearDown(self):
        try:
            # Whatever the test did, the hub still serves newcomers.
            self.assertTrue(self.hub.running(), "the hub stopped")
            self.login(b"latecomer").chat(b"still here")
            self.clients[-1].wait_for(b"<latecomer> still here")
        finally:
            for client in self.clients:
                client.close()
            self.hub.stop()

    def connect(self, **options):
        client = dchub.Client(self.hub.port, **options)
        self.clients.append(client)
        return client

    def login(self, nick):
        return self.connect().login(nick)


class LoginTest(HubTest):
    options = ("--reserve-nick", "Probe")

    def test_refuses_connections_that_skip_or_fail_the_key(self):
        for first in (b"<mallory> hello|",
                      b"$ValidateNick mallory|",
                      b"$MyINFO $ALL mallory x$ $\x01$$0$|",
                      b"$Key wrong|",
                      b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n|"):
            with self.subTest(first=first):
                client = self.connect()
                client.wait_for(lambda m: m.startswith(b"$HubName "))
                client.send(first + b"$ValidateNick mallory|")
                self.assertTrue(client.next_message().startswith(b"<Hub> "))
                self.assertTrue(client.wait_closed())
                self.assertNotIn(b"$Hello", client.received)

    def test_accepts_supports_and_keep_alives_around_the_handshake(self):
        client = self.connect()
        lock = client.wait_for(lambda m: m.startswith(b"$Lock "))
        client.send(b"|$Supports NoHello|||$Key " + dchub.key_for_lock(lock.split(b" ")[1]) +
                    b"||$ValidateNick alice|")
        client.wait_for(b"$Hello alice")

    def test_denies_invalid_taken_and_reserved_nicks_and_lets_the_client_try_again(self):
        self.login(b"alice")
        self.login(b"\xe4ve")  # "ä" in Windows-1252
        waiting = self.connect()
        waiting.handshake()
        waiting.send(b"$ValidateNick bob|")  # validated, not yet logged in
        waiting.wait_for(b"$Hello bob")
        # Taken and reserved nicks whatever the case of their ASCII letters:
        # the hub's own, the history plugin's and one from the command line.
        for nick in (b"", b"two words", b"dollar$sign", b"<angle>", b"tab\there",
                     b"x" * 65, b"alice", b"ALICE", b"bob", b"Bob", b"Hub", b"hUB",
                     b"VivuvozIzuzOr", b"vivuvozizuzor", b"Probe", b"PROBE"):
            with self.subTest(nick=nick):
                client = self.connect()
                client.handshake()
                client.send(b"$ValidateNick " + nick + b"|")
                self.assertEqual(client.next_message(), b"$ValidateDenide " + nick)
                client.send(b"$ValidateNick other" + str(len(self.clients)).encode() + b"|")
                self.assertTrue(client.next_message().startswith(b"$Hello other"))
        # Only ASCII letters fold: "Ä" is someone else than "ä".
        for nick in (b"Hubert", b"\xc4ve"):
            with self.subTest(nick=nick):
                self.login(nick)

    def test_announces_arrivals_and_departures_and_lists_users(self):
        alice = self.login(b"alice")
        bob = self.login(b"bob")
        alice.wait_for(b"$Hello bob")
        alice.wait_for(bob.my_info()[:-1])
        alice.send(b"$GetNickList|$GetINFO bob alice|")
        self.assertEqual(alice.wait_for(lambda m: m.startswith(b"$NickList ")),
                         b"$NickList alice$$bob$$")
        self.assertEqual(alice.wait_for(lambda m: m.startswith(b"$MyINFO")), bob.my_info()[:-1])
        bob.close()
        alice.wait_for(b"$Quit bob")
        # The nick is free again.
        self.login(b"bob")

    def test_connections_held_open_in_the_login_do_not_lock_out_newcomers(self):
        alice = self.login(b"alice")
        # More than the hub has room for, and far from their 30 seconds.
        held = [self.connect() for _ in range(300)]
        # The oldest went to make room for later ones, long before their time.
        self.assertTrue(held[0].wait_closed())
        bob = self.login(b"bob")
        bob.chat(b"made it")
        alice.wait_for(b"<bob> made it")

    def test_bare_connections_do_not_displace_a_client_whose_key_was_accepted(self):
        alice = self.login(b"alice")
        carol = self.connect()
        carol.handshake()
        held = [self.connect() for _ in range(64)]
        self.assertTrue(held[0].wait_closed())
        carol.send(b"$ValidateNick carol|")
        carol.wait_for(b"$Hello carol")
        carol.send(carol.my_info(b"carol"))
        carol.nick = b"carol"
        carol.chat(b"still logging in")
        alice.wait_for(b"<carol> still logging in")


class LoginTimeoutTest(HubTest):
    TIMEOUT = 5
    options = ("--login-timeout", str(TIMEOUT))

    def test_closes_connections_that_have_not_logged_in_in_time(self):
        alice = self.login(b"alice")
        # Every client's time starts after this, so none may be closed before
        # the timeout from here; a loaded machine may only come to look later.
        first_connected = time.monotonic()
        silent = self.connect()
        keyed = self.connect()
        keyed.handshake()
        named = self.connect()
        named.handshake()
        named.send(b"$ValidateNick named|")
        named.wait_for(b"$Hello named")
        # Talking is not logging in.
        chatty = self.connect()
        chatty.handshake()
        for _ in range(3):
            chatty.send(b"|$Supports NoHello|$GetNickList|")
            time.sleep(0.3)
        stages = {"silent": silent, "keyed": keyed, "named": named, "chatty": chatty}
        for stage, client in stages.items():
            with self.subTest(stage=stage, within="the timeout"):
                left = first_connected + self.TIMEOUT - time.monotonic()
                if left <= 0:
                    self.skipTest("the machine came to look only after the timeout")
                self.assertFalse(client.wait_closed(min(0.1, left)))
        for stage, client in stages.items():
            with self.subTest(stage=stage, within="the timeout and a margin"):
                self.assertTrue(client.wait_closed())
        alice.chat(b"logged in in time")
        alice.wait_for(b"<alice> logged in in time")


class LogTest(HubTest):
    def test_every_line_has_its_time_and_names_logins_chat_commands_and_departures(self):
        alice = self.login(b"alice")
        alice.chat(b"hello\tthere")
        alice.chat(b"!history")
        reply = alice.wait_for(history_reply)
        alice.close()
        self.hub.wait_for_output(r"^alice left$")
        printed = self.hub.lines
        self.assertTrue(all(dchub.log_text(line) is not None for line in printed), printed)
        texts = [dchub.log_text(line) for line in printed]
        # The plugin's reply ends with its "|", which the client takes off.
        expected = ["alice logged in", "<alice> hello\\tthere",
                    "alice ran !history: reply of %d bytes" % (len(reply) + 1), "alice left"]
        self.assertEqual([text for text in texts if text in expected], expected)

    def test_the_welcome_shows_the_help_line_in_every_language(self):
        alice = self.connect()
        alice.nick = b"alice"
        alice.handshake()
        alice.send(b"$ValidateNick alice|" + alice.my_info())
        welcome = alice.wait_for(lambda m: m.startswith(b"<Hub> Welcome"))
        for line in (b"shows the last 100 lines of mainchat",
                     b"afiseaza ultimele 100 mesaje din mainchat"):
            with self.subTest(line=line):
                self.assertIn(line, welcome)


class SecondHubTest(HubTest):
    """A second hub started beside a running one is told why it cannot start."""

    def test_on_the_same_port_it_is_told_the_port_is_taken(self):
        status, printed = dchub.run_hub(BIN_DIR, self.hub.port)
        self.assertEqual(status, 1, printed)
        self.assertTrue(any("cannot listen on 127.0.0.1:%d: bind failed: address already in use "
                            "(error 10048); another program" % self.hub.port in line
                            for line in printed), printed)

    def test_on_another_port_it_is_told_another_copy_holds_the_plugins_lock(self):
        status, printed = dchub.run_hub(BIN_DIR, 0)
        self.assertEqual(status, 1, printed)
        self.assertTrue(any("the plugin refused to start: another copy of the history plugin "
                            "runs under this Windows logon" in line for line in printed), printed)


class LongReplyTest(HubTest):
    # Replies of 18 MB: far more than the output cap and all that the
    # sockets on both sides buffer together.
    history_capacity = 300

    def test_a_reply_longer_than_the_output_cap_reaches_a_client_that_reads_slowly(self):
        talker = self.login(b"talker")
        stored = fill_history(talker, 300)
        # A small window: the reply waits in the hub while the asker takes it.
        asker = self.connect(receive_buffer=4096).login(b"asker")
        asker.send(b"<asker> hello|<asker> !history|")
        talker.wait_for(b"<asker> hello")
        # Ordinary output arrives while most of the reply still waits.
        for n in range(20):
            talker.chat(b"meanwhile %d" % n)
        talker.sync()
        reply = asker.wait_for(history_reply, 60)
        self.assertEqual(stored_lines(reply), stored[1:] + [b"<asker> hello"])
        asker.wait_for(b"<talker> meanwhile 19")


class ChatTest(HubTest):
    plugins = ("history.dll", "probe.dll")

    def test_chat_reaches_everyone_byte_for_byte(self):
        alice = self.login(b"alice")
        bob = self.login(b"bob")
        text = b"caf\xc3\xa9 \x00 &#124; &#36; <b> \xff"
        alice.chat(text)
        for client in (alice, bob):
            client.wait_for(b"<alice> " + text)

    def test_drops_chat_in_another_name_or_before_login(self):
        alice = self.login(b"alice")
        mallory = self.login(b"mallory")
        early = self.connect()
        early.handshake()
        early.send(b"$ValidateNick early|<early> before my info|")
        early.wait_for(b"$Hello early")
        for message in (b"<alice> forged", b"<mallorz> forged twin", b"<mallory>no blank",
                        b"<mallory", b"mallory> x", b"* mallory waves", b"<alice> !history"):
            mallory.send(message + b"|")
        mallory.chat(b"signed")
        alice.wait_for(b"<mallory> signed")
        self.assertNotIn(b"forged", alice.received)
        self.assertNotIn(b"before my info", alice.received)
        self.assertEqual(alice.received.count(b"<mallory"), 1)
        self.assertNotIn(b"VivuvozIzuzOr", alice.received + mallory.received)

    def test_history_goes_to_the_asker_alone_and_is_not_chat(self):
        alice = self.login(b"alice")
        bob = self.login(b"bob")
        bob.chat(b"!history")
        self.assertEqual(stored_lines(bob.wait_for(history_reply)), [])
        sent = [b"<alice> one", b"<bob> two &#124; three", b"<alice> !nosuchcommand",
                b"<bob> \x00 four"]
        for line in sent:
            (alice if line.startswith(b"<alice>") else bob).send(line + b"|")
            alice.wait_for(line)
        alice.chat(b"!history and more words")
        # The plugin stores a line up to a NUL, as the hub passed it on.
        self.assertEqual(stored_lines(alice.wait_for(history_reply)), sent[:3] + [b"<bob> "])
        bob.sync()
        self.assertEqual(bob.received.count(b"VivuvozIzuzOr"), 1)
        self.assertNotIn(b"> !history", alice.received + bob.received)

    def test_every_plugin_sees_public_chat(self):
        alice = self.login(b"alice")
        bob = self.login(b"bob")
        alice.chat(b"!later")
        bob.chat(b"for both plugins")
        alice.wait_for(b"<Probe> heard: <bob> for both plugins")
        bob.chat(b"!history")
        self.assertEqual(stored_lines(bob.wait_for(history_reply)), [b"<bob> for both plugins"])

    def test_drops_a_reply_to_a_user_who_has_gone(self):
        alice = self.login(b"alice")
        bob = self.login(b"bob")
        bob.chat(b"!later")
        bob.sync()
        bob.close()
        alice.wait_for(b"$Quit bob")
        # A newcomer, maybe where bob's session was in memory, is not bob.
        carol = self.login(b"carol")
        alice.chat(b"too late for bob")
        carol.wait_for(b"<alice> too late for bob")
        alice.sync()
        carol.sync()
        self.assertNotIn(b"<Probe>", alice.received + carol.received)

    def test_private_messages_go_to_their_target_only_and_must_be_signed(self):
        alice = self.login(b"alice")
        bob = self.login(b"bob")
        carol = self.login(b"carol")
        genuine = b"$To: bob From: alice $<alice> psst"
        for message in (b"$To: bob From: carol $<carol> forged sender",
                        b"$To: bob From: alice $<carol> forged signature",
                        b"$To: bob From: alice <alice> no dollar",
                        b"$To: nobody From: alice $<alice> to no one",
                        b"$To: bob",
                        genuine):
            alice.send(message + b"|")
        bob.wait_for(genuine)
        alice.sync()
        carol.sync()
        self.assertNotIn(b"psst", alice.received + carol.received)
        self.assertEqual(bob.received.count(b"$To:"), 1)

    def test_ignores_info_for_another_nick(self):
        alice = self.login(b"alice")
        bob = self.login(b"bob")
        bob.send(bob.my_info(b"alice") + b"$MyINFO $ALL|$MyINFO nonsense|")
        bob.send(b"$MyINFO $ALL bob changed$ $LAN(T3)\x01$$0$|")
        alice.wait_for(b"$MyINFO $ALL bob changed$ $LAN(T3)\x01$$0$")
        self.assertEqual(alice.received.count(b"$MyINFO $ALL alice"), 1)


class AbuseTest(HubTest):
    def test_a_message_over_64_kib_costs_its_sender_the_connection(self):
        alice = self.login(b"alice")
        bob = self.login(b"bob")
        largest = b"x" * (65536 - len(b"<bob> |"))
        bob.chat(largest)
        alice.wait_for(b"<bob> " + largest)
        for sender in (bob, self.connect()):
            with self.subTest(logged_in=sender is bob):
                sender.send(b"<bob> " + largest + b"y")
                self.assertTrue(sender.wait_closed())
                self.assertIn(b"<Hub> Message too long.|", sender.received)
        alice.wait_for(b"$Quit bob")
        alice.chat(b"still chatting")
        alice.wait_for(b"<alice> still chatting")

    def test_a_client_gone_mid_message_takes_nothing_from_the_others(self):
        alice = self.login(b"alice")
        for partial in (b"<bob> half a mess", b"$MyINFO $ALL bob", b"$To: alice From: bob $<bob"):
            with self.subTest(partial=partial):
                bob = self.login(b"bob")
                bob.send(partial)
                bob.close()
                alice.wait_for(b"$Quit bob")
        halfway = self.connect()
        halfway.wait_for(lambda m: m.startswith(b"$Lock "))
        halfway.send(b"$Ke")
        halfway.close()
        alice.chat(b"after them")
        alice.wait_for(b"<alice> after them")
        alice.sync()
        self.assertNotIn(b"half", alice.received)
        self.assertNotIn(b"From: bob", alice.received)

    def test_survives_random_bytes_before_and_after_login(self):
        generator = random.Random(20070305)
        alice = self.login(b"alice")
        for round_ in range(6):
            noise = bytes(generator.randrange(256) for _ in range(4096))
            for client in (self.connect(), self.login(b"noisy%d" % round_)):
                client.send(noise)
                client.close()
        alice.chat(b"after the noise")
        alice.wait_for(b"<alice> after the noise")

    def test_a_client_that_stops_reading_is_dropped(self):
        # A small window, so that the hub's output piles up soon.
        stalled = self.connect(receive_buffer=4096).login(b"stalled")
        talker = self.login(b"talker")
        text = b"z" * 60000
        deadline = time.monotonic() + 90
        while b"$Quit stalled|" not in talker.received:
            self.assertLess(time.monotonic(), deadline, "the stalled client was never dropped")
            talker.chat(text)
            talker.wait_for(b"<talker> " + text)
        self.assertTrue(stalled.wait_closed(30))

    def test_a_flood_of_commands_waits_for_its_sender_to_read_while_others_chat(self):
        talker = self.login(b"talker")
        for n in range(100):
            talker.chat(b"%03d %s" % (n, b"y" * 100))
        talker.sync()
        # 600 replies of 14 kB, and the flooder reads none of them for now.
        flooder = self.connect(receive_buffer=4096).login(b"flood")
        flooder.send(b"<flood> !history|" * 600 + b"<flood> after the flood|")
        for n in range(20):
            talker.chat(b"meanwhile %d" % n)
            talker.wait_for(b"<talker> meanwhile %d" % n)
        talker.sync()
        self.assertNotIn(b"after the flood", talker.received)
        # Read, every command is answered, and then the rest is handled.
        flooder.wait_for(b"<flood> after the flood", 60)
        self.assertEqual(flooder.received.count(b"|<VivuvozIzuzOr> "), 600)
        talker.wait_for(b"<flood> after the flood")

    def test_clients_that_ask_for_long_replies_and_stop_reading_cost_only_their_connections(self):
        talker = self.login(b"talker")
        stored = fill_history(talker)
        hogs = [self.connect(receive_buffer=4096).login(b"hog%d" % n) for n in range(150)]
        for hog in hogs:
            hog.chat(b"!history")
        # Asked after all of them: the hub has read their requests by then.
        asker = self.login(b"asker")
        asker.chat(b"!history")
        self.assertEqual(stored_lines(asker.wait_for(history_reply, 60)), stored)
        # Replies to all of them would come to 900 MB.
        self.assertLess(self.hub.peak_memory(), 512 << 20)
        self.hub.wait_for_output(r"^hog\d+ dropped: too much output waiting$")


if __name__ == "__main__":
    BIN_DIR = sys.argv.pop(1)
    unittest.main(verbosity=2)
