"""Runs a program of the frontend in a window of an X server of the test's own."""

import os
import subprocess

import frontend
import harness


class TestCase(frontend.TestCase):
    screen_size = 640, 480

    def setUp(self):
        super().setUp()
        ready, announce = os.pipe()
        server = self.enterContext(subprocess.Popen(
            ["Xvfb", "-displayfd", str(announce), "-screen", "0", "%dx%dx24" % self.screen_size,
             "-nolisten", "tcp", "-noreset"], pass_fds=[announce], stderr=subprocess.DEVNULL))
        self.addCleanup(server.terminate)
        os.close(announce)
        with os.fdopen(ready) as numbers:
            self.env["DISPLAY"] = ":" + numbers.readline().strip()
        # The GL's driver leaves memory behind when it is unloaded.
        self.env.update(ASAN_OPTIONS="detect_leaks=0", LP_NUM_THREADS="0")
        if harness.EMULATOR:  # the compiling rasteriser draws rubbish there
            self.env["GALLIUM_DRIVER"] = "softpipe"

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.env, text=True,
                              capture_output=True).stdout

    def window(self):
        return self.xdotool("search", "--onlyvisible", "--name", "^Kestavane").strip()

    def press_until(self, key, what, condition):
        """Holds a key, since a slow frame would miss a tap."""
        self.xdotool("windowfocus", "--sync", self.window(), "keydown", key)
        result = self.wait_for(what, condition)
        self.xdotool("keyup", key)
        return result
