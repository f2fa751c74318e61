"""Runs whole programs of the frontend: sorvik, vispar, or test-frontend with the test core."""

import collections
import contextlib
import fcntl
import signal
import struct
import subprocess
import termios
import time

import harness

NULL_DRIVERS = {"video_driver": "null", "audio_driver": "null", "input_driver": "null",
                "input_joypad_driver": "null"}

# The test core's state; see test_core.h.
Machine = collections.namedtuple("Machine", "frame content_hash input_hash buttons1 buttons2")


def read_machine(path):
    """Reads a state file of the test core."""
    return Machine(*struct.unpack("<IIIHH", path.read_bytes()))


def content_hash(content):
    """What the test core makes of these bytes: their FNV-1a hash."""
    value = 2166136261
    for byte in content:
        value = (value ^ byte) * 16777619 % 2**32
    return value


def config_text(settings):
    """Configuration lines for a dictionary."""
    def spell(value):
        return str(value).lower() if isinstance(value, bool) else value
    return "".join(f'{key} = "{spell(value)}"\n' for key, value in settings.items())


class TestCase(harness.TestCase):
    """Runs `program` on the null drivers, or on the ones that a test's settings name."""

    program = "test-frontend"

    def configure(self, **settings):
        """Writes the default configuration file anew and returns its path."""
        return self.write(".config/kestavane/kestavane.cfg", config_text(NULL_DRIVERS | settings))

    def cartridge(self, name):
        """A scratch copy of one of our cartridges, so that its saves land beside it."""
        return self.write(name, (harness.BUILD_DIR / "cartridges" / name).read_bytes())

    def run_frontend(self, *arguments, frames=1, status=0, **settings):
        """Runs for a number of frames (0 for no limit) and returns all that was printed."""
        self.configure(**settings)
        return self.run_program(self.program, f"--max-frames={frames}", *arguments, status=status)

    @contextlib.contextmanager
    def running(self, *arguments, verbose=True):
        """Starts the program; afterwards asks it to end and checks that it does so in order.
        Without `verbose` it is given no option of its own, only `arguments`."""
        self.log = self.home / "log"
        with self.log.open("w") as log, subprocess.Popen(
                harness.command(self.program, *(["-v"] if verbose else []), *arguments),
                env=self.env,
                cwd=self.home, stdin=subprocess.PIPE, stdout=log, stderr=log) as self.process:
            try:
                yield
                self.process.send_signal(signal.SIGTERM)
                self.assertEqual(self.process.wait(harness.RUN_SECONDS), 0, self.log.read_text())
            finally:
                self.process.kill()

    def wait_for(self, what, condition):
        deadline = time.monotonic() + harness.RUN_SECONDS / 2
        while not (result := condition()):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.fail(f"no {what}:\n{self.log.read_text()}")
            time.sleep(0.01)
        return result

    def send(self, *commands):
        """Presses binds together for one poll, and lets them go. Needs `stdin_cmd_enable`."""
        pipe = self.process.stdin
        for text in ("\n".join(commands) + "\n", "\n", "\n"):
            pipe.write(text.encode())
            pipe.flush()
            self.wait_for("poll", lambda: not any(fcntl.ioctl(pipe, termios.FIONREAD, bytes(4))))
