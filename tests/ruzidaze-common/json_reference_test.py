"""The JSON reader against Python's."""

import json
import unittest

import probe

SAMPLE = rb'{"a\\": [1, -2.5e+3, true, false, null, "x\"y", {}], "b": {"c": [[]]}}'


class Json(probe.TestCase):
    PROGRAM = "tests/ruzidaze-common/format-probe"

    def assert_same_values(self, texts):
        for text, echo in zip(texts, self.probe("json", texts)):
            with self.subTest(text):
                self.assertEqual(json.loads(bytes.fromhex(echo)), json.loads(text))

    def test_events_add_up_to_the_value(self):
        self.assert_same_values([SAMPLE])

    def test_every_valid_public_file_parses(self):
        self.assert_same_values([path.read_bytes() for path in self.public_files("json", "y_*")])

    def test_invalid_public_files_are_harmless(self):
        self.probe_paths("json", self.public_files("json", "n_*"))

    def test_damage_is_harmless_and_truncation_is_refused(self):
        self.assertEqual(set(self.probe("json", probe.damaged(SAMPLE))[::3]), {"refused"})


if __name__ == "__main__":
    unittest.main()
