"""Netplay between the real programs, on our demonstration cartridges."""

import socket
import threading
import time
import unittest
import zlib

import harness
import network
import wire

FRAMES = 90
SNAPSHOT_FRAME = 60
RIGHT, LEFT = 1 << 7, 1 << 6


class Vispar(wire.TestCase):
    program, cartridge, save = "vispar", "demo.sfc", "demo.srm"
    magic = wire.implementation(b"VISPAR(MARVEX)", b"v1.36", b"VISP")

    def setUp(self):
        super().setUp()
        self.game = (harness.BUILD_DIR / "cartridges" / self.cartridge).read_bytes()

    def start(self, *arguments, files={}, **settings):
        return network.Instance(self, self.program, f"--max-frames={FRAMES}", *arguments,
                                self.cartridge, files={self.cartridge: self.game} | files,
                                system_directory=harness.BUILD_DIR / "system",
                                savestate_auto_save=True, **settings)

    def final_state(self, player):
        player.finish()
        return next(player.folder.glob("*.state.auto")).read_bytes()

    def play_together(self, delay):
        port, pad_port, first_command_port = (network.free_port(), network.free_port(2),
                                              network.free_port(2))
        command_ports = (first_command_port, first_command_port + 1)

        def commands(command_port):
            return dict(network_cmd_enable=True, network_cmd_port=command_port)
        both = dict(network_remote_enable=True, network_remote_enable_user_p1=True,
                    netplay_delay_frames=delay, video_gpu_screenshot=False)
        host = self.start("--host", f"--port={port}", network_remote_base_port=pad_port, **both,
                          **commands(command_ports[0]))
        network.wait_for_listener(port)

        # The game stands still until both pads have their presses waiting. Then neither side
        # learns the other's input from SNAPSHOT_FRAME on, until both have gone as far as they
        # can without it, so that both take a picture of the same frame.
        go, snap, both_wait = threading.Event(), threading.Event(), threading.Event()
        waiting = set()

        def hold_up(datagram, direction):
            go.wait()
            if snap.is_set():
                return [datagram]
            token, frames = datagram[:wire.TOKEN_SIZE], datagram[wire.TOKEN_SIZE:]
            records = [wire.RECORD.unpack_from(frames, offset)
                       for offset in range(0, len(frames), wire.RECORD.size)]
            if records[-1][0] >= SNAPSHOT_FRAME + delay:
                waiting.add(direction)
                if len(waiting) == 2:
                    both_wait.set()
            known = [record for record in records if record[0] < SNAPSHOT_FRAME]
            known += known[-1:] * (len(records) - len(known))
            return [token + b"".join(wire.RECORD.pack(*record) for record in known)]
        relay = wire.Relay(self, port, hold_up)
        client = self.start("--connect=localhost", f"--port={relay.port}",
                            network_remote_base_port=pad_port + 1, **both,
                            **commands(command_ports[1]))
        for pad, buttons in [(pad_port, RIGHT), (pad_port + 1, LEFT)]:
            network.wait_for_listener(pad, "udp")
            for _ in range(FRAMES - 20):
                network.send_datagram(pad, b"%d" % buttons)
        go.set()
        both_wait.wait(harness.RUN_SECONDS / 2)
        for command_port in command_ports:
            network.send_datagram(command_port, b"SCREENSHOT")
        snap.set()

        state = self.final_state(host)
        self.assertTrue(state == self.final_state(client), host.log + client.log)
        self.assertTrue(state != self.final_state(self.start()))
        shots = ".config/kestavane/screenshots/*.png"
        pictures = [next(player.folder.glob(shots)).read_bytes() for player in (host, client)]
        self.assertTrue(pictures[0] == pictures[1])

    def test_two_players_end_in_the_same_state(self):
        self.play_together(delay=0)

    def test_so_they_do_after_wrong_guesses(self):
        self.play_together(delay=4)

    def test_a_flood_from_another_port_of_the_players_machine_leaves_the_game_alone(self):
        port, frames = network.free_port(), "--max-frames=1000"
        host = self.start("--host", f"--port={port}", frames)
        network.wait_for_listener(port)
        flooding, done = threading.Event(), threading.Event()

        # From the client's first datagram on, which the host then hears only after some others.
        def hold_the_first(datagram, direction):
            if not flooding.is_set():
                flooding.set()
                time.sleep(0.2)
            return [datagram]

        def flood():
            flooding.wait()
            with socket.socket(type=socket.SOCK_DGRAM) as sender:
                sender.bind((network.LOOPBACK, 0))
                while not done.is_set():
                    sender.sendto(bytes(256), (network.LOOPBACK, port))
        relay = wire.Relay(self, port, hold_the_first, other_ports=False)
        client = self.start("--connect=localhost", f"--port={relay.port}", frames)
        flooders = [threading.Thread(target=flood, daemon=True) for _ in range(2)]
        for flooder in flooders:
            flooder.start()
        self.addCleanup(done.set)
        state = self.final_state(host)
        done.set()
        self.assertTrue(state == self.final_state(client), host.log + client.log)
        self.assertNotIn(wire.LOST, host.log)

    def test_another_game_is_refused_and_the_host_waits_for_its_own(self):
        port = network.free_port()
        host = self.start("--host", f"--port={port}")
        network.wait_for_listener(port)
        client = self.start("--connect=localhost", f"--port={port}",
                            files={self.cartridge: self.game[:-1] + b"?"})
        self.assertIn(f"Netplay could not join the host localhost on port {port}: the host plays "
                      "another game. Playing alone.", client.finish())
        self.assertIn("Netplay: connected to localhost as player 2.",
                      self.start("--connect=localhost", f"--port={port}").finish())
        log = host.finish()
        self.assertIn("Content CRC32s differ.", log)
        self.assertIn("Got connection from:", log)
        self.assertNotIn(wire.FAILED, log)

    def test_a_former_client_can_host(self):
        port = network.free_port()
        host = self.start("--host", f"--port={port}", netplay_mode=True,
                          netplay_ip_address="localhost")
        network.wait_for_listener(port)
        self.assertIn("Connected to:", self.start("--connect=localhost", f"--port={port}").finish())
        self.assertIn("Got connection from:", host.finish())

    def spectate(self, state, files={}):
        port = network.free_port()
        listener = self.listen(port)
        spectator = self.start("--spectate", "--connect=localhost", f"--port={port}", files=files)
        header = wire.stream_header(magic=self.magic, crc=zlib.crc32(self.game), size=len(state))
        self.patient(listener.accept()[0]).sendall(
            wire.nickname(b"py") + header + state + bytes(200 * FRAMES))
        return spectator

    def test_a_spectator_continues_the_hosts_game_and_keeps_its_own_save(self):
        host = self.start()
        state = self.final_state(host)
        own_save = {self.save: b"\x5A" * (host.folder / self.save).stat().st_size}
        resumed = self.start(files=own_save | {next(host.folder.glob("*.auto")).name: state},
                             savestate_auto_load=True)
        spectator = self.spectate(state, own_save)

        self.assertTrue(self.final_state(spectator) == self.final_state(resumed), spectator.log)
        self.assertTrue((resumed.folder / self.save).read_bytes() != own_save[self.save])
        self.assertTrue((spectator.folder / self.save).read_bytes() == own_save[self.save])


@unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
class Sorvik(Vispar):
    program, cartridge, save = "sorvik", "gba-demo.gba", "gba-demo.sav"
    magic = wire.implementation(b"Sorvik", b"v1.45.4 ~ Velloran", b"SORV")

    def test_a_state_that_the_core_refuses_fails_the_start(self):
        log = self.spectate(b"\xFF" * len(self.final_state(self.start()))).finish()
        self.assertIn("Failed to load save state from host.", log)
        self.assertIn(wire.FAILED, log)


if __name__ == "__main__":
    unittest.main()
