"""The whole program in a window of an X server of its own: what is on screen, what a screenshot
holds, and how it ends."""

import contextlib
import unittest

import numpy
from PIL import Image, ImageGrab

import desktop
import frontend
import harness

SCALE = 3


def noise(width, height):
    """A picture without symmetry, in which every channel matters."""
    generator = numpy.random.default_rng(width)
    return generator.integers(0, 256, (height, width, 3), dtype=numpy.uint8)


def enlarged(picture, factor):
    return picture.repeat(factor, axis=0).repeat(factor, axis=1)


class Desktop(desktop.TestCase):
    def setUp(self):
        super().setUp()
        self.picture = noise(100, 60)
        Image.fromarray(self.picture).save(self.home / "a.png")

    @contextlib.contextmanager
    def viewer(self, *arguments, **settings):
        """Shows the picture, then asks the program to end and checks that it does so in order."""
        config = self.write(".config/kestavane/kestavane.cfg", frontend.config_text({
            "audio_driver": "null", "input_driver": "sdl2", "input_joypad_driver": "null",
            "pause_nonactive": False, "video_smooth": False, "video_scale_integer": True,
            "video_font_enable": False, "screenshot_directory": self.home / "shots"} | settings))
        (self.home / "shots").mkdir()
        with self.running(*arguments, "a.png"):
            yield
        self.assertIn("video_refresh_rate", config.read_text(), "the configuration is saved")

    def shows(self, expected):
        """Whether the X server has exactly this in the program's window."""
        lines = self.xdotool("getwindowgeometry", "--shell", self.window()).split()
        if not lines:
            return False
        place = {name: int(value) for name, value in (line.split("=") for line in lines)}
        screen = numpy.asarray(ImageGrab.grab(xdisplay=self.env["DISPLAY"]))
        return numpy.array_equal(
            screen[place["Y"]:, place["X"]:][:place["HEIGHT"], :place["WIDTH"]], expected)

    def check_screen_and_screenshot(self, **settings):
        expected = enlarged(self.picture, SCALE)
        with self.viewer(**settings):
            self.wait_for("picture on screen", lambda: self.shows(expected))
            self.press_until("F8", "screenshot", lambda: list(self.home.glob("shots/*.png")))
        with Image.open(next(self.home.glob("shots/*.png"))) as shot:
            numpy.testing.assert_array_equal(numpy.asarray(shot), expected)

    def test_the_default_driver_falls_back_to_a_window(self):
        self.check_screen_and_screenshot()
        self.assertIn("Found GL context: sdl_gl", self.log.read_text())

    def test_sdl2(self):
        self.check_screen_and_screenshot(video_driver="sdl2")

    def test_threaded(self):
        self.check_screen_and_screenshot(video_threaded=True)

    def test_the_desktop_settings_let_the_keyboard_turn_to_a_larger_picture(self):
        larger = noise(100 * SCALE, 60 * SCALE)
        Image.fromarray(larger).save(self.home / "b.png")
        with self.viewer("--appendconfig", harness.SOURCE_DIR / "dist/desktop.cfg",
                         input_driver="null", pause_nonactive=True):
            self.wait_for("picture on screen", lambda: self.shows(enlarged(self.picture, SCALE)))
            self.press_until("Right", "larger picture", lambda: self.shows(larger))


if __name__ == "__main__":
    unittest.main()
