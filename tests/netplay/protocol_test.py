"""Peer mode against a peer that is written from the formats, and that does not always behave."""

import concurrent.futures
import os
import pathlib
import socket
import struct
import subprocess
import threading
import time
import unittest

import frontend
import harness
import network
import wire


class Protocol(wire.TestCase):
    def accept_client(self, *arguments, **options):
        client, connection = self.serve("--nick=me", *arguments, **options)
        self.assertEqual(wire.receive(connection, 15), wire.hello() + wire.nickname(b"me"))
        return client, connection

    def test_handshake_and_packets(self):
        first, second = wire.play(3, 40, rest=1), wire.play(4, 40, rest=1)
        save = bytes(range(256))
        host = self.host("--nick=host", script=first, frames=40, files={"game.srm": save})
        connection = self.connect(host.port)
        connection.sendall(wire.hello() + wire.nickname(b"py"))
        self.assertEqual(wire.receive(connection, 273), wire.hello() + save + wire.nickname(b"host"))
        peer = wire.Peer(self, connection, wire.receive(connection, wire.TOKEN_SIZE))

        peer.send(host, second, 1)
        for frame in range(2, 40):
            self.assertEqual(peer.await_frame(frame), wire.packet(first, frame))
            peer.send(host, second, frame)
        self.assertEqual(self.final_machine(host).input_hash, wire.input_hash(first, second))

    def test_a_host_that_may_run_far_ahead_still_sends_its_first_frames(self):
        host = self.host("--frames=20")
        peer = self.join(host)
        peer.send(host, [0], 0)
        self.assertEqual(peer.receive(), wire.packet([0], 0))

    def test_the_host_drops_whoever_fails_the_handshake_and_waits_for_a_player(self):
        host = self.host(frames=3)
        self.connect(host.port).close()  # an early close
        self.connect(host.port).sendall(bytes(range(256)) * 4)  # garbage
        # A client of another game is told the host's header, so that it can say why.
        py = wire.nickname(b"py")
        for greeting, reason, answer in [
            (wire.hello(crc=wire.CRC ^ 1) + py, "Content CRC32s differ.", wire.hello()),
            (wire.hello(magic=wire.MAGIC ^ 1) + py, "Implementations differ", wire.hello()),
            (wire.hello(save_size=0) + py, "Content SRAM sizes do not correspond.", wire.hello()),
            (wire.hello() + bytes([32]), "Invalid nick size.", b""),
        ]:
            connection = self.connect(host.port)
            connection.sendall(greeting)
            self.assertEqual(wire.receive(connection, len(answer) + 1), answer)
            self.assertIn(reason, host.log)
        self.connect(host.port)  # silent, until the host gives up on it

        peer = self.join(host)
        peer.send(host, [0] * 3, 1)
        peer.await_frame(2)
        peer.send(host, [0] * 3, 2)
        self.assertEqual(self.final_machine(host).frame, 3)
        # The silent one is still in the lobby when the player comes, and is let go.
        self.assertEqual(host.log.count("that failed the handshake"), 6, host.log)
        self.assertIn("Failed to receive header from client.", host.log)
        self.assertIn('Got connection from: "py', host.log)
        self.assertNotIn(wire.FAILED, host.log)

    def test_a_broken_handshake_leaves_the_clients_save_alone(self):
        client, connection = self.accept_client(frames=3, files={"game.srm": b"C" * 256})
        connection.sendall(wire.hello() + b"H" * 256 + b"\5ho")
        connection.close()
        self.assertIn(wire.FAILED, client.finish())
        self.assertEqual((client.folder / "game.srm").read_bytes(), b"C" * 256)

    def converse(self, connection, exchanges):
        for request, reply in exchanges:
            connection.sendall(request)
            self.assertEqual(wire.receive(connection, 4), reply, request[:8])

    def test_the_host_answers_commands(self):
        host = self.host(frames=5)
        peer = self.join(host)
        peer.send(host, [0] * 2, 1)  # a player, who has played a frame
        disguised = wire.command(wire.DISCONNECT) * 16000
        self.converse(peer.connection, [
            (wire.command(wire.FLIP, struct.pack(">I", 50)), wire.NAK),
            (wire.command(wire.SPECTATE), wire.NAK),
            (wire.command(wire.LOAD_STATE, disguised), wire.NAK),
            (wire.command(0x7777, b"odd"), wire.NAK),
            (wire.command(wire.PAUSE), wire.ACK),
            (wire.command(wire.RESUME), wire.ACK),
            (wire.command(wire.DISCONNECT), wire.ACK)])
        log = host.finish()
        self.assertEqual(log.count(wire.LOST), 1)
        self.assertRegex(log, r"(?s)Paused\..*Unpaused\.")
        self.assertNotIn("Count 16", log)

    def test_the_client_obeys_only_a_sound_flip_and_sends_none(self):
        client, connection = self.accept_client(script=[wire.FLIP_BIND], frames=5)
        connection.sendall(wire.hello() + bytes(256) + wire.nickname(b"") + bytes(wire.TOKEN_SIZE))
        self.converse(connection, [
            (wire.command(wire.FLIP, bytes(8)), wire.NAK),
            (wire.command(wire.FLIP, struct.pack(">I", 50)), wire.ACK),
            (wire.command(wire.FLIP, struct.pack(">I", 49)), wire.NAK)])
        connection.close()
        self.assertEqual(client.finish().count("Netplay users are flipped."), 1)
        self.assertIn("Cannot flip users as a client.", client.log)

    def test_a_flip_that_is_early_or_refused_changes_nothing(self):
        first, second = wire.play(5, 90, rest=1), wire.play(6, 90, rest=1)
        script = [held | wire.FLIP_BIND * (frame in (31, 33)) for frame, held in enumerate(first)]
        host = self.host(script=script, frames=90)
        peer = self.join(host)
        peer.be_heard(host, second)
        for frame in range(2, 90):
            peer.send(host, second, frame)
        self.assertEqual(wire.receive(peer.connection, 8),
                         wire.command(wire.FLIP, struct.pack(">I", 65)))
        peer.connection.sendall(wire.NAK)
        self.assertEqual(self.final_machine(host).input_hash, wire.input_hash(first, second))
        self.assertIn("Cannot flip users while host and client are not in sync.", host.log)
        self.assertIn('Failed to send command "flip users"', host.log)

    def test_only_the_peers_own_datagrams_count(self):
        first, second = [0] + [1] * 7, wire.play(7, 8, rest=1)
        host = self.host(script=first, frames=8)
        # Another caller, who has shaken hands too and been given a token of its own.
        rival, peer = self.join(host), self.join(host)
        self.assertNotEqual(rival.token, peer.token)

        def strangers(frame):
            """The same address, but other ports: a stray datagram and forgeries, one of which
            bears the rival's token, and one the player's own."""
            forgery = wire.packet([0xFFFF] * 8, frame)
            network.send_datagram(host.port, bytes(64))
            network.send_datagram(host.port, bytes(wire.TOKEN_SIZE) + forgery)
            if frame > 1:  # before, whoever sends a token first is the player
                network.send_datagram(host.port, rival.token + forgery)
                network.send_datagram(host.port, peer.token + forgery)
        strangers(1)  # also before the host has heard from us
        peer.send(host, second, 1)
        for frame in range(2, 8):
            peer.await_frame(frame)
            strangers(frame)
            peer.send(host, second, frame)
        self.assertEqual(self.final_machine(host).input_hash, wire.input_hash(first, second))
        self.assertNotIn(wire.LOST, host.log)

    def test_a_datagram_of_another_size_from_the_peer_ends_the_session(self):
        for size in (0, 255, 257):
            host = self.host(script=[1] * 5, frames=5)
            peer = self.join(host)
            peer.be_heard(host, [0] * 2)
            peer.udp.sendto(peer.token + bytes(size), (network.LOOPBACK, host.port))
            self.assertEqual(self.final_machine(host).buttons1, 1)
            self.assertIn(wire.LOST, host.log)
            self.assertNotIn("Count 16", host.log)

    def test_a_command_that_arrives_before_a_replay_is_not_lost(self):
        host = self.host("--frames=1")
        peer = self.join(host)
        buttons = list(range(10))  # every guess is wrong, so every frame ends with a replay
        peer.send(host, buttons, 1)
        for frame in range(2, 10):
            # The host is now waiting for this frame, which it has run on a guess.
            peer.await_frame(frame + 1)
            if frame == 9:
                host.type("QUIT\n")
            peer.send(host, buttons, frame)
        self.assertEqual(self.final_machine(host).frame, 11)
        self.assertNotIn(wire.LOST, host.log)

    # Each of these takes some seconds, so they run side by side.
    def test_no_peer_can_freeze_the_game(self):
        def silent_host():
            return self.accept_client(frames=3)[0], "Failed to receive header from host."

        def no_reply_to_a_flip():
            host = self.host(script=[0] * 33 + [wire.FLIP_BIND], frames=40)
            peer = self.join(host)
            peer.be_heard(host, [0] * 33)
            for frame in range(2, 33):
                peer.send(host, [0] * 33, frame)
            return host, 'Failed to send command "flip users"'

        cases = (silent_host, no_reply_to_a_flip)
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            for player, reason in pool.map(lambda case: case(), cases):
                self.assertIn(reason, player.finish())


    def test_a_peer_that_fails_before_it_plays_makes_way_for_the_next_player(self):
        def chatter(peer, host):
            def say_nothing_new():
                network.send_datagram(host.port, peer.token + bytes(256))
                network.send_datagram(host.port, peer.token + wire.packet([0] * 3, 2),
                                      source="127.0.0.2")
                return "Count 16 of 16" in host.log
            network.wait_until(say_nothing_new, "the host to give up")

        troubles = (
            lambda peer, host: peer.connection.sendall(bytes(range(256)) * 4),
            lambda peer, host: peer.connection.sendall(wire.command(wire.FLIP, bytes(4))[:6]),
            lambda peer, host: peer.connection.sendall(struct.pack(">HH", 0x7777, 65535)),
            lambda peer, host: peer.connection.sendall(wire.command(wire.DISCONNECT)),
            chatter,
        )
        frames = 12
        second = wire.play(10, frames, rest=1)
        # The host holds a button from its second frame on, in every pass of its main loop.
        expected = wire.input_hash([0] + [5] * (frames - 1), second)

        def case(trouble):
            # Once it has heard from its first player, it shows two frames before it gives up,
            # which the next player plays anew.
            host = self.host(script=[5] * 5000, frames=frames + 2)
            peer = self.join(host)
            peer.send(host, [0], 0)
            peer.receive()
            trouble(peer, host)
            host.wait_for_log("who has not played. Waiting for client...")
            client = self.player(host.port, "--connect=127.0.0.1", script=second, frames=frames)
            return host, client

        with concurrent.futures.ThreadPoolExecutor(len(troubles)) as pool:
            for host, client in pool.map(case, troubles):
                for player in (host, client):
                    machine = self.final_machine(player)
                    self.assertEqual((machine.frame, machine.input_hash), (frames, expected),
                                     player.log)
                self.assertNotIn(wire.LOST, client.log)
                self.assertNotIn(wire.LOST, host.log)

    def test_a_player_who_says_nothing_after_the_handshake_keeps_nobody_out(self):
        frames = 10
        host = self.host(frames=frames)
        self.join(host)
        start = time.monotonic()
        client = self.player(host.port, "--connect=127.0.0.1", frames=frames)
        for player in (host, client):
            self.assertEqual(self.final_machine(player).frame, frames, player.log)
        self.assertNotIn(wire.LOST, client.log)
        self.assertNotIn('Got connection from: "py', host.log)
        # Sooner than the silent one would have been given up for lost.
        self.assertLess(time.monotonic() - start, 8)

    def test_callers_who_shake_hands_and_say_nothing_keep_no_player_out(self):
        def hello(host):
            self.connect(host.port).sendall(wire.hello() + wire.nickname(b"mute"))

        def again_and_again(host, stop):
            """A new one every tenth of a second, while the player joins, and until the host
            has closed its lobby."""
            def call():
                for _ in range(600):
                    if stop.wait(0.1):
                        return
                    try:
                        hello(host)
                    except OSError:
                        return
            threading.Thread(target=call, daemon=True).start()
            time.sleep(0.5)

        def all_at_once(host, stop):
            for _ in range(300):
                hello(host)

        frames = 10

        def case(attack):
            host = self.host(frames=frames)
            stop = threading.Event()
            self.addCleanup(stop.set)
            attack(host, stop)
            start = time.monotonic()
            client = self.player(host.port, "--connect=127.0.0.1", frames=frames)
            client.wait_for_log("Netplay: connected to 127.0.0.1 as player 2.")
            joined = time.monotonic() - start
            for player in (host, client):
                self.assertEqual(self.final_machine(player).frame, frames, player.log)
            stop.set()
            return joined, client

        attacks = (again_and_again, all_at_once)
        with concurrent.futures.ThreadPoolExecutor(len(attacks)) as pool:
            for joined, client in pool.map(case, attacks):
                self.assertNotIn(wire.LOST, client.log)
                # Before any of the callers' time limits could have made way for the player.
                self.assertLess(joined, 5, client.log)

    def test_the_client_takes_only_its_hosts_datagrams_from_wherever_they_come(self):
        frames = 8
        first, second = [0] + [3] * (frames - 1), wire.play(12, frames, rest=1)
        client, connection = self.accept_client(script=second, frames=frames)
        # The client sends to the port of its connection; the host answers from another, as
        # behind a router.
        connection_side, udp = self.udp(client.port), self.udp()
        token = os.urandom(wire.TOKEN_SIZE)
        connection.sendall(wire.hello() + bytes(256) + wire.nickname(b"") + token)
        client_address = connection_side.recvfrom(999)[1]

        def strangers(frame, heard=True):
            """Forgeries from other ports: without a token, with another, and once the client
            has heard from us, with ours."""
            forgery = wire.packet([0xFFFF] * frames, frame)
            for datagram in (forgery, bytes(wire.TOKEN_SIZE) + forgery, token + forgery)[:2 + heard]:
                with socket.socket(type=socket.SOCK_DGRAM) as stranger:
                    stranger.sendto(datagram, client_address)
        strangers(1, heard=False)
        udp.sendto(token + wire.packet(first, 2), client_address)
        # From then on it sends where we are, and hears nobody else.
        self.assertEqual(udp.recv(999)[:wire.TOKEN_SIZE], token)
        for frame in range(3, frames):
            strangers(frame)
            udp.sendto(token + wire.packet(first, frame), client_address)
        self.assertEqual(self.final_machine(client).input_hash, wire.input_hash(first, second))
        self.assertIn("Netplay: connected to 127.0.0.1 as player 2.", client.log)
        self.assertNotIn(wire.LOST, client.log)

    def test_a_client_joins_where_another_program_holds_its_ports_for_datagrams(self):
        if not network.in_own_network(self):
            return
        # The system gives connections the ports of a small range, even ones first, and another
        # program holds all of them but the last for datagrams.
        pathlib.Path("/proc/sys/net/ipv4/ip_local_port_range").write_text("40000 40009")
        held = [self.udp(port) for port in range(40000, 40009)]
        frames = 10
        host = self.host(frames=frames)
        client = self.player(host.port, "--connect=127.0.0.1", frames=frames)
        self.assertNotIn(wire.FAILED, client.finish())
        for player in (client, host):
            self.assertEqual(self.final_machine(player).frame, frames, player.log)
        self.assertNotIn(wire.LOST, client.log)
        self.assertEqual(len(held), 9)

    def test_the_waiting_host_says_so_and_ends_on_command(self):
        port = network.free_port()
        self.write("test.cfg", frontend.config_text(frontend.NULL_DRIVERS | {
            "stdin_cmd_enable": True}))
        self.write("game.tst", wire.GAME)
        host = self.enterContext(subprocess.Popen(
            harness.command("tests/netplay/netplay-player", "-c", "test.cfg", "--host",
                            f"--port={port}", "game.tst"),
            cwd=self.home, env=self.env, stdin=subprocess.PIPE, stderr=subprocess.PIPE))
        self.addCleanup(host.kill)
        network.wait_for_listener(port)
        host.stdin.write(b"QUIT\n")
        host.stdin.flush()
        self.assertEqual(host.wait(harness.RUN_SECONDS / 4), 0)
        self.assertIn(f"Netplay: waiting for a player on port {port}.",
                      host.stderr.read().decode())

    def test_callers_who_say_nothing_keep_no_player_out(self):
        frames = 10
        host = self.host(frames=frames)
        silent = [self.connect(host.port) for _ in range(50)]
        for _ in range(50):
            socket.create_connection((network.LOOPBACK, host.port), timeout=3).close()
        client = self.player(host.port, "--connect=127.0.0.1", frames=frames)
        for player in (host, client):
            self.assertEqual(self.final_machine(player).frame, frames, player.log)
        self.assertNotIn(wire.LOST, client.log)
        self.assertEqual(len(silent), 50)


if __name__ == "__main__":
    unittest.main()
