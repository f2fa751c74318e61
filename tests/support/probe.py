"""For tests that hand many small files to a probe program, which prints one line for each."""

import subprocess

import harness


def damaged(data):
    """Every truncation of the bytes, and two changes to each of them."""
    for position, byte in enumerate(data):
        yield data[:position]
        for changed in (byte ^ 1, byte ^ 0xFF):
            yield data[:position] + bytes([changed]) + data[position + 1:]


class TestCase(harness.TestCase):
    PROGRAM = None  # in the build folder

    def probe_paths(self, command, paths):
        """The probe's lines. What it printed as errors is kept in `messages`."""
        result = subprocess.run(harness.command(self.PROGRAM, command, *paths), env=self.env,
                                cwd=self.home, capture_output=True, text=True, errors="replace",
                                timeout=harness.RUN_SECONDS)
        self.messages = result.stderr
        self.assertEqual(result.returncode, 0, result.stderr[-4000:])
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), len(paths))
        return lines

    def probe(self, command, contents):
        """The same for bytes, which go into scratch files named 0, 1 and so on."""
        names = [self.write(str(index), data).name for index, data in enumerate(contents)]
        return self.probe_paths(command, names)

    def public_files(self, folder, pattern):
        """Files of the public test data; skips the test where they are absent."""
        paths = sorted((harness.CONFORMANCE_DIR / folder).glob(pattern))
        if not paths:
            self.skipTest(f"no public test data at {harness.CONFORMANCE_DIR / folder}")
        return paths
