"""Two players end with the state that their input gives offline, whatever the network does."""

import collections
import re
import unittest

import network
import wire

FRAMES = 200
FLIPS = (40, 120)  # the passes in which the host presses the hotkey
SOUND_BYTES_PER_FRAME = 800 * 4


class BadNetwork:
    """Loses datagrams or delivers them late, and sends the host a third party's."""

    def __init__(self, host_port, lose_every):
        self.host_port = host_port
        self.lose_every = lose_every
        self.counts = collections.Counter()
        self.late = collections.defaultdict(list)

    def __call__(self, datagram, direction):
        self.counts[direction] += 1
        count = self.counts[direction] + (direction == "down") * 2
        if direction == "up" and count % 10 == 0:
            for forgery in (b"short", wire.packet([0xFFFF] * 2 * FRAMES, count + 8)):
                network.send_datagram(self.host_port, forgery, source="127.0.0.2")
        if count % self.lose_every == 0:
            self.late[direction].append(datagram)
            return []
        return [datagram] + (self.late.pop(direction, []) if count % 4 == 0 else [])


def core_runs(player):
    return int(re.search(r"The core ran (\d+) times", player.log)[1])


class Peers(wire.TestCase):
    def play_through_bad_network(self, delay, lose_every):
        first, second = wire.play(1, FRAMES), wire.play(2, FRAMES)
        script = [held | wire.FLIP_BIND * (frame in FLIPS) for frame, held in enumerate(first)]
        # The run loop then holds the lock of the save memory around each frame, and with it
        # the replays.
        host = self.host(f"--frames={delay}", script=script, frames=FRAMES, autosave_interval=1)
        relay = wire.Relay(self, host.port, BadNetwork(host.port, lose_every))
        sound = self.home / "sound.raw"
        client = self.player(relay.port, "--connect=localhost", f"--frames={delay}", script=second,
                             frames=FRAMES, audio_driver="alsa", audio_device=f"file:{sound},raw",
                             audio_out_rate=48000, audio_rate_control=False)

        flipped = slice(*(frame + wire.FLIP_LEAD for frame in FLIPS))
        first[flipped], second[flipped] = second[flipped], first[flipped]
        for player in (host, client):
            machine = self.final_machine(player)
            # The run ends after so many pictures, so a replay that was seen would cut it short.
            self.assertEqual(machine.frame, FRAMES)
            self.assertEqual(machine.input_hash, wire.input_hash(first, second), player.log)
        self.assertAlmostEqual(sound.stat().st_size / SOUND_BYTES_PER_FRAME, FRAMES, delta=8)
        return core_runs(host) + core_runs(client) - 2 * FRAMES

    def test_lockstep_never_replays(self):
        self.assertEqual(self.play_through_bad_network(delay=0, lose_every=90), 0)

    def test_wrong_guesses_are_replayed_unseen_and_unheard(self):
        for delay in (4, 7):
            with self.subTest(delay=delay):
                self.assertGreater(self.play_through_bad_network(delay, lose_every=23), 20)

    def test_a_router_that_gives_datagrams_other_ports_keeps_nobody_apart(self):
        first, second = wire.play(8, 30), wire.play(9, 30)
        host = self.host(script=first, frames=30)
        relay = wire.Relay(self, host.port, lambda datagram, direction: [datagram])
        client = self.player(relay.port, "--connect=127.0.0.1", script=second, frames=30,
                             verbose=False)
        for player in (host, client):
            machine = self.final_machine(player)
            self.assertEqual((machine.frame, machine.input_hash),
                             (30, wire.input_hash(first, second)), player.log)
        # Also without -v the client says that it has joined, and without a nickname it has one.
        self.assertIn("Netplay: connected to 127.0.0.1 as player 2.", client.log)
        self.assertIn('Got connection from: "Player 2 (127.0.0.1)" (#0)', host.log)

    def test_the_client_plays_with_the_hosts_save_and_keeps_its_own(self):
        host = self.host("--nick=" + "h" * 40, frames=5, files={"game.srm": b"H" * 256})
        # Answers must come from the address that was asked, which is not the machine's first.
        client = self.player(host.port, "--connect=127.0.0.9", "--nick=guest", frames=5,
                             files={"game.srm": b"C" * 256})
        self.assertIn('Got connection from: "guest (127.0.0.1)" (#0)', host.finish())
        self.assertIn(f'Connected to: "{"h" * 31}"', client.finish())
        self.assertNotIn("Count 16", client.log)
        self.assertEqual((client.folder / "game.srm").read_bytes(), b"C" * 256)


if __name__ == "__main__":
    unittest.main()
