"""Turns pictures of colour indices into the SNES's tiles, maps and palettes."""

import struct

FLIP_H, FLIP_V, PRIORITY = 0x4000, 0x8000, 0x2000


class Picture:
    """A grid of colour indices, of which 0 is transparent. It wraps from right to left."""

    def __init__(self, width, height, shade=lambda x, y: 0):
        self.width, self.height = width, height
        self.rows = [[shade(x, y) for x in range(width)] for y in range(height)]

    def put(self, x, y, index):
        if index and 0 <= y < self.height:
            self.rows[y][x % self.width] = index

    def paste(self, picture, left, top):
        for y, row in enumerate(picture.rows):
            for x, index in enumerate(row):
                self.put(left + x, top + y, index)

    def tile(self, column, row):
        return tuple(tuple(line[8 * column:8 * column + 8])
                     for line in self.rows[8 * row:8 * row + 8])

    def tiles(self):
        """All tiles, row by row."""
        return [self.tile(column, row)
                for row in range(self.height // 8) for column in range(self.width // 8)]


def planar(tiles, bits):
    """Tiles as video memory holds them: bitplanes in pairs, each pair row by row."""
    return bytes(sum((index >> plane & 1) << 7 - x for x, index in enumerate(row))
                 for tile in tiles for pair in range(0, bits, 2)
                 for row in tile for plane in (pair, pair + 1))


def words(values):
    return b"".join(struct.pack("<H", value & 0xFFFF) for value in values)


def background(picture, bits, palette=0):
    """The distinct tiles and the map of a picture 256 high and 256 or 512 wide."""
    numbers = {}
    entries = [numbers.setdefault(picture.tile(screen + column, row), len(numbers)) | palette << 10
               for screen in range(0, picture.width // 8, 32)
               for row in range(32) for column in range(32)]
    return planar(numbers, bits), words(entries)


def colour(rgb):
    """The 15-bit form of 0xRRGGBB."""
    return (rgb >> 19 & 31) | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31) << 10


def mix(first, second, amount):
    """The 0xRRGGBB colour that lies `amount` (0 to 1) of the way from one to another."""
    return sum(round((first >> shift & 255) * (1 - amount) + (second >> shift & 255) * amount)
               << shift for shift in (0, 8, 16))


def palette(runs):
    """All 256 colours, from a dictionary of first indices and lists of 0xRRGGBB."""
    colours = [0] * 256
    for first, run in runs.items():
        colours[first:first + len(run)] = map(colour, run)
    return words(colours)


def video_memory(pieces):
    """All 64 KB, from a dictionary of word addresses and contents."""
    memory = bytearray()
    for address, content in sorted(pieces.items()):
        assert len(memory) <= 2 * address, f"the piece before ${address:04X} is too large"
        memory = memory.ljust(2 * address, b"\0") + content
    return bytes(memory.ljust(0x10000, b"\0"))


def hdma_table(lines):
    """A table that sends one of the byte strings on each line."""
    return b"".join(b"\1" + line for line in lines) + b"\0"


def backdrop_gradient(colours):
    """A table for CGADD and CGDATA, each written twice, with a backdrop colour for each line."""
    return hdma_table(words([0, colour(rgb)]) for rgb in colours)
