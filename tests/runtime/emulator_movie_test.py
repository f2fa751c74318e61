"""A movie carries an emulator core from the middle of a game to the same state on a cold start."""

import unittest

import frontend
import harness


class EmulatorMovies(frontend.TestCase):
    def replay(self, cartridge, **settings):
        game = self.cartridge(cartridge)
        state = game.with_suffix(".state.auto")

        def run(*arguments, **more):
            self.run_frontend(*arguments, game, frames=20, savestate_auto_save=True, **settings,
                              **more)
            return state.read_bytes()

        from_cold = run()
        recorded = run("-R", "run.bsv", savestate_auto_load=True)
        self.assertTrue(recorded != from_cold)
        state.unlink()
        self.assertTrue(run("-P", "run.bsv") == recorded)

    def test_vispar(self):
        self.program = "vispar"
        self.replay("snes-timing.sfc")

    def test_one_of_another_game_is_refused_in_plain_words(self):
        self.program = "vispar"
        self.run_frontend("-R", "run.bsv", self.cartridge("snes-timing.sfc"), frames=5)
        said = self.run_frontend("-P", "run.bsv", self.cartridge("snes-play.sfc"), status=1)
        self.assertIn('Not played, the movie was recorded on another game: "run.bsv".', said)

    @unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
    def test_sorvik(self):
        self.program = "sorvik"
        self.replay("gba-demo.gba", system_directory=harness.BUILD_DIR / "system")


if __name__ == "__main__":
    unittest.main()
