"""Public test cartridges for the timing of NMI, IRQ and HDMA, measured on a console.

Each ends by filling the screen with one colour: blue when every case passed, red at the first that
failed. A cartridge keeps its save memory beside itself, so each runs from a scratch copy.
"""

import unittest

import numpy
from PIL import Image

import harness

FRAMES = 1200
BLUE = (0, 0, 31)

CARTRIDGES = ["demo_nmitest", "test_nmi", "demo_irqtest", "test_irq", "test_irq4200", "test_irqb",
              "nmi", "irq", "test_hdma", "test_hdmatiming", "test_hdmasync"]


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

    def test_each_ends_blue_as_on_the_console(self):
        folder = harness.CONFORMANCE_DIR / "snes/interrupts"
        if not folder.is_dir():
            self.skipTest(f"no public test data at {folder}")
        for name in CARTRIDGES:
            with self.subTest(name):
                self.assertEqual(self.verdict(name), BLUE)


if __name__ == "__main__":
    unittest.main()
