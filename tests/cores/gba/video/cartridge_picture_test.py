"""Cartridges on the recompiler: the picture, and the demonstration's pad, sound and save."""

import unittest
import wave

import numpy
from PIL import Image

import gba_picture
import harness

DOWN, RIGHT = 1 << 5, 1 << 7


class CartridgePicture(harness.TestCase):
    def play(self, name, frames, *options):
        cartridge = self.write(name, (harness.BUILD_DIR / "cartridges" / name).read_bytes())
        self.run_program("sorvik-headless", cartridge, "--frames", frames, "--png", "last.png",
                         "--system-dir", harness.BUILD_DIR / "system", *options)
        with Image.open(self.home / "last.png") as picture:
            return numpy.array(picture.convert("RGB")) >> 3

    def test_tiles_and_bitmaps_show_the_known_picture(self):
        for mode in 0, 2, 3, 4:
            with self.subTest(mode=mode):
                screen = self.play(f"known_picture_{mode}.gba", gba_picture.FRAMES_TO_DRAW)
                numpy.testing.assert_array_equal(screen, gba_picture.known_picture())

    def test_the_pad_moves_the_bird(self):
        def bird(*options):
            screen = self.play("gba-demo.gba", 130, *options)
            return numpy.argwhere((screen == (4, 2, 6)).all(axis=2)).max(axis=0)

        moved = bird("--press", f"100:{RIGHT | DOWN}", "--press", f"105:{RIGHT}", "--press", "115:0")
        self.assertEqual(list(moved - bird()), [10, 30])

    def test_the_tune_and_the_bass_play_and_the_best_score_is_kept(self):
        self.play("gba-demo.gba", 400, "--wav", "sound.wav")
        with wave.open(str(self.home / "sound.wav")) as sound:
            rate = sound.getframerate()
            left = numpy.frombuffer(sound.readframes(sound.getnframes()), "<i2")[::2]
        first_note = left[numpy.argmax(abs(left) > 500):][:rate // 4]
        levels = abs(numpy.fft.rfft(first_note, rate))
        self.assertAlmostEqual(50 + levels[50:300].argmax(), 110, delta=2)
        self.assertAlmostEqual(300 + levels[300:600].argmax(), 440, delta=3)

        saved = (self.home / "gba-demo.sav").read_bytes()[:2]
        self.assertEqual(saved[:1], b"K")
        self.assertGreater(saved[1], 1)
        self.play("gba-demo.gba", 150)  # a shorter flight, with a lower score
        self.assertEqual((self.home / "gba-demo.sav").read_bytes()[:2], saved)


if __name__ == "__main__":
    unittest.main()
