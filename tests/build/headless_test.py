"""The headless driver, on the test core."""

import struct
import unittest
import wave

import numpy
from PIL import Image

import harness

PROGRAM = "test-core-headless"


class HeadlessTest(harness.TestCase):
    def setUp(self):
        super().setUp()
        self.write("game.tst", "a game")

    def play(self, *arguments, **options):
        return self.run_program(PROGRAM, "game.tst", *arguments, **options)

    def test_writes_the_last_picture_and_all_sound(self):
        self.play("--frames", 60, "--png", "out.png", "--wav", "out.wav")

        with Image.open(self.home / "out.png") as picture:
            self.assertEqual(picture.size, (64, 48))
            self.assertEqual(picture.getpixel((63, 0)), (255, 0, 0))
        with wave.open(str(self.home / "out.wav")) as sound:
            self.assertEqual((sound.getframerate(), sound.getnframes()), (48000, 48000))
            samples = numpy.frombuffer(sound.readframes(48000), "<i2").reshape(-1, 2)
        self.assertEqual(list(abs(numpy.fft.rfft(samples, axis=0)).argmax(axis=0)), [1000, 500])

    def test_a_run_continued_from_a_state_ends_like_an_unbroken_one(self):
        self.play("--frames", 9, "--press", "2:1", "--press", "6:0x108", "--save-state", "whole")
        self.play("--frames", 6, "--press", "2:1", "--save-state", "half")
        self.play("--frames", 3, "--press", "0:264", "--load-state", "half", "--save-state", "rest")

        state = (self.home / "whole").read_bytes()
        self.assertEqual(state, (self.home / "rest").read_bytes())
        frame, _, _, first_pad, second_pad = struct.unpack("<IIIHH", state)
        self.assertEqual((frame, first_pad, second_pad), (9, 0x108, 0))

    def test_the_help_names_the_buttons(self):
        usage = self.run_program(PROGRAM, "--help")
        self.assertIn("  0 B, 1 Y, 2 Select, 3 Start, 4 Up, 5 Down, 6 Left, 7 Right\n"
                      "  8 A, 9 X, 10 L, 11 R,", usage)
        self.assertIn("Usage", self.play("--frames", "many", status=2))

    def test_failures_are_named_with_their_reason_and_nothing_else(self):
        for arguments, complaint in (
                ((1, "--load-state", "game.tst"),
                 'Cannot load the state "game.tst": it holds 6 bytes, where a state of this core '
                 "holds 16.\n"),
                ((1, "--load-state", "missing"),
                 'Cannot load the state "missing": No such file or directory.\n'),
                ((1, "--png", "no/such/out.png"),
                 'Cannot write the picture "no/such/out.png": No such file or directory.\n'),
                ((0, "--png", "out.png"),
                 'Cannot write the picture "out.png": the core showed no picture.\n')):
            with self.subTest(arguments):
                self.assertEqual(self.play("--frames", *arguments, status=1), complaint)
        self.write("game.tst", "BAD")
        self.assertEqual(self.play("--frames", 1, status=1),
                         'Cannot load "game.tst": the core refuses it.\n')

    @unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
    def test_a_game_that_the_core_refuses_is_not_called_missing(self):
        # Without a BIOS in its system folder sorvik refuses every game, and says so.
        game = self.write("game.gba", (harness.BUILD_DIR / "cartridges/gba-play.gba").read_bytes())
        printed = self.run_program("sorvik-headless", game, "--frames", 1, status=1)
        self.assertIn("gba_bios.bin", printed)
        self.assertTrue(printed.endswith(f'Cannot load "{game}": the core refuses it.\n'), printed)


if __name__ == "__main__":
    unittest.main()
