"""The real program on a machine with no display, where its window never gets the focus."""

import unittest

import frontend


class NoDisplay(frontend.TestCase):
    program = "vispar"

    def test_a_window_that_never_had_the_focus_plays_its_frames(self):
        self.configure(video_driver="gl", video_context_driver="sdl_gl", input_driver="sdl2",
                       pause_nonactive=True, savestate_auto_save=True)
        # The GL's driver leaves memory behind when it is unloaded.
        self.env.update(SDL_VIDEODRIVER="offscreen", EGL_PLATFORM="surfaceless",
                        ASAN_OPTIONS="detect_leaks=0", LP_NUM_THREADS="0")
        self.run_program(self.program, "--max-frames=10", self.cartridge("snes-play.sfc"))
        # It ran, and ended as it should.
        self.assertTrue((self.home / "snes-play.state.auto").exists())


if __name__ == "__main__":
    unittest.main()
