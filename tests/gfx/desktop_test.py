"""The whole program in a window of an X server of its own: what is on screen, what a screenshot
holds, and how it ends."""

import contextlib
import os
import signal
import subprocess
import time
import unittest

import numpy
from PIL import Image, ImageGrab

import frontend
import harness

SCALE = 3


def noise(width, height):
    """A picture without symmetry, in which every channel matters."""
    generator = numpy.random.default_rng(width)
    return generator.integers(0, 256, (height, width, 3), dtype=numpy.uint8)


def enlarged(picture, factor):
    return picture.repeat(factor, axis=0).repeat(factor, axis=1)


class Desktop(frontend.TestCase):
    def setUp(self):
        super().setUp()
        ready, announce = os.pipe()
        server = self.enterContext(subprocess.Popen(
            ["Xvfb", "-displayfd", str(announce), "-screen", "0", "640x480x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=[announce], stderr=subprocess.DEVNULL))
        self.addCleanup(server.terminate)
        os.close(announce)
        with os.fdopen(ready) as numbers:
            self.env["DISPLAY"] = ":" + numbers.readline().strip()
        # The GL's driver leaves memory behind when it is unloaded.
        self.env.update(ASAN_OPTIONS="detect_leaks=0", LP_NUM_THREADS="0")
        if harness.EMULATOR:  # the compiling rasteriser draws rubbish there
            self.env["GALLIUM_DRIVER"] = "softpipe"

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
        self.log = self.home / "log"
        with self.log.open("w") as log, subprocess.Popen(
                harness.command(self.program, "-v", *arguments, "a.png"), env=self.env,
                cwd=self.home, stdin=subprocess.DEVNULL, stdout=log, stderr=log) as self.process:
            try:
                yield
                self.process.send_signal(signal.SIGTERM)
                self.assertEqual(self.process.wait(harness.RUN_SECONDS), 0, self.log.read_text())
            finally:
                self.process.kill()
        self.assertIn("video_refresh_rate", config.read_text(), "the configuration is saved")

    def wait_for(self, what, condition):
        deadline = time.monotonic() + harness.RUN_SECONDS / 2
        while not (result := condition()):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.fail(f"no {what}:\n{self.log.read_text()}")
            time.sleep(0.05)
        return result

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, text=True,
                              capture_output=True).stdout

    def window(self):
        return self.xdotool("search", "--onlyvisible", "--name", "^Kestavane").strip()

    def shows(self, expected):
        """Whether the X server has exactly this in the program's window."""
        lines = self.xdotool("getwindowgeometry", "--shell", self.window()).split()
        if not lines:
            return False
        place = {name: int(value) for name, value in (line.split("=") for line in lines)}
        screen = numpy.asarray(ImageGrab.grab(xdisplay=self.env["DISPLAY"]))
        return numpy.array_equal(
            screen[place["Y"]:, place["X"]:][:place["HEIGHT"], :place["WIDTH"]], expected)

    def press_until(self, key, what, condition):
        """Holds a key, since a slow frame would miss a tap."""
        self.xdotool("windowfocus", "--sync", self.window(), "keydown", key)
        result = self.wait_for(what, condition)
        self.xdotool("keyup", key)
        return result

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
