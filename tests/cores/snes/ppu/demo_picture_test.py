"""Plays the demonstration cartridge and compares the screen with the pictures it was made from."""

import random
import struct
import sys
import unittest

import numpy
from PIL import Image

import harness

CARTRIDGES = harness.SOURCE_DIR / "tests/cartridges/snes"
sys.path += [str(CARTRIDGES / "assets"), str(CARTRIDGES / "demo")]
import make_assets as assets  # noqa: E402

DOWN, RIGHT = 1 << 5, 1 << 7
FIRST_SPRITE_COLOUR = 129


def levels(colours):
    """The 5-bit components of 0xRRGGBB values."""
    return numpy.array(colours)[..., None] >> [19, 11, 3] & 31


class DemoPicture(harness.TestCase):
    def setUp(self):
        super().setUp()
        self.write("demo.sfc", (harness.BUILD_DIR / "cartridges/demo.sfc").read_bytes())

    def play(self, frames, *options):
        self.run_program("vispar-headless", "demo.sfc", "--frames", frames, "--png", "last.png",
                         *options)
        return numpy.array(Image.open(self.home / "last.png").convert("RGB")) >> 3

    def balloon_position(self, screen):
        red = levels(assets.PALETTE[FIRST_SPRITE_COLOUR][assets.RED - 1])
        return numpy.argwhere((screen == red).all(axis=2)).min(axis=0)

    def test_the_landscape_comes_back_pixel_for_pixel(self):
        screen = self.play(120)
        sprite_colours = levels(assets.PALETTE[FIRST_SPRITE_COLOUR])
        is_sprite = (screen[:, :, None] == sprite_colours).all(axis=3).any(axis=2)
        self.assertLess(is_sprite.mean(), 0.08)

        chance = random.Random(assets.SEED)
        hills, mountains, clouds = assets.hills(chance), assets.mountains(), assets.clouds(chance)
        layers = [(numpy.array(picture.rows)[1:225], levels([0, *assets.PALETTE[first]]), slowness)
                  for picture, first, slowness in [(clouds, 1, 8), (mountains, 33, 4), (hills, 17, 1)]]
        sky = levels(list(assets.sky()))[:, None]

        def wrong_pixels(scroll):
            expected = sky
            for indices, colours, slowness in layers:
                shown = indices[:, scroll // slowness:][:, :256]
                expected = numpy.where(shown[..., None] > 0, colours[shown], expected)
            return ((expected != screen).any(axis=2) & ~is_sprite).sum()

        # The layers move on with every frame since the start-up, which takes a few.
        self.assertEqual(min(map(wrong_pixels, range(100, 120))), 0)

    def test_the_pad_moves_the_balloon(self):
        resting = self.balloon_position(self.play(60))
        moved = self.balloon_position(self.play(60, "--press", f"30:{RIGHT | DOWN}",
                                                "--press", f"40:{RIGHT}", "--press", "50:0"))
        self.assertEqual(list(moved - resting), [20, 40])

    def test_flights_and_the_best_score_are_kept(self):
        def saved():
            return struct.unpack_from("<2sHH", (self.home / "demo.srm").read_bytes())

        self.play(400)
        signature, flights, best = saved()
        self.assertEqual((signature, flights), (b"VS", 1))
        self.assertGreater(best, 0)
        self.play(30)
        self.assertEqual(saved(), (b"VS", 2, best))


if __name__ == "__main__":
    unittest.main()
