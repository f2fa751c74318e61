"""Peer mode against a peer that is written from the formats, and that does not always behave."""

import concurrent.futures
import pathlib
import socket
import struct
import subprocess
import time
import unittest

import frontend
import harness
import network
import wire


class Protocol(wire.TestCase):
    def send_frames(self, udp, host, buttons, last):
        udp.sendto(wire.packet(buttons, last), (network.LOOPBACK, host.port))

    def accept_client(self, *arguments, **options):
        client, connection = self.serve("--nick=me", *arguments, **options)
        self.assertEqual(wire.receive(connection, 15), wire.hello() + wire.nickname(b"me"))
        return client, connection

    def test_handshake_and_packets(self):
        first, second = wire.play(3, 40, rest=1), wire.play(4, 40, rest=1)
        save = bytes(range(256))
        host = self.host("--nick=host", script=first, frames=40, files={"game.srm": save})
        connection = self.connect(host.port)
        udp = self.udp_beside(connection)
        connection.sendall(wire.hello() + wire.nickname(b"py"))
        self.assertEqual(wire.receive(connection, 261), save + wire.nickname(b"host"))

        self.send_frames(udp, host, second, 1)
        for frame in range(2, 40):
            while (datagram := udp.recv(999))[-16:-12] != struct.pack(">I", frame):
                pass  # sent again
            self.assertEqual(datagram, wire.packet(first, frame))
            self.send_frames(udp, host, second, frame)
        self.assertEqual(self.final_machine(host).input_hash, wire.input_hash(first, second))

    def test_a_host_that_may_run_far_ahead_still_sends_its_first_frames(self):
        host = self.host("--frames=20")
        udp = self.udp_beside(self.join(host))
        self.send_frames(udp, host, [0], 0)
        self.assertEqual(udp.recv(999), wire.packet([0], 0))

    def test_the_host_drops_whoever_fails_the_handshake_and_waits_for_a_player(self):
        host = self.host(frames=3)
        self.connect(host.port).close()  # an early close
        self.connect(host.port).sendall(bytes(range(256)) * 4)  # garbage
        for greeting, reason in [
            (wire.hello(crc=wire.CRC ^ 1), "Content CRC32s differ."),
            (wire.hello(magic=wire.MAGIC ^ 1), "Implementations differ"),
            (wire.hello(save_size=0), "Content SRAM sizes do not correspond."),
            (wire.hello() + bytes([32]), "Invalid nick size."),
        ]:
            connection = self.connect(host.port)
            connection.sendall(greeting)
            self.assertEqual(connection.recv(1), b"")
            self.assertIn(reason, host.log)
        self.connect(host.port)  # silent, until the host gives up on it

        udp = self.udp_beside(self.join(host))
        self.send_frames(udp, host, [0] * 3, 1)
        while udp.recv(999)[-16:-12] != struct.pack(">I", 2):
            pass
        self.send_frames(udp, host, [0] * 3, 2)
        self.assertEqual(self.final_machine(host).frame, 3)
        # The silent one is still in the lobby when the player comes, and is let go.
        self.assertEqual(host.log.count("that failed the handshake"), 6, host.log)
        self.assertIn("Failed to receive header from client.", host.log)
        self.assertIn('Got connection from: "py', host.log)
        self.assertNotIn(wire.FAILED, host.log)

    def test_a_broken_handshake_leaves_the_clients_save_alone(self):
        client, connection = self.accept_client(frames=3, files={"game.srm": b"C" * 256})
        connection.sendall(b"H" * 256 + b"\5ho")
        connection.close()
        self.assertIn(wire.FAILED, client.finish())
        self.assertEqual((client.folder / "game.srm").read_bytes(), b"C" * 256)

    def converse(self, connection, exchanges):
        for request, reply in exchanges:
            connection.sendall(request)
            self.assertEqual(wire.receive(connection, 4), reply, request[:8])

    def test_the_host_answers_commands(self):
        host = self.host(frames=5)
        connection = self.join(host)
        self.send_frames(self.udp_beside(connection), host, [0] * 2, 1)  # a player, who has played a frame
        disguised = wire.command(wire.DISCONNECT) * 16000
        self.converse(connection, [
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
        connection.sendall(bytes(256) + wire.nickname(b""))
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
        connection = self.join(host)
        udp = self.udp_beside(connection)
        for frame in range(1, 90):
            self.send_frames(udp, host, second, frame)
        self.assertEqual(wire.receive(connection, 8),
                         wire.command(wire.FLIP, struct.pack(">I", 65)))
        connection.sendall(wire.NAK)
        self.assertEqual(self.final_machine(host).input_hash, wire.input_hash(first, second))
        self.assertIn("Cannot flip users while host and client are not in sync.", host.log)
        self.assertIn('Failed to send command "flip users"', host.log)

    def test_only_the_peers_own_datagrams_count(self):
        first, second = [0] + [1] * 7, wire.play(7, 8, rest=1)
        host = self.host(script=first, frames=8)
        udp = self.udp_beside(self.join(host))

        def strangers(frame):
            """The same address, but other ports: a stray datagram and a forgery."""
            network.send_datagram(host.port, bytes(64))
            network.send_datagram(host.port, wire.packet([0xFFFF] * 8, frame))
        strangers(1)  # also before the host has heard from us
        self.send_frames(udp, host, second, 1)
        for frame in range(2, 8):
            while udp.recv(999)[-16:-12] != struct.pack(">I", frame):
                pass
            strangers(frame)
            self.send_frames(udp, host, second, frame)
        self.assertEqual(self.final_machine(host).input_hash, wire.input_hash(first, second))
        self.assertNotIn(wire.LOST, host.log)

    def test_a_datagram_of_another_size_from_the_peer_ends_the_session(self):
        for size in (0, 255, 257):
            host = self.host(script=[1] * 5, frames=5)
            udp = self.udp_beside(self.join(host))
            self.send_frames(udp, host, [0] * 2, 1)
            udp.sendto(bytes(size), (network.LOOPBACK, host.port))
            self.assertEqual(self.final_machine(host).buttons1, 1)
            self.assertIn(wire.LOST, host.log)
            self.assertNotIn("Count 16", host.log)

    def test_a_command_that_arrives_before_a_replay_is_not_lost(self):
        host = self.host("--frames=1")
        udp = self.udp_beside(self.join(host))
        buttons = list(range(10))  # every guess is wrong, so every frame ends with a replay
        self.send_frames(udp, host, buttons, 1)
        for frame in range(2, 10):
            # The host is now waiting for this frame, which it has run on a guess.
            while udp.recv(999)[-16:-12] != struct.pack(">I", frame + 1):
                pass
            if frame == 9:
                host.type("QUIT\n")
            self.send_frames(udp, host, buttons, frame)
        self.assertEqual(self.final_machine(host).frame, 11)
        self.assertNotIn(wire.LOST, host.log)

    # Each of these takes some seconds, so they run side by side.
    def test_no_peer_can_freeze_the_game(self):
        def silent_host():
            return self.accept_client(frames=3)[0], "Failed to receive SRAM data from host."

        def no_reply_to_a_flip():
            host = self.host(script=[0] * 33 + [wire.FLIP_BIND], frames=40)
            udp = self.udp_beside(self.join(host))
            for frame in range(1, 33):
                self.send_frames(udp, host, [0] * 33, frame)
            return host, 'Failed to send command "flip users"'

        cases = (silent_host, no_reply_to_a_flip)
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            for player, reason in pool.map(lambda case: case(), cases):
                self.assertIn(reason, player.finish())


    def test_a_peer_that_fails_before_it_plays_makes_way_for_the_next_player(self):
        def chatter(connection, host):
            def say_nothing_new():
                network.send_datagram(host.port, bytes(256))
                network.send_datagram(host.port, wire.packet([0] * 3, 2), source="127.0.0.2")
                return "Count 16 of 16" in host.log
            network.wait_until(say_nothing_new, "the host to give up")

        troubles = (
            lambda connection, host: connection.sendall(bytes(range(256)) * 4),
            lambda connection, host: connection.sendall(wire.command(wire.FLIP, bytes(4))[:6]),
            lambda connection, host: connection.sendall(struct.pack(">HH", 0x7777, 65535)),
            lambda connection, host: connection.sendall(wire.command(wire.DISCONNECT)),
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
            connection = self.join(host)
            udp = self.udp_beside(connection)
            self.send_frames(udp, host, [0], 0)
            udp.recv(999)
            trouble(connection, host)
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
        self.assertIn("who has not played", host.log)
        # Sooner than the silent one would have been given up for lost.
        self.assertLess(time.monotonic() - start, 8)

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
