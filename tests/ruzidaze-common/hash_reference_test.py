"""The digests against Python's."""

import hashlib
import random
import unittest

import probe


class Digests(probe.TestCase):
    PROGRAM = "tests/ruzidaze-common/format-probe"

    def test_agree_around_the_ends_of_blocks(self):
        lengths = (0, 1, 55, 56, 63, 64, 65, 119, 120, 4096, 4097, 100000)
        messages = [random.Random(length).randbytes(length) for length in lengths]
        self.assertEqual(self.probe("digests", messages), [
            f"{hashlib.md5(m).hexdigest()} {hashlib.sha1(m).hexdigest().upper()} "
            f"{hashlib.sha256(m).hexdigest()}" for m in messages])


if __name__ == "__main__":
    unittest.main()
