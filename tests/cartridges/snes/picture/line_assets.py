"""Writes the random memory and register streams of line_changes.s into the folder given.

vram.bin: tiles whose rows are transparent, opaque or mixed in every depth, which also serve as
tile maps (random tiles, priorities, flips and palettes) and as the Mode 7 plane. palette.bin: any
colours. hdma.bin: one stream for each HDMA channel and one for the H-IRQ, STREAM_SIZE bytes each,
then the sprites. sound.bin stays empty: the cartridge is silent.
"""

import pathlib
import random
import sys

STREAM_SIZE = 3072


def video_memory(chance):
    memory = bytearray()
    for _ in range(0x10000 // 64):  # 8-bit tiles; the 2- and 4-bit ones share their rows
        tile = bytearray(64)
        for row in range(8):
            kind = chance.random()
            for plane_pair in range(4):
                at = 16 * plane_pair + 2 * row
                if kind < 0.3:
                    continue  # transparent
                tile[at] = 0xFF if kind < 0.5 else chance.getrandbits(8)
                tile[at + 1] = chance.getrandbits(8)
        memory += tile
    return memory


def pick(chance, *choices):
    """Each choice is (chance, value or function); the last one takes what is left."""
    draw = chance.random()
    for odds, value in choices:
        draw -= odds
        if draw < 0:
            break
    return value() if callable(value) else value


def stream(chance, unit):
    data = bytearray()
    while len(data) < STREAM_SIZE:
        data += bytes(unit(chance))
    return bytes(data[:STREAM_SIZE])


def word(value):
    return [value & 0xFF, value >> 8 & 0xFF]


def main(folder):
    chance = random.Random(5)
    any_byte = lambda: chance.getrandbits(8)
    any_word = lambda: chance.getrandbits(16)

    def scroll_or_matrix():  # near 1.0 or 0 for a matrix, a scroll, or anything
        return word(pick(chance, (0.35, lambda: 0x100 + chance.randrange(-64, 64) & 0xFFFF),
                         (0.2, lambda: chance.randrange(-64, 64) & 0xFFFF),
                         (0.35, lambda: chance.randrange(1024)), (1, any_word)))

    units = [
        lambda c: [pick(c, (0.75, 0x0F), (0.22, lambda: c.randrange(16)), (1, any_byte)),  # INIDISP
                   pick(c, (0.9, 0x62), (1, any_byte)),  # OBSEL
                   *pick(c, (0.7, [0, 0]), (1, lambda: [any_byte(), any_byte() & 0x81]))],  # OAMADD
        lambda c: [pick(c, (0.35, 0x09), (0.2, 0x07), (0.1, lambda: c.choice([5, 6, 0x15, 0x36])),
                        (0.25, lambda: c.randrange(16)), (1, any_byte)),  # BGMODE
                   pick(c, (0.75, 0), (1, any_byte))],  # MOSAIC
        lambda c: scroll_or_matrix() + scroll_or_matrix(),  # a scroll pair or half the matrix
        lambda c: [address := pick(c, (0.4, 0), (1, any_byte)), address,
                   *word(pick(c, (0.9, lambda: any_word() & 0x7FFF), (1, any_word)))],  # a colour
        lambda c: [any_byte() for _ in range(4)],  # W12SEL, W34SEL, WOBJSEL, WH0
        lambda c: [any_byte() for _ in range(4)],  # WH1, WH2, WH3, WBGLOG
        lambda c: [any_byte(), pick(c, (0.7, lambda: any_byte() | 0x13), (1, any_byte)),
                   any_byte(), any_byte()],  # WOBJLOG, TM, TS, TMW
        lambda c: [any_byte(), any_byte(), any_byte(),  # CGWSEL, CGADSUB, COLDATA
                   pick(c, (0.6, 0), (0.1, 0x08), (0.1, 0x01), (0.05, 0x04), (0.05, 0x40),
                        (0.05, 0x09), (1, any_byte))],  # SETINI
        lambda c: [pick(c, (0.7, 0), (1, any_byte)), any_byte()],  # the H-IRQ's M7SEL and TSW
    ]
    streams = b"".join(stream(chance, unit) for unit in units)

    sprites = bytearray()
    for number in range(128):  # half of them crowd into lines 96 to 127
        y = 96 + chance.randrange(32) if number % 2 else any_byte()
        sprites += bytes([any_byte(), y, any_byte(), any_byte()])
    sprites += bytes(any_byte() for _ in range(32))

    folder.mkdir(parents=True, exist_ok=True)
    (folder / "vram.bin").write_bytes(video_memory(chance))
    (folder / "palette.bin").write_bytes(bytes(any_byte() for _ in range(512)))
    (folder / "hdma.bin").write_bytes(streams + sprites)
    (folder / "sound.bin").write_bytes(b"")


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]))
