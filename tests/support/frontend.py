"""Runs whole programs of the frontend: sorvik, vispar, or test-frontend with the test core."""

import collections
import struct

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

    def run_frontend(self, *arguments, frames=1, status=0, **settings):
        """Runs for a number of frames (0 for no limit) and returns all that was printed."""
        self.configure(**settings)
        return self.run_program(self.program, f"--max-frames={frames}", *arguments, status=status)
