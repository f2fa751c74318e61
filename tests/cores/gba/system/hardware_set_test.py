"""The public set of small hardware test cartridges, whose expected values were measured on a
console, started by the open replacement BIOS.

A text cartridge prints a line for each check, `NAME: PASS ...` or `NAME: FAIL ...`, with the 8x8
font that it carries. The screen is read as a person would read it: each 8x8 cell of the last
picture is matched against the cartridge's own font. A cartridge has passed when each of its checks
is on the screen and says PASS; a missing line, a blank screen or a hang is a fail. The picture
cartridges are checked against what their documentation says they show.

To print what each cartridge shows, or one's screen (a name or a part of it):

    KESTAVANE_BUILD_DIR=$PWD/build/mipsel KESTAVANE_EMULATOR="qemu-mipsel -L $PWD/build/sysroot" \\
        KESTAVANE_SANITIZERS= CONFORMANCE_DIR=... PYTHONPATH=tests/support \\
        python3 tests/cores/gba/system/hardware_set_test.py --show [NAME]
"""

import argparse
import concurrent.futures
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

import numpy
from PIL import Image

import harness

FRAMES = 600
COLUMNS, ROWS = 30, 20
FIRST_GLYPH = 0x20  # the font's glyphs are 1 bit a pixel, the leftmost pixel in bit 7, from ' '
GLYPHS = 0x5F  # to "~"

# A menu cartridge: its entries, each run from a fresh start by pressing DOWN to it and A (the
# menu acts when a key is released), and the frames that an entry takes to show its result.
MENU_FRAMES = {"DISPSTAT": 4400, "VCOUNT": 1500, "IRQ (IF)": 1500, "DMA": 200}
MENU_SHOWN = 200  # keys pressed before the open BIOS's start-up picture ends are lost

# Cartridge: the checks that it prints. Those of the second set time the console's own BIOS (its
# CpuSet, and the POSTFLG that it sets), which the open one is not, and are left out.
TEXT = {
    "bus/128kb-boundary": [
        f"{kind} {address}"
        for kind in ("LDM", "DMA INC", "DMA DEC")
        for address in ("07FFFFF8", "080003F8", "0801FFF0", "0801FFF8", "0803FFF0", "0803FFF8")],
    "dma/burst-into-tears": ["1ST VALUE", "2ND VALUE", "DMA TIME"],
    "dma/force-nseq-access": ["EWRAM DMA", "ROM DMA"],
    "dma/latch": ["DMA1 DMA1 EVEN", "DMA1 DMA1  ODD", "DMA1 DMA2 EVEN"],
    "dma/start-delay": ["IMM"],
    "haltcnt": ["HALTCNT DIRECT"],
    "irq/irq-delay": ["IRQ TIME IWRAM", "IRQ TIME EWRAM", "IRQ TIME ROM"],
    "ppu/vram-mirror": [f"M{mode} {what}" for mode in (0, 3)
                        for what in ("10000h", "14000h", "18000h", "1C000h", "CRC32")],
    "timer/reload": ["FFF8 -- -", "FFF8 16 0", "FFF8 32 0", "FFF8 32 6", "FFF8 32 7",
                     "FFFF 16 0", "FFFF 32 0"],
    "timer/start-stop": ["1ST", "2ND"],
    "ppu/status-irq-dma DISPSTAT": ["HBLANK=0", "HBLANK=1", "VMATCH=1", "VBLANK=0", "VBLANK=1"],
    "ppu/status-irq-dma VCOUNT": ["VCOUNT INC"],
    "ppu/status-irq-dma IRQ (IF)": ["HBLANK", "VBLANK", "VMATCH"],
    "ppu/status-irq-dma DMA": ["HBLANK DMA", "VBLANK DMA", "VIDEO DMA"],
    # Replaced by their author, or found unfit for their purpose: they count, but none must pass.
    **{f"archive/irq/cancel-irq-{what}": [f"#{nops}" for nops in range(8)]
       for what in ("ie", "if", "ime")},
    "archive/ppu/basic-timing": ["HBL DMA", "STAT HBL SET", "STAT HBL UNSET", "STAT VCNT SET",
                                 "STAT VCNT UNSET", "HBL IRQ"],
    "archive/ppu/exact-timing": ["DMA3 XFER", "HBL SET", "HBL UNSET", "VCNT FLAG SET",
                                 "VCNT CHANGE", "HBL DMA", "HBL IRQ"],
}
BIOS_ROWS = {"haltcnt": ["HALTCNT CPUSET", "POSTFLG", "HALTCNT CPUSET DMA", "HALTCNT TIME IWRAM",
                         "HALTCNT TIME ROM"]}

# The cartridges that must pass today; the rest are mended one by one and join it. The whole set
# counts 26, of which at least MINIMUM must pass.
MUST_PASS = {
    "bus/128kb-boundary", "dma/burst-into-tears", "dma/force-nseq-access", "dma/latch",
    "dma/start-delay", "haltcnt", "irq/irq-delay", "ppu/vram-mirror", "timer/reload",
    "timer/start-stop", "ppu/status-irq-dma DISPSTAT", "ppu/status-irq-dma VCOUNT",
    "ppu/status-irq-dma IRQ (IF)", "ppu/status-irq-dma DMA",
}
MINIMUM = 21
# Of entries that do not pass whole yet, the checks that must.
CHECKS_MUST_PASS = {}


def cartridge_path(name):
    folder = harness.CONFORMANCE_DIR / "gba/hw-test" / name.split(" ")[0]
    return folder / f"{folder.name}.gba"


def menu_keys(name):
    """The presses that run a menu entry, and the frames until its result shows."""
    if " " not in name:
        return [], FRAMES
    entry = name.split(" ", 1)[1]
    entries = list(MENU_FRAMES)
    down, start = 1 << 5, 1 << 8
    keys, frame = [], MENU_SHOWN
    for _ in range(entries.index(entry)):
        keys += ["--press", f"{frame}:{down}", "--press", f"{frame + 5}:0"]
        frame += 10
    keys += ["--press", f"{frame}:{start}", "--press", f"{frame + 5}:0"]
    return keys, frame + MENU_FRAMES[entry]


def stem_of(name):
    """A cartridge's or menu entry's name as a file's or folder's."""
    return name.replace("/", "-").replace(" ", "-")


def screen_of(home, name):
    """The last picture of a cartridge, as rows of (red, green, blue) of 8 bits."""
    keys, frames = menu_keys(name)
    stem = stem_of(name)
    (home / "system").mkdir(exist_ok=True)
    shutil.copy(harness.CONFORMANCE_DIR / "gba/bios/bios.bin", home / "system/gba_bios.bin")
    cartridge = home / f"{stem}.gba"
    shutil.copy(cartridge_path(name), cartridge)
    png = home / f"{stem}.png"
    subprocess.run(harness.command("sorvik-headless", cartridge, "--frames", frames,
                                   "--system-dir", home / "system", "--png", png, *keys),
                   cwd=home, check=True, stdout=subprocess.DEVNULL,
                   timeout=harness.RUN_SECONDS * 4)
    with Image.open(png) as picture:
        return numpy.array(picture.convert("RGB"))


def fonts_of(image):
    """The tables in a cartridge that could be its font, each as {8-byte glyph: character}: GLYPHS
    distinct glyphs, of which the first, the space, is blank and no other is."""
    fonts = []
    for at in range(0, len(image) - GLYPHS * 8, 4):
        glyphs = [image[at + 8 * i:at + 8 * i + 8] for i in range(GLYPHS)]
        if glyphs[0] == bytes(8) and all(any(glyph) for glyph in glyphs[1:]) and \
                len(set(glyphs)) == GLYPHS:
            fonts.append({glyph: chr(FIRST_GLYPH + i) for i, glyph in enumerate(glyphs)})
    return fonts


def cells_of(screen):
    """The screen's 8x8 cells, row by row, each as the 8 bytes that its glyph would have."""
    lit = screen.min(axis=2) >= 0xC0
    bits = lit[:ROWS * 8, :COLUMNS * 8].reshape(ROWS, 8, COLUMNS, 8).transpose(0, 2, 1, 3)
    weights = 1 << numpy.arange(7, -1, -1)
    return [[bytes((bits[row, column] * weights).sum(axis=1).tolist()) for column in range(COLUMNS)]
            for row in range(ROWS)]


def text_of(screen, image):
    """The screen's lines, read with the cartridge's font: of the tables that could be it, the one
    that reads the most cells. A cell that is no glyph of it reads as '?'."""
    cells = cells_of(screen)
    lit = [cell for row in cells for cell in row if any(cell)]
    font = max(fonts_of(image), key=lambda font: sum(cell in font for cell in lit))
    return ["".join(font.get(cell, "?") for cell in row).rstrip() for row in cells]


def results_of(lines, checks):
    """Check: True where its line says PASS, False where FAIL, None where it is missing. A line is
    `NAME: PASS ...`, or `NAME ... PASS` (the interrupt cartridges' `#3 NOPs IRQ PASS`)."""
    results = dict.fromkeys(checks)
    for line in lines:
        name, colon, verdict = line.partition(": ")
        if not colon and line.endswith((" PASS", " FAIL")):
            name, verdict = line.split(" ")[0], line.rsplit(" ", 1)[1]
        if name in results and results[name] is None:
            results[name] = verdict.startswith("PASS")
    return results


def text_results(home, name):
    image = cartridge_path(name).read_bytes()
    lines = text_of(screen_of(home, name), image)
    return results_of(lines, TEXT[name] + BIOS_ROWS.get(name, [])), lines


def bgx_right(screen):
    """Green, with white at (0, 0) and in column 129 of lines 1-159: a line starts from the BG2X
    that the DMA from the H-blank before it has written by the line's start, 110 of its 240
    writes, and the writes after that move only the lines to come."""
    white = screen.min(axis=2) >= 0xF0
    expected = numpy.zeros((160, 240), bool)
    expected[0, 0] = True
    expected[1:, 129] = True
    return numpy.array_equal(white, expected)


def greenswap_right(screen):
    """The cartridge fills the bitmap with red, green and blue pixels in turn, and from each
    H-blank a DMA writes 1 into the green swap register 309 times, 2 cycles a write, and then 0:
    the first pixels of each line but the first (which follows V-blank, where the DMA does not
    run) show the green of their pair's other pixel, the rest as they are. The swap ends at the
    same column on every line, about 40 pairs in: the 309 writes of 2 cycles from the H-blank's
    start end near cycle 392 of the next line, which draws a pixel every 4 cycles. A pixel whose
    partner lies past the end takes that partner's green."""
    plain = numpy.zeros((240, 3), int)
    plain[0::3, 0] = plain[1::3, 1] = plain[2::3, 2] = 1
    lit = (screen > 0x80).astype(int)
    if not numpy.array_equal(lit[0], plain):
        return False
    swapped = plain.copy()
    swapped[:, 1] = plain[numpy.arange(240) ^ 1, 1]
    ends = set()
    for line in lit[1:]:
        differs = numpy.nonzero((line != plain).any(axis=1))[0]
        if len(differs) == 0:
            return False
        end = differs[-1] + 1
        inside_pair = end % 2 != 0  # the swap ends between a pair's pixels
        if inside_pair:
            end += 1
        wanted = plain.copy()
        wanted[:end] = swapped[:end]
        if inside_pair:
            wanted[end - 1] = plain[end - 1]
        if not numpy.array_equal(line, wanted):
            return False
        ends.add(differs[-1])
    return len(ends) == 1 and 70 <= ends.pop() < 100


def sprite_hmosaic_right(screen):
    """The hardware documentation's horizontal mosaic of the objects: the line is cut into blocks
    of MOSAIC's width from the screen's left edge, and each pixel of a sprite that has the mosaic
    shows the sprite's pixel at its block's first one (nothing where that lies left of the
    sprite). The cartridge puts a band of eight 8x8 sprites, the same tile, at x = 8, 16, ..., 64
    on every tenth line from 1, those at 8 and 32 without the mosaic, and sets the width on each
    line to 1 + (line / 10) % 16; the sprite at 8 shows the tile as it is."""
    backdrop = screen[159, 239]
    for band in range(16):
        for line in range(1 + 10 * band, 9 + 10 * band):
            block = (line // 10) % 16 + 1
            tile = screen[line, 8:16]
            for left, mosaic in zip(range(8, 72, 8), (0, 1, 1, 0, 1, 1, 1, 1)):
                for column in range(left, left + 8):
                    first = column - column % block if mosaic else column
                    wanted = tile[first - left] if first >= left else backdrop
                    if (screen[line, column] != wanted).any():
                        return False
    return True


def kinds_of(screen):
    """Each pixel as light (text, forced blank), the dark blue of the backdrop, or other."""
    kinds = numpy.full(screen.shape[:2], "o")
    screen = screen.astype(int)
    kinds[screen.min(axis=2) > 180] = "w"
    kinds[(screen[:, :, 2] > screen[:, :, 0] + 40) & (screen.max(axis=2) < 170)] = "."
    return kinds


def like_expected_png(name, scale):
    """Whether the screen is the cartridge's expected picture, which is the console's at `scale`
    times its size with a border of a pixel, its colours changed and its edges blurred: each
    pixel's centre in it is of the same kind as the pixel, where it is not blurred to another."""
    def right(screen):
        expected = numpy.array(Image.open(cartridge_path(name).parent / "expected.png")
                               .convert("RGB"))
        rows = (numpy.arange(160) * scale + 1 + scale / 2).astype(int)
        columns = (numpy.arange(240) * scale + 1 + scale / 2).astype(int)
        wanted, got = kinds_of(expected[rows][:, columns]), kinds_of(screen)
        return not ((wanted != got) & (wanted != "o")).any()
    return right


def colours_of(screen):
    """Each pixel as the letter of the one of the fetch-timing cartridges' colours that it is:
    White, blacK, Red, Yellow, Green or Blue, or '?'."""
    high, low = screen >= 0xC0, screen < 0x40
    letters = numpy.full(screen.shape[:2], "?")
    for letter, wanted in {"W": "hhh", "K": "lll", "R": "hll", "Y": "hhl", "G": "lhl",
                           "B": "llh"}.items():
        fits = numpy.ones(screen.shape[:2], bool)
        for channel, level in enumerate(wanted):
            fits &= (high if level == "h" else low)[:, :, channel]
        letters[fits] = letter
    return letters


# A fetch-timing cartridge's band line: from each H-blank of a line (none in V-blank) a DMA writes
# 616 units, 2 cycles each where nothing delays them, into the first pixel's place in VRAM, at
# which every pixel of the background looks: the first 129 white, the next 240 for columns 0-119,
# 60 for 120-179 and 60 for 180-239, at 4 cycles a column from cycle 32 of the next line, where
# the picture reads them. It shows their colours in three bands, the first pixels perhaps still
# white, the edges a few columns either way.
BAND_COLUMNS = [(8, 116), (132, 176), (192, 240)]
EDGE_COLUMNS = [(0, 8), (116, 132), (176, 192)]


def is_band_line(line, bands):
    """Whether the line shows `bands`' three colours in their columns."""
    edges = ["W" + bands[0], bands[0] + bands[1], bands[1] + bands[2]]
    return all((line[start:end] == colour).all() for (start, end), colour in
               zip(BAND_COLUMNS, bands)) and \
        all(numpy.isin(line[start:end], list(letters)).all()
            for (start, end), letters in zip(EDGE_COLUMNS, edges))


def alternate(lines, band, filler):
    """Whether the lines are band lines and filler lines in turn, as `band` and `filler` say."""
    kinds = [int(band(line)) - int(filler(line)) for line in lines]  # 1, -1, or 0 for neither
    return 0 not in kinds and all(a == -b for a, b in zip(kinds, kinds[1:]))


def bitmap_fetch_right(bands):
    """Mode 3 and 4: the picture reads the bitmap once in 4 cycles, which leaves the DMA its 2
    cycles a unit, and 616 units take 2N + 2(n-1)S + 2I = 1234 cycles, more than a line: the next
    DMA is set up after the H-blank that would start it, and waits for the one after. The lines
    are band lines and lines of the last unit's colour in turn, after the first."""
    def right(screen):
        colours = colours_of(screen)
        return alternate(colours[1:], lambda line: is_band_line(line, bands),
                         lambda line: (line == bands[2]).all())
    return right


def runs_of(line):
    """The line's runs of one colour, as (colour, length)."""
    starts = numpy.flatnonzero(numpy.concatenate(([True], line[1:] != line[:-1])))
    return list(zip(line[starts], numpy.diff(numpy.append(starts, len(line)))))


def mode2_fetch_right(screen):
    """Mode 2, whose two affine backgrounds look at the same place, the DMA's in VRAM, on both of
    which the picture reads a map entry and a tile's pixel in 2 cycles out of 4, and the DMA's
    writes wait for those reads. The console's photograph (expected.jpg) shows it:
    - with BG2 alone (lines up to 52, as the cartridge sets DISPCNT at each line's start) or BG3
      alone (from 53): the DMA moves a unit in 4 cycles while a line is drawn, a column a unit, so
      that the bands of red, black and blue lie where the source puts them. It lasts into the
      second line after its H-blank, which shows its last units (black and red in runs of 8, as
      the source writes them) up to where it ends, about half way, and then the black that the
      cartridge writes after it. The lines are band lines and such lines in turn.
    - with both (the rest, once BG2 has settled): the DMA moves only while no line is drawn, so
      that each line has one colour across; its first line is white, the next red (past the 129
      white units and short of the 240 red ones). The photograph shows a white line every 4 to 6
      lines, each with a red one after it."""
    colours = colours_of(screen)

    def filler(line):
        runs = runs_of(line[:100])
        return (line[124:] == "K").all() and {colour for colour, _ in runs} == {"K", "R"} and \
            all(6 <= length <= 10 for _, length in runs[1:-1])

    def band(line):
        return is_band_line(line, "RKB")

    if not alternate(colours[8:51], band, filler) or not alternate(colours[58:103], band, filler):
        return False
    lines = colours[110:]
    if not all((line == line[0]).all() for line in lines):
        return False
    shown = "".join(line[0] for line in lines)
    whites = [at for at, colour in enumerate(shown) if colour == "W"]
    return len(whites) >= 8 and all(4 <= b - a <= 6 for a, b in zip(whites, whites[1:])) and \
        all(shown[at + 1:at + 2] in ("R", "") for at in whites)


# Picture cartridge: what its screen must be. Of the set's other two, ppu/bgpd and
# ppu/ram-access-timing, measuring tools that say nothing of what the console shows, neither passes.
PICTURES = {
    "ppu/bgx": bgx_right,
    "ppu/dispcnt-latch": like_expected_png("ppu/dispcnt-latch", 2.5),
    "ppu/greenswap": greenswap_right,
    "ppu/sprite-hmosaic": sprite_hmosaic_right,
    "archive/ppu/mode2": mode2_fetch_right,
    "archive/ppu/mode3": bitmap_fetch_right("RYG"),
    "archive/ppu/mode4": bitmap_fetch_right("RGB"),
}
PICTURES_MUST_PASS = {"ppu/bgx", "ppu/dispcnt-latch", "ppu/greenswap", "ppu/sprite-hmosaic",
                      "archive/ppu/mode2", "archive/ppu/mode3", "archive/ppu/mode4"}


class HardwareSet(harness.TestCase):
    def setUp(self):
        super().setUp()
        if not (harness.CONFORMANCE_DIR / "gba/hw-test").exists() or \
                not (harness.CONFORMANCE_DIR / "gba/bios/bios.bin").exists():
            self.skipTest(f"no public test data at {harness.CONFORMANCE_DIR}")

    def test_the_cartridges_pass_their_checks_and_show_their_pictures(self):
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            texts = {name: pool.submit(text_results, self.scratch(name), name) for name in TEXT}
            pictures = {name: pool.submit(screen_of, self.scratch(name), name)
                        for name in PICTURES}
        passed = set()
        for name, run in texts.items():
            results, lines = run.result()
            checks = {check: results[check] for check in TEXT[name]}
            if all(checks.values()):
                passed.add(name)
            if name in MUST_PASS:
                with self.subTest(name):
                    self.assertTrue(all(checks.values()), "\n".join([str(checks), *lines]))
            elif name in CHECKS_MUST_PASS:
                with self.subTest(name):
                    self.assertTrue(all(checks[check] for check in CHECKS_MUST_PASS[name]),
                                    "\n".join([str(checks), *lines]))
        for name, run in pictures.items():
            right = PICTURES[name](run.result())
            if right:
                passed.add(name)
            if name in PICTURES_MUST_PASS:
                with self.subTest(name):
                    self.assertTrue(right)
        cartridges = {name.split(" ")[0] for name in passed}
        cartridges -= {name.split(" ")[0] for name in TEXT if name not in passed}
        self.assertGreaterEqual(len(cartridges), MINIMUM, sorted(cartridges))

    def scratch(self, name):
        folder = self.home / stem_of(name)
        folder.mkdir()
        return folder


def show(name):
    with tempfile.TemporaryDirectory(prefix="kestavane-hw-") as scratch:
        for cartridge in TEXT:
            if name and name not in cartridge:
                continue
            results, lines = text_results(pathlib.Path(scratch), cartridge)
            failed = [check for check in TEXT[cartridge] if not results[check]]
            print(f"{cartridge}: {'pass' if not failed else 'FAIL ' + str(failed)}")
            if name:
                print("\n".join(lines))
        for cartridge, right in PICTURES.items():
            if not name or name in cartridge:
                screen = screen_of(pathlib.Path(scratch), cartridge)
                print(f"{cartridge}: {'pass' if right(screen) else 'FAIL'}")


if __name__ == "__main__":
    if "--show" in sys.argv:
        parser = argparse.ArgumentParser()
        parser.add_argument("--show", nargs="?", const="")
        show(parser.parse_args().show)
    else:
        unittest.main()
