"""The real programs play a cartridge through GLES2, and the screen shows what the core drew."""

import unittest

import numpy
from PIL import Image, ImageGrab

import desktop
import gba_picture
import harness

ASPECT_RATIO_8_7 = 14  # that of 256x224


class Playing(desktop.TestCase):
    def screen(self, height, width):
        """The 5-bit colours in the window, which lies in the middle of the X server's screen."""
        top, left = (480 - height) // 2, (640 - width) // 2
        whole = numpy.asarray(ImageGrab.grab(xdisplay=self.env["DISPLAY"]))
        return whole[top:top + height, left:left + width] >> 3

    def expect_on_screen(self, cartridge, is_right, **settings):
        self.configure(video_driver="gl", video_context_driver="sdl_gl", input_driver="sdl2",
                       video_fullscreen=False, video_scale=1, video_force_aspect=False,
                       video_smooth=False, video_font_enable=False, pause_nonactive=False,
                       **settings)
        with self.running(cartridge):
            self.wait_for("picture", is_right)

    @unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
    def test_sorvik(self):
        self.program = "sorvik"
        expected = gba_picture.known_picture()
        self.expect_on_screen(self.cartridge("known_picture_0.gba"),
                              lambda: numpy.array_equal(self.screen(160, 240), expected),
                              system_directory=harness.BUILD_DIR / "system")

    def test_vispar(self):
        # The demonstration moves all the time, so most of a frame has to agree, not all.
        cartridge = self.cartridge("demo.sfc")
        self.run_program("vispar-headless", cartridge, "--frames", 40, "--png", "core.png")
        with Image.open(self.home / "core.png") as picture:
            drawn = numpy.array(picture.convert("RGB")) >> 3
        self.assertGreater(len(numpy.unique(drawn.reshape(-1, 3), axis=0)), 30)

        self.program = "vispar"
        self.expect_on_screen(cartridge,
                              lambda: (self.screen(224, 256) == drawn).all(axis=2).mean() > 0.6,
                              aspect_ratio_index=ASPECT_RATIO_8_7)


if __name__ == "__main__":
    unittest.main()
