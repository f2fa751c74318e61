"""What the Python tests share: where the built programs are, and how to run them."""

import os
import pathlib
import shlex
import subprocess
import tempfile
import unittest

SOURCE_DIR = pathlib.Path(__file__).resolve().parents[2]
BUILD_DIR = pathlib.Path(os.environ["KESTAVANE_BUILD_DIR"])
EMULATOR = shlex.split(os.environ["KESTAVANE_EMULATOR"])  # empty where programs run natively
SANITIZERS = os.environ["KESTAVANE_SANITIZERS"]
CONFORMANCE_DIR = pathlib.Path(os.environ["CONFORMANCE_DIR"])

RUN_SECONDS = 120


def command(program, *arguments):
    """The command line that runs a program of the build folder."""
    return [*EMULATOR, str(BUILD_DIR / program), *map(str, arguments)]


class TestCase(unittest.TestCase):
    """Gives each test a scratch folder, `home`, as HOME and working directory, and no display."""

    def setUp(self):
        scratch = self.enterContext(tempfile.TemporaryDirectory(prefix="kestavane-test-"))
        self.home = pathlib.Path(scratch)
        self.env = dict(os.environ, HOME=scratch)
        for name in ("XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)

    def write(self, name, content):
        """Makes a scratch file of text or bytes and returns its path."""
        path = self.home / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content.encode() if isinstance(content, str) else content)
        return path

    def run_program(self, program, *arguments, status=0, **options):
        """Runs a program to its end, checks its exit status and returns all that it printed."""
        result = subprocess.run(command(program, *arguments), env=self.env, cwd=self.home,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                errors="replace", timeout=RUN_SECONDS, **options)
        self.assertEqual(result.returncode, status, result.stdout)
        return result.stdout
