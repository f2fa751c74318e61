"""The public hardware test cartridge, whose expected values were measured on a console, started by
the open replacement BIOS. Each group of it must pass at least as many cases as the table says, so
that none falls back; the minimums rise as the console's behaviour is mended.

The cartridge runs the groups whose bits are set in the word after the tag "AUTORUN-MASK", with no
keys, and writes a line for each case to the save memory, then `SUITE i pass total name` lines from
offset 0x7800 and "DONE". To run chosen groups by hand and print their summary (and, with --log,
each group's lines, among them the failures):

    KESTAVANE_BUILD_DIR=$PWD/build/mipsel KESTAVANE_EMULATOR="qemu-mipsel -L $PWD/build/sysroot" \\
        KESTAVANE_SANITIZERS= CONFORMANCE_DIR=... PYTHONPATH=tests/support \\
        python3 tests/cores/gba/system/hardware_suite_test.py --groups 3,4 [--log]

`--groups video` prints which of the Video group's pictures are right.
"""

import argparse
import pathlib
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import harness

FRAMES = 900  # all groups end in about 600
MASK_TAG = b"AUTORUN-MASK"
SUMMARY_OFFSET = 0x7800
SUMMARY_LINE = re.compile(rb"SUITE (\d+) (\d+) (\d+) ")

# Group: the cases that it must pass at least, and how many it has. BIOS math and some rows of
# Memory and Timing time or read the console's own BIOS, which the open one is not.
MINIMUM = {
    0: (1506, 1552),  # Memory
    1: (130, 130),  # I/O read
    2: (1774, 2020),  # Timing
    3: (923, 936),  # Timer count-up
    4: (80, 90),  # Timer IRQ
    5: (140, 140),  # Shifter
    6: (93, 93),  # Carry
    7: (72, 72),  # Multiply long
    8: (605, 615),  # BIOS math
    9: (1256, 1256),  # DMA
    10: (90, 90),  # SIO register R/W
    11: (4, 4),  # SIO timing
    12: (10, 10),  # Misc. edge cases
}


# The pictures of the Video group: the cartridge shows picture N - 1 when the word after this tag
# is N. A picture is right when its "actual" screen equals its "expected" one, which RIGHT shows;
# START hides the label that names the screen. Keys pressed before the open BIOS's start-up
# picture ends are lost.
PICTURE_TAG = b"AUTORUN-VIDE"
PICTURES = 7
PICTURES_RIGHT = 6
PICTURE_FRAMES = 200
HIDE_LABEL = ["--press", "120:0x8", "--press", "130:0"]
SHOW_EXPECTED = ["--press", "150:0x80", "--press", "160:0"]


def cartridge_with(folder, tag, word):
    image = bytearray((folder / "suite-autorun.gba").read_bytes())
    at = image.find(tag)
    assert at >= 0, f"the cartridge has no {tag.decode()} word"
    struct.pack_into("<I", image, at + len(tag), word)
    return bytes(image)


def prepare_home(home):
    bios = harness.CONFORMANCE_DIR / "gba/bios/bios.bin"
    (home / "system").mkdir(exist_ok=True)
    shutil.copy(bios, home / "system/gba_bios.bin")


def screen_of(home, folder, picture, keys):
    """The last frame's PNG of picture `picture` (from 1) with `keys` pressed."""
    (home / "suite.gba").write_bytes(cartridge_with(folder, PICTURE_TAG, picture))
    png = home / "screen.png"
    subprocess.run(harness.command("sorvik-headless", "suite.gba", "--frames", PICTURE_FRAMES,
                                   "--system-dir", home / "system", "--png", png, *keys),
                   cwd=home, check=True, stdout=subprocess.DEVNULL, timeout=harness.RUN_SECONDS)
    return png.read_bytes()


def pictures_right(home, folder):
    """The numbers of the pictures whose two screens are equal (the PNG writer is deterministic,
    so equal pictures make equal files)."""
    prepare_home(home)
    return [picture for picture in range(1, PICTURES + 1)
            if screen_of(home, folder, picture, HIDE_LABEL) ==
            screen_of(home, folder, picture, HIDE_LABEL + SHOW_EXPECTED)]


def run_groups(home, folder, mask, frames=FRAMES):
    """Runs the groups of the mask in `home` and returns the save memory that they leave."""
    prepare_home(home)
    (home / "suite.gba").write_bytes(cartridge_with(folder, MASK_TAG, mask))
    (home / "suite.sav").unlink(missing_ok=True)
    subprocess.run(harness.command("sorvik-headless", "suite.gba", "--frames", frames,
                                   "--system-dir", home / "system"),
                   cwd=home, check=True, stdout=subprocess.DEVNULL, timeout=harness.RUN_SECONDS)
    return (home / "suite.sav").read_bytes()


def summary_of(save):
    """Group: (passed, cases), and whether the run got to its end."""
    text = save[SUMMARY_OFFSET:].split(b"\0", 1)[0]
    groups = {int(group): (int(passed), int(total))
              for group, passed, total in SUMMARY_LINE.findall(text)}
    return groups, b"DONE" in text


class HardwareSuite(harness.TestCase):
    def suite_folder(self):
        folder = harness.CONFORMANCE_DIR / "gba/suite"
        if not (folder / "suite-autorun.gba").exists() or \
                not (harness.CONFORMANCE_DIR / "gba/bios/bios.bin").exists():
            self.skipTest(f"no public test data at {harness.CONFORMANCE_DIR}")
        return folder

    def test_no_group_passes_fewer_cases_than_its_minimum(self):
        folder = self.suite_folder()

        # Each group from a fresh start, as the suite's menu runs one: a group finds memory as the
        # start-up leaves it, not as the group before it left it.
        for group, (minimum, cases) in MINIMUM.items():
            with self.subTest(group=group):
                groups, done = summary_of(run_groups(self.home, folder, 1 << group))
                self.assertTrue(done, f"the group did not finish in {FRAMES} frames")
                self.assertIn(group, groups)
                passed, total = groups[group]
                self.assertEqual(total, cases)
                self.assertGreaterEqual(passed, minimum)

    def test_the_video_pictures_show_what_the_console_shows(self):
        right = pictures_right(self.home, self.suite_folder())
        self.assertGreaterEqual(len(right), PICTURES_RIGHT, f"right: {right}")


def main():
    parser = argparse.ArgumentParser(description="Runs chosen groups of the hardware suite.")
    parser.add_argument("--groups", required=True,
                        help="group numbers, e.g. 3,4, or 'video' for the pictures")
    parser.add_argument("--log", action="store_true", help="also print the cases' lines")
    parser.add_argument("--frames", type=int, default=FRAMES)
    options = parser.parse_args()
    if options.groups == "video":
        with tempfile.TemporaryDirectory(prefix="kestavane-suite-") as scratch:
            right = pictures_right(pathlib.Path(scratch), harness.CONFORMANCE_DIR / "gba/suite")
        print(f"Video pictures {len(right)} / {PICTURES}: {right}")
        return
    mask = sum(1 << int(group) for group in options.groups.split(","))
    with tempfile.TemporaryDirectory(prefix="kestavane-suite-") as scratch:
        save = run_groups(pathlib.Path(scratch), harness.CONFORMANCE_DIR / "gba/suite", mask,
                          options.frames)
    if options.log:
        print(save[:SUMMARY_OFFSET].split(b"\0", 1)[0].decode(errors="replace"))
    print(save[SUMMARY_OFFSET:].split(b"\0", 1)[0].decode(errors="replace"))


if __name__ == "__main__":
    if any(argument.startswith("--groups") for argument in sys.argv[1:]):
        main()
    else:
        unittest.main()
