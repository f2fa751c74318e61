"""Writes the pictures and the sound of the SNES scenes: `make_assets.py layers|plane FOLDER`.

Nothing here lets the renderer off lightly. No tile is blank, the upper layers are full of holes
with ragged edges, and flips, palettes and priorities change from tile to tile.
"""

import colorsys
import math
import pathlib
import random
import sys

import snes_art as art
import snes_music as music
from snes_art import Picture

LINES = 224
SPRITE_TILES = 0x6000


def rainbow():
    """Sixteen palettes, each a ramp of its own hue."""
    def shade(index):
        parts = colorsys.hsv_to_rgb(index // 16 * 0.382 % 1, 0.6, 0.25 + index % 16 / 20)
        return sum(int(255 * part) << shift for part, shift in zip(parts, (16, 8, 0)))
    return art.palette({0: list(map(shade, range(256)))})


def balls():
    def shade(x, y):
        across, down = x % 16 - 7.5, y % 16 - 7.5
        return math.hypot(across, down) < 8 and max(1, 15 - int(math.hypot(across + 3, down + 3)))
    return art.planar(Picture(128, 16, shade).tiles(), 4)


def layer(chance, bits, cover):
    """256 different tiles, of whose pixels the share `cover` is opaque, and a 64 by 32 map."""
    def tile():
        centre = complex(chance.uniform(0, 7), chance.uniform(0, 7))
        nearest = sorted(range(64), key=lambda i: abs(complex(i % 8, i // 8) - centre))
        levels = (1 << bits) - 1
        pixels = {i: levels - rank * levels // 64 for rank, i in enumerate(nearest[:int(64 * cover)])}
        return [[pixels.get(8 * y + x, 0) for x in range(8)] for y in range(8)]
    entries = [chance.randrange(256) | chance.randrange(64) << 10 for _ in range(2048)]
    return art.planar([tile() for _ in range(256)], bits), art.words(entries)


def layers():
    chance = random.Random(1)
    pieces = {SPRITE_TILES: balls()}
    for tiles, tile_map, bits, cover in [(0x0000, 0x5000, 4, 0.5), (0x2000, 0x5800, 4, 0.75),
                                         (0x4000, 0x4800, 2, 1)]:
        pieces[tiles], pieces[tile_map] = layer(chance, bits, cover)
    # A new colour on every line ends the renderer's batch on every line.
    gradient = art.backdrop_gradient(line % 32 << 3 | line // 32 << 13 for line in range(LINES))
    return pieces, gradient


def plane():
    characters = [1 + 16 * (number % 8) + max(abs(2 * x - 7), abs(2 * y - 7)) * 2
                  for number in range(256) for y in range(8) for x in range(8)]
    entries = [(column // 2 ^ row // 2) * 5 % 256 for row in range(128) for column in range(128)]
    memory = art.words(entry | pixel << 8 for entry, pixel in zip(entries, characters))
    # A floor seen at an angle: one table for A and B, and one for C and D.
    scales = [256 * 160 / (line + 48) for line in range(LINES)]
    cos, sin = math.cos(0.4), math.sin(0.4)
    tables = [art.hdma_table(art.words([round(scale * first), round(scale * second)])
                             for scale in scales) for first, second in [(cos, sin), (-sin, cos)]]
    return {0: memory, SPRITE_TILES: balls()}, b"".join(tables)


def sound():
    """Eight voices that never rest, from half the output rate to twice it, with a filtered echo."""
    setup = music.output_setup(delay=6, volume=40, feedback=60)
    for voice in range(8):
        setup += music.voice_setup(voice, voice % 2, (10 + voice, 17 - voice), (0xAC, 0xCA))
    pitches = [1 / 2, 2 / 3, 3 / 4, 5 / 6, 1, 5 / 4, 3 / 2, 2]
    setup += [write for voice in range(8) for write in music.key_on(voice, pitches[voice])]
    song = [music.key_on(voice, pitches[voice]) for voice in range(8)]
    samples = [music.waveform(64, harmonics, length=512) for harmonics in ([4, 2, 1], [3, 0, 1])]
    return music.sound_data(samples, setup, song)


def main(kind, folder):
    pieces, hdma = {"layers": layers, "plane": plane}[kind]()
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "vram.bin").write_bytes(art.video_memory(pieces))
    (folder / "palette.bin").write_bytes(rainbow())
    (folder / "hdma.bin").write_bytes(hdma)
    (folder / "sound.bin").write_bytes(sound())


if __name__ == "__main__":
    main(sys.argv[1], pathlib.Path(sys.argv[2]))
