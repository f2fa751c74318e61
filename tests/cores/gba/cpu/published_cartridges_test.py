"""Published test cartridges, started by the open replacement BIOS as a player without the
console's own would start them.

Each cartridge ends in a branch to itself, with the number of the first case that failed, or 0, in
r12 (in r7 for the Thumb cartridge). What the ARM7TDMI leaves unpredictable comes last in the ARM and
Thumb cartridges; the ARM one stops at it.
"""

import shutil
import struct
import unittest

import harness

FRAMES = 300  # the boot screen, and the slowest cartridge, take about 200
CLOSING_LOOP = struct.pack("<I", 0xEAFFFFFE)  # b .
CARTRIDGE = 0x08000000

# Cartridge, the register with the result, and the case that it stops at.
EXPECTED = [
    ("memory/memory", 12, 0),
    ("save/sram", 12, 0),
    ("save/flash64", 12, 0),
    ("save/flash128", 12, 0),
    ("save/none", 12, 0),
    ("ppu/hello", 12, 0),
    ("ppu/shades", 12, 0),
    ("ppu/stripes", 12, 0),
    ("arm/arm", 12, 234),
    ("thumb/thumb", 7, 0),
]


class PublishedCartridges(harness.TestCase):
    def test_each_runs_to_its_end_and_fails_no_case_before_the_unpredictable_ones(self):
        folder = harness.CONFORMANCE_DIR / "gba"
        bios = folder / "bios/bios.bin"
        if not bios.exists():
            self.skipTest(f"no public test data at {folder}")
        shutil.copy(bios, self.write("system/gba_bios.bin", b""))

        for name, register, stopped_at in EXPECTED:
            with self.subTest(name):
                image = (folder / "jsmolka" / f"{name}.gba").read_bytes()
                self.write("cartridge.gba", image)
                (self.home / "cartridge.sav").unlink(missing_ok=True)
                self.run_program("sorvik-headless", "cartridge.gba", "--frames", FRAMES,
                                 "--save-state", "state", "--system-dir", self.home / "system")

                registers = struct.unpack_from("<16I", (self.home / "state").read_bytes())
                pc, offset = registers[15], registers[15] - CARTRIDGE
                at_end = 0 <= offset <= len(image) - 4 and image[offset:offset + 4] == CLOSING_LOOP
                self.assertTrue(at_end, f"still running at {pc:08X}")
                self.assertEqual(registers[register], stopped_at)


if __name__ == "__main__":
    unittest.main()
