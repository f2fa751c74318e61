"""Each program on its demonstration cartridge: a steered flight replays from its movie, a game
resumes after a quit, and rewind goes back frame by frame."""

import subprocess
import unittest

import frontend
import harness
import network

FLIGHT_FRAMES = 90
RIGHT = 1 << 7  # the remote pad's bit for the pad's right


class Demonstration:
    def setUp(self):
        super().setUp()
        self.game = self.cartridge(self.cartridge_name)
        self.state = self.game.with_suffix(".state.auto")

    def configure(self, **settings):
        return super().configure(system_directory=harness.BUILD_DIR / "system",
                                 savestate_auto_save=True, **settings)

    def play(self, frames, **settings):
        self.run_frontend(self.game, frames=frames, **settings)

    def fly(self, *arguments, steer=False):
        """Plays from a cold start, holding right most of the way when told to steer, and returns
        the state that the flight ends in. No flight finds the save of the one before: a game that
        reads another save takes another way, which shows in its time."""
        self.game.with_suffix(self.save_suffix).unlink(missing_ok=True)
        port = network.free_port()
        # At the console's pace, so that the presses come while the flight lasts.
        self.configure(network_remote_enable=steer, network_remote_enable_user_p1=steer,
                       network_remote_base_port=port, fastforward_ratio=1.0)
        with (self.home / "log").open("w") as log, subprocess.Popen(
                harness.command(self.program, "-v", f"--max-frames={FLIGHT_FRAMES}", *arguments,
                                self.game), env=self.env, cwd=self.home,
                stdin=subprocess.DEVNULL, stdout=log, stderr=log) as process:
            try:
                if steer:
                    network.wait_for_listener(port, "udp")
                    for _ in range(FLIGHT_FRAMES - 20):  # each holds the pad for one poll
                        network.send_datagram(port, b"%d" % RIGHT)
                self.assertEqual(process.wait(harness.RUN_SECONDS), 0,
                                 (self.home / "log").read_text())
            finally:
                process.kill()
        return self.state.read_bytes()

    def test_a_steered_flight_replays_from_its_movie(self):
        recorded = self.fly("-R", "flight.bsv", steer=True)
        self.assertTrue(self.fly() != recorded)
        self.assertTrue(self.fly("-P", "flight.bsv") == recorded)

    def test_a_game_resumes_where_it_was_left(self):
        self.play(40)
        unbroken = self.state.read_bytes()
        # vispar's demonstration counts its starts in its save: without it, the second start is
        # like the first.
        self.game.with_suffix(self.save_suffix).unlink(missing_ok=True)
        self.play(25)
        self.play(15, savestate_auto_load=True)
        self.assertTrue(self.state.read_bytes() == unbroken)

    def test_rewinding_returns_to_earlier_frames(self):
        def state_and_step():
            self.send("SAVE_STATE", "FRAMEADVANCE")
            return self.game.with_suffix(".state").read_bytes()

        self.configure(rewind_enable=True, stdin_cmd_enable=True)
        with self.running(self.game):
            self.send("PAUSE_TOGGLE")
            states = [state_and_step() for _ in range(8)]
            self.assertEqual(len(set(states)), 8)
            for _ in range(5):  # each goes back to the start of a frame, and shows that frame
                self.send("REWIND")
            self.assertEqual(states.index(state_and_step()), 4)


class Vispar(Demonstration, frontend.TestCase):
    program, cartridge_name, save_suffix = "vispar", "demo.sfc", ".srm"


@unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
class Sorvik(Demonstration, frontend.TestCase):
    program, cartridge_name, save_suffix = "sorvik", "gba-demo.gba", ".sav"


if __name__ == "__main__":
    unittest.main()
