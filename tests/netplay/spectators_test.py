"""The stream from a host to its spectators, read and written from its format."""

import socket
import struct
import unittest

import frontend
import network
import wire

ANSWERS = struct.Struct("<32h")  # the test core asks for 16 buttons of two players in a frame
STATE = struct.Struct("<IIIHH")


def answers(first, second):
    return ANSWERS.pack(*(held >> bit & 1 for held in (first, second) for bit in range(16)))


class Spectators(wire.TestCase):
    def watch(self, host):
        """Joins the host. Returns the connection and the state from which the stream starts."""
        connection = self.connect(host.port)
        connection.sendall(wire.nickname(b"py"))
        expected = wire.nickname(b"host") + wire.stream_header()
        self.assertEqual(wire.receive(connection, len(expected)), expected)
        return connection, frontend.Machine(*STATE.unpack(wire.receive(connection, STATE.size)))

    def test_sixteen_may_watch_and_come_and_go(self):
        buttons = wire.play(7, 20000)
        host = self.host("--spectate", "--nick=host", script=buttons, fastforward_ratio=1.0)
        watchers = [self.watch(host) for _ in range(16)]
        self.assertEqual(self.connect(host.port).recv(1), b"")
        watchers.pop(3)[0].close()
        host.wait_for_log("Client (#3) disconnected")
        watchers.append(self.watch(host))
        host.type("NETPLAY_FLIP\n")
        host.wait_for_log("Cannot flip users in spectate mode.")
        host.type("QUIT\n")

        end = self.final_machine(host)
        self.assertEqual(host.log.count('Got connection from: "py (127.0.0.1)" (#3)'), 2)
        for connection, start in watchers:
            seen = buttons[start.frame:end.frame]
            self.assertEqual(wire.receive(connection, 1 << 20),
                             b"".join(answers(held, 0) for held in seen))
            self.assertEqual(wire.input_hash(seen, [0] * len(seen), start.input_hash),
                             end.input_hash)

    def test_callers_who_say_nothing_hold_up_neither_the_game_nor_a_spectator(self):
        buttons = wire.play(11, 20000)
        host = self.host("--spectate", "--nick=host", script=buttons, fastforward_ratio=1.0)
        silent = [self.connect(host.port) for _ in range(20)]
        connection, start = self.watch(host)
        host.type("QUIT\n")
        end = self.final_machine(host)
        seen = buttons[start.frame:end.frame]
        self.assertEqual(wire.receive(connection, 1 << 20),
                         b"".join(answers(held, 0) for held in seen))
        self.assertEqual(len(silent), 20)

    def greet(self, stream, **options):
        spectator, connection = self.serve("--spectate", "--nick=me", **options)
        self.assertEqual(wire.receive(connection, 3), wire.nickname(b"me"))
        connection.sendall(wire.nickname(b"py") + stream)
        return spectator, connection

    def test_a_spectator_follows_the_stream_and_takes_over_when_it_is_cut(self):
        first, second = wire.play(8, 50, rest=0), wire.play(9, 50, rest=0)
        stream = wire.stream_header() + STATE.pack(1000, 1, 2, 0, 0)
        spectator, connection = self.greet(stream + b"".join(map(answers, first, second)),
                                           script=[5] * 60, frames=60)
        connection.close()
        machine = self.final_machine(spectator)
        self.assertEqual(machine.frame, 1060)
        self.assertEqual(machine.input_hash,
                         wire.input_hash(first + [5] * 10, second + [0] * 10, 2))
        self.assertEqual(spectator.log.count("Connection with host was cut."), 1)
        self.assertIn(f"Netplay: connected to {network.LOOPBACK} as a spectator.", spectator.log)

    def test_a_spectator_refuses_a_stream_that_does_not_fit(self):
        for stream, reason, why in [
            (wire.stream_header(tag=b"1VSB"), "BSV magic mismatch, got 0x31565342,",
             "the host does not show its game to spectators"),
            (wire.stream_header(magic=1), f"Magic mismatch, got 0x1, expected {wire.MAGIC:#x}.",
             "the host runs another program or another version of it"),
            (wire.stream_header(crc=1), f"CRC32 mismatch, got 0x1, expected {wire.CRC:#x}.",
             "the host plays another game"),
            (wire.stream_header(size=2**32 - 1), "size mismatch, got 0xffffffff, expected 0x10.",
             "the host's game has save states of another size"),
            (wire.stream_header() + b"half", "Failed to receive save state from host.",
             "playing alone"),
        ]:
            with self.subTest(reason):
                spectator, connection = self.greet(stream, frames=3)
                connection.shutdown(socket.SHUT_WR)
                self.assertEqual(self.final_machine(spectator).frame, 3)
                self.assertIn(reason, spectator.log)
                self.assertIn(wire.FAILED, spectator.log)
                # The player is told why.
                self.assertIn(f"Netplay could not join the host {network.LOOPBACK} on port "
                              f"{spectator.port}: {why}.", spectator.log)

    def test_nobody_waits_for_ever(self):
        hosts = [self.host("--spectate", "--nick=host") for _ in range(2)]
        self.connect(hosts[0].port)
        deaf = self.patient(socket.socket())
        deaf.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1)
        deaf.connect((network.LOOPBACK, hosts[1].port))
        deaf.sendall(wire.nickname(b"py"))
        spectator, _ = self.greet(wire.stream_header() + bytes(STATE.size), frames=3)

        self.assertIn("Connection with host was cut.", spectator.finish())
        for host, reason in zip(hosts, ("Failed to get nickname", "Client (#0) disconnected")):
            host.wait_for_log(reason)
            host.type("QUIT\n")
            host.finish()


if __name__ == "__main__":
    unittest.main()
