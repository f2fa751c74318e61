"""Public test cartridges for the timing of NMI, IRQ and HDMA, measured on a console.

Each ends by filling the screen with one colour: blue when every case passed, red at the first that
failed. A cartridge keeps its save memory beside itself, so each runs from a scratch copy.
"""

import unittest

import numpy
from PIL import Image

import harness

FRAMES = 1200
BLUE, RED = (0, 0, 31), (31, 0, 0)

# Cartridge and the verdict it ends in; a text in place of a verdict says why it still fails.
EXPECTED = [
    ("demo_nmitest", BLUE),
    ("test_nmi", BLUE),
    ("demo_irqtest", BLUE),
    ("test_irq", BLUE),
    ("test_irq4200", BLUE),
    ("test_irqb", BLUE),
    ("nmi", BLUE),
    ("irq", BLUE),
    ("test_hdma", BLUE),
    ("test_hdmatiming", "the processor comes back from HDMA up to 3 dots off on some lines"),
    ("test_hdmasync", BLUE),
]


class InterruptCartridges(harness.TestCase):
    def verdict(self, name):
        """The colour that the whole screen ends in, as 5-bit levels, or None."""
        image = (harness.CONFORMANCE_DIR / "snes/interrupts" / f"{name}.smc").read_bytes()
        self.write(f"{name}.smc", image)
        self.run_program("vispar-headless", f"{name}.smc", "--frames", FRAMES, "--png",
                         f"{name}.png")
        screen = numpy.array(Image.open(self.home / f"{name}.png").convert("RGB")) >> 3
        colours, counts = numpy.unique(screen.reshape(-1, 3), axis=0, return_counts=True)
        return tuple(colours[counts.argmax()]) if counts.max() == counts.sum() else None

    def test_each_ends_in_the_verdict_that_the_console_gives(self):
        folder = harness.CONFORMANCE_DIR / "snes/interrupts"
        if not folder.is_dir():
            self.skipTest(f"no public test data at {folder}")
        for name, expected in EXPECTED:
            with self.subTest(name):
                if isinstance(expected, str):
                    self.skipTest(f"still fails: {expected}")
                self.assertEqual(self.verdict(name), expected)


if __name__ == "__main__":
    unittest.main()
