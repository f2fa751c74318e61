"""The PNG, TGA and BMP code against PIL and pngcheck."""

import io
import random
import struct
import subprocess
import unittest
import zlib

import numpy
from PIL import Image

import probe

GRAY, RGB, PALETTE, GRAY_ALPHA, RGBA = 0, 2, 3, 4, 6
CHANNELS = {GRAY: 1, RGB: 3, PALETTE: 1, GRAY_ALPHA: 2, RGBA: 4}
DEPTHS = {GRAY: (1, 2, 4, 8, 16), RGB: (8, 16), PALETTE: (1, 2, 4, 8), GRAY_ALPHA: (8, 16),
          RGBA: (8, 16)}
ADAM7 = ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2))


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, color, interlace, lines, palette=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, interlace)
    data = zlib.compress(lines)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + (palette and chunk(b"PLTE", palette))
            + chunk(b"IDAT", data[:3]) + chunk(b"IDAT", data[3:]) + chunk(b"IEND", b""))


def random_png(width, height, depth, color, interlace):
    """Any bytes make a valid row under any filter."""
    rng = random.Random(f"{width} {height} {depth} {color}")
    lines = bytearray()
    for x, y, step_x, step_y in ADAM7 if interlace else ((0, 0, 1, 1),):
        pitch = (len(range(x, width, step_x)) * depth * CHANNELS[color] + 7) // 8
        for _ in range(y, height if pitch else 0, step_y):
            lines += bytes([rng.randrange(5)]) + rng.randbytes(pitch)
    palette = rng.randbytes(3 << depth) if color == PALETTE else b""
    return png(width, height, depth, color, interlace, lines, palette)


def load(data):
    """As RGBA, without transparency chunks, and with the high bytes of 16-bit samples."""
    image = Image.open(io.BytesIO(data))
    image.info.pop("transparency", None)
    if image.mode.startswith("I"):
        image = Image.fromarray((numpy.asarray(image) >> 8).astype(numpy.uint8))
    return image.convert("RGBA")


def describe(image):
    return f"{image.width}x{image.height} {zlib.crc32(image.tobytes('raw', 'BGRA')):08x}"


def save(image, kind, **options):
    data = io.BytesIO()
    image.save(data, kind, **options)
    return data.getvalue()


class Images(probe.TestCase):
    PROGRAM = "tests/ruzidaze-common/format-probe"

    def assert_decodes_like_pil(self, command, files):
        for index, (data, line) in enumerate(zip(files, self.probe(command, files))):
            self.assertEqual(line, describe(load(data)), f"file {index}")

    def test_png_of_every_kind_and_small_size(self):
        sizes = [(1, 1), (8, 1), (1, 9), (2, 3), (3, 3), (4, 5), (5, 4), (7, 8), (9, 9)]
        files = [random_png(*size, depth, color, interlace) for size in sizes
                 for color in DEPTHS for depth in DEPTHS[color] for interlace in (0, 1)]
        files += [random_png(400, 300, 8, RGBA, interlace) for interlace in (0, 1)]
        self.assert_decodes_like_pil("png", files)

    def test_public_png_files(self):
        self.probe_paths("png", self.public_files("png", "x*.png"))
        valid = self.public_files("png", "[!x]*.png")
        self.assert_decodes_like_pil("png", [path.read_bytes() for path in valid])

    def test_png_faults_and_their_results(self):
        cases = {
            png(1, 1, 4, RGB, 0, bytes(3)): "refused",
            png(1, 1, 8, GRAY, 2, bytes(2)): "refused",
            png(0, 1, 8, GRAY, 0, bytes(2)): "refused",
            png(1, 1, 8, PALETTE, 0, bytes(2)): "error -2",
            png(2, 2, 8, GRAY, 0, bytes(5)): "error -2",
            png(2, 2, 8, GRAY, 1, bytes(5)): "error -1",
            png(1, 1, 8, GRAY, 0, b"\5\0"): "error -1",
            png(0x10000, 0x10000, 8, RGBA, 0, bytes(100)): "error -2",
            png(0xFFFFFFFF, 0xFFFFFFFF, 16, RGBA, 1, bytes(100)): "error -2",
            png(1, 1, 8, GRAY, 0, bytes(500)): describe(Image.new("RGBA", (1, 1), "black")),
        }
        self.assertEqual(self.probe("png", cases), list(cases.values()))
        self.assertEqual(self.messages, "")  # the caller says what failed

    def test_written_files_read_back_the_same(self):
        shades = [Image.linear_gradient("L"), Image.radial_gradient("L")]
        files = [random_png(*size, 8, RGBA, 0) for size in ((1, 1), (4, 2), (5, 3))]
        files.append(save(Image.merge("RGBA", shades * 2), "PNG"))
        self.assertEqual(set(self.probe("rewrite", files)), {"written"})

        for index, data in enumerate(files):
            subprocess.run(["pngcheck", "-q", f"{index}.argb", f"{index}.bgr"], cwd=self.home,
                           check=True)
            for suffix in ("argb", "bgr", "bmp32", "bmp24"):
                expected = load(data).convert("RGBA" if suffix == "argb" else "RGB").convert("RGBA")
                written = load((self.home / f"{index}.{suffix}").read_bytes())
                self.assertEqual(describe(written), describe(expected), f"{index}.{suffix}")

    def test_the_png_writer_picks_the_cheapest_filter_and_the_first_of_equals(self):
        ramp = bytes(value for value in (10, 20, 30, 40) for _ in range(3))
        image = Image.frombytes("RGB", (4, 3), bytes(12) + ramp + ramp)
        self.probe("rewrite", [save(image, "PNG")])
        data = (self.home / "0.bgr").read_bytes()
        lines = zlib.decompressobj().decompress(data[data.index(b"IDAT") + 4:])
        none, sub, up = range(3)
        self.assertEqual(list(lines[::13]), [none, sub, up])

    def test_tga(self):
        image = load(random_png(5, 3, 8, RGBA, 0))
        self.assert_decodes_like_pil("tga", [
            save(image, "TGA", orientation=1),
            save(image.convert("RGB"), "TGA", orientation=1, id_section=b"an identification")])
        refused = [save(image, "TGA", rle=True), save(image.convert("L"), "TGA"),
                   save(image, "TGA")[:18 + 5 * 3 * 4 - 1]]
        self.assertEqual(set(self.probe("tga", refused)), {"refused"})

    def test_damage_is_harmless(self):
        self.probe("png", probe.damaged(random_png(5, 5, 2, PALETTE, 1)))
        self.probe("tga", probe.damaged(save(Image.new("RGB", (2, 2)), "TGA")))


if __name__ == "__main__":
    unittest.main()
