"""Every test program passes when it is run whole, as one process, as well as case by case.

A case that leaves anything behind (a file, a setting, a chip's register) for the next one fails
here, although each passes alone.
"""

import concurrent.futures
import os
import re
import subprocess
import unittest

import harness

PROGRAM_SECONDS = 240

def programs():
    listing = (harness.BUILD_DIR / "tests/programs.txt").read_text().split()
    return sorted(listing, key=os.path.basename)


def run_whole(program):
    """The exit status, and the cases that failed or what the program last printed."""
    try:
        result = subprocess.run([*harness.EMULATOR, program], stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, errors="replace",
                                timeout=PROGRAM_SECONDS)
    except subprocess.TimeoutExpired:
        return None, f"still running after {PROGRAM_SECONDS} s"
    failed = re.findall(r"^\[  FAILED  \] (.+) \(\d+ ms\)$", result.stdout, re.MULTILINE)
    return result.returncode, "\n".join(failed) or result.stdout[-2000:]


class TestPrograms(unittest.TestCase):
    def test_each_passes_as_one_process(self):
        listed = programs()
        self.assertGreater(len(listed), 10)
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
            results = dict(zip(listed, pool.map(run_whole, listed)))
        for program, (status, report) in results.items():
            with self.subTest(os.path.basename(program)):
                self.assertEqual(status, 0, report)


if __name__ == "__main__":
    unittest.main()
