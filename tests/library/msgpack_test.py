"""MessagePack values and whole databases against the msgpack module."""

import json
import unittest

import msgpack

import probe
from game_database import database, game

GAMES = [game("One", b"1", users=2, size=1 << 40), game("Two", b"2", tags=["a", {"b": None}])]


class Values(probe.TestCase):
    PROGRAM = "tests/library/library-probe"

    def copied(self, index):
        return (self.home / f"{index}.out").read_bytes()

    def test_values_at_the_boundaries_of_every_form(self):
        values = [None, True, False, (1 << 64) - 1, -(1 << 63)]
        values += [sign * (1 << bits) + step for bits in (0, 5, 7, 8, 15, 16, 31, 32)
                   for sign in (1, -1) for step in (-1, 0)]
        values += [unit * length for unit in ("x", b"\0")
                   for length in (0, 31, 32, 255, 256, 65535, 65536)]
        values += [list(range(count)) for count in (0, 15, 16, 128)]
        values += [{str(key): key for key in range(count)} for count in (0, 15, 16, 64)]

        self.assertEqual(set(self.probe("value", map(msgpack.packb, values))), {"copied"})
        for index, value in enumerate(values):
            # Both writers take the shortest form, except ours for this one number.
            self.assertEqual(self.copied(index), b"\xd0\xe0" if value == -32 else msgpack.packb(value))

    def test_public_encodings_read_as_their_values_or_are_refused(self):
        suite = json.loads(self.public_files("msgpack", "*.json")[0].read_text())
        encodings = [bytes.fromhex(text.replace("-", ""))
                     for group in suite.values() for case in group for text in case["msgpack"]]
        floats_and_extensions = {*range(0xC7, 0xCC), *range(0xD4, 0xD9)}
        for index, (data, result) in enumerate(zip(encodings, self.probe("value", encodings))):
            with self.subTest(data.hex()):
                if data[0] in floats_and_extensions:
                    self.assertEqual(result, "refused")
                else:
                    self.assertEqual(msgpack.unpackb(self.copied(index)), msgpack.unpackb(data))

    def test_a_database_comes_through_reading_and_writing(self):
        self.assertEqual(self.probe("database", [database(GAMES)]), ["copied"])
        # The count is the last byte, and we give it a type byte of its own.
        self.assertEqual(self.copied(0), database(GAMES)[:-1] + b"\xcc\2")

    def test_a_damaged_database_is_refused_or_gives_the_games_before_the_damage(self):
        data = database(GAMES)
        counts = self.probe("count", probe.damaged(data))
        self.assertEqual(set(counts[::3]), {"refused"})
        self.assertEqual(self.probe("count", [data, data.replace(b"\xa3Two", b"\xc1Two")]), ["2", "1"])


if __name__ == "__main__":
    unittest.main()
