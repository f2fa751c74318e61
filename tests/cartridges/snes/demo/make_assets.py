"""Draws the demonstration's evening landscape and writes its tune into the folder given."""

import math
import pathlib
import random
import sys

import snes_art as art
import snes_music as music
from snes_art import Picture

WIDTH, HEIGHT, LINES = 512, 256, 224
SEED = 4
SKY = [(0, 0x101040), (60, 0x402878), (110, 0xB04880), (145, 0xF88858), (175, 0xF8D878),
       (LINES, 0xF8F0B0)]
PALETTE = {
    1: [0x7848A0, 0xD878A0, 0xF8E8C8],  # clouds and stars
    17: [0x101828, 0x183040, 0x204850, 0x387060, 0xF8D060],  # hills
    33: [0x483878, 0x604890, 0xF8C0B8, 0xA888C0, 0x885890, 0xB06890],  # mountains
    129: [0x301838, 0xE83848, 0xA82040, 0xF8F0D8, 0xC8B0B0, 0xA06030, 0xF8D040, 0xF89830, 0xFFFFFF],
}
OUTLINE, RED, DARK_RED, CREAM, DARK_CREAM, WICKER, GOLD, ORANGE, WHITE = range(1, 10)

# Glyphs as pen strokes through a grid of 5 by 7 points, each point two digits: x and y.
TITLE = {"V": "00 26 40", "I": "10 30,20 26,16 36", "S": "41 30 10 01 02 13 33 44 45 36 16 05",
         "P": "06 00 30 41 42 33 03", "A": "06 20 46,14 34", "R": "06 00 30 41 42 33 03,23 46"}
DIGITS = ["10 30 41 45 36 16 05 01 10", "11 20 26,16 36", "01 10 30 41 42 06 46",
          "00 40 22 43 45 36 16 05", "36 30 04 44", "40 00 02 32 43 45 36 06",
          "30 20 02 05 16 36 45 44 33 03", "00 40 16",
          "13 02 01 10 30 41 42 33 13 04 05 16 36 45 44 33", "16 26 44 41 30 10 01 02 13 43"]


def sky():
    for (top, upper), (bottom, lower) in zip(SKY, SKY[1:]):
        for line in range(top, bottom):
            yield art.mix(upper, lower, (line - top) / (bottom - top))


def clouds(chance):
    picture = Picture(WIDTH, HEIGHT)
    for _ in range(70):
        picture.put(8 * chance.randrange(64) + chance.choice((1, 5)),
                    8 * chance.randrange(11) + chance.choice((2, 6)), chance.choice((1, 3, 3)))
    puffs = [(16, 15, 15, 4), (32, 12, 14, 8), (48, 14, 14, 6), (62, 16, 16, 3)]

    def cloud(x, y):
        inside = any(math.hypot((x - cx) / rx, (y - cy) / ry) < 1 for cx, cy, rx, ry in puffs)
        return inside and y < 19 and (2 if y + (x + y) % 2 > 15 else 1)

    for left, top in [(16, 72), (152, 88), (272, 56), (392, 80)]:
        picture.paste(Picture(80, 24, cloud), left, top)
    return picture


def mountains():
    peaks = [(30, 118), (104, 136), (176, 110), (260, 140), (330, 122), (420, 132), (470, 144)]

    def shade(x, y):
        # The nearest mountain is the lowest one that reaches the point.
        for peak_x, peak_y in sorted(peaks, key=lambda peak: -peak[1]):
            across, down = (x - peak_x + WIDTH // 2) % WIDTH - WIDTH // 2, y - peak_y
            if y + (x + y) % 2 * 4 >= 176:
                return 6 if y + (x + y) % 2 * 4 >= 188 else 5
            if abs(across) * 3 <= down * 4:
                lit = across > abs(down % 16 - 8) - 6
                snow = y < 130 + abs(x % 12 - 6)
                return (3 if lit else 4) if snow else (2 if lit else 1)
        return 0

    return Picture(WIDTH, HEIGHT, shade)


def hills(chance):
    def ridge(x):
        turn = 2 * math.pi * x / WIDTH
        return round(194 + 7 * math.sin(2 * turn) + 4 * math.sin(5 * turn + 1))

    def ground(x, y):
        depth = y - ridge(x)
        return depth >= 0 and (4 if depth < 2 else 3 if y + (x + y) % 2 * 4 < 212 else 2)

    def pine(height):
        def shade(x, y):
            return abs(x - 8) <= min(y // 4 + y % 5 // 2, 7) and (2 if x > 8 else 1)
        return Picture(17, height, shade)

    def cottage(x, y):
        if y < 8:
            return abs(x - 11.5) < 4 + y and 1
        return 2 <= x < 22 and (5 if 10 <= y < 14 and x % 8 in (5, 6, 7) else 2)

    picture = Picture(WIDTH, HEIGHT, ground)
    for x in (10, 28, 41, 120, 137, 230, 246, 262, 275, 380, 440, 457):
        height = chance.randrange(18, 32)
        picture.paste(pine(height), x - 8, ridge(x) + 5 - height)
    for x in (76, 330):
        picture.paste(Picture(24, 20, cottage), x - 12, ridge(x) - 15)
    return picture


def outlined(picture):
    def shade(x, y):
        around = [index for row in picture.rows[max(y - 1, 0):y + 2]
                  for index in row[max(x - 1, 0):x + 2]]
        return picture.rows[y][x] or (OUTLINE if any(around) else 0)
    return Picture(picture.width, picture.height, shade)


def glyph(strokes, size, scale, pen, ink):
    dots = []
    for stroke in strokes.split(","):
        points = [complex(int(x) - 2, int(y) - 3) * scale for x, y in stroke.split()]
        dots += [a + (b - a) * i / 24 for a, b in zip(points, points[1:]) for i in range(25)]
    centre = complex(size - 1, size - 1) / 2
    return outlined(Picture(size, size, lambda x, y: any(
        abs(complex(x, y) - centre - dot) < pen for dot in dots) and ink(y)))


def balloon(x, y):
    across = x - 15.5
    radius = math.sqrt(max(0, 121 - (y - 11.5) ** 2)) if y < 18 else 9 - (y - 18) * 1.2
    if y < 23 and abs(across) < radius:
        stripe = int(math.asin(across / radius) * 1.6 + 2.5) % 2
        return (RED, CREAM)[stripe] + (across < -0.55 * radius)
    if 23 <= y < 26 and abs(across) < 3:
        return WICKER if abs(across) > 2 else abs(across) < 1 and GOLD
    return 26 <= y < 31 and abs(across) < 4 and WICKER


def star(reach):
    def shade(x, y):
        distance = abs(x - 7) ** 0.6 + abs(y - 7) ** 0.6
        return distance < reach and (WHITE if distance < reach - 1.2 else GOLD)
    return Picture(16, 16, shade)


def sprite_sheet():
    """The positions are the tile numbers in demo.s."""
    sheet = Picture(128, 128)
    large = [glyph(strokes, 32, 3.6, 2.4, lambda y: CREAM if y < 12 else GOLD if y < 21 else ORANGE)
             for strokes in TITLE.values()] + [outlined(Picture(32, 32, balloon))]
    for number, picture in enumerate(large):
        sheet.paste(picture, number % 4 * 32, number // 4 * 32)
    small = [glyph(strokes, 16, 1.5, 1.0, lambda y: WHITE) for strokes in DIGITS]
    for number, picture in enumerate(small + [star(reach) for reach in (2.6, 3.0, 3.3, 3.0)]):
        sheet.paste(picture, number % 8 * 16, 64 + number // 8 * 16)
    return sheet


# Eight bars of eight ticks; a dot lets the note ring on.
MELODY = """E5 .  G5 .  C6 .  B5 G5   A5 .  .  E5 C5 .  E5 .    F5 .  A5 .  C6 .  A5 F5
            G5 .  .  D5 B4 .  D5 .    E5 .  G5 .  C6 .  D6 E6   C6 .  .  A5 E5 .  A5 .
            F5 A5 C6 .  B5 .  G5 D5   C5 .  .  .  .  .  .  .""".split()
CHORDS = ["C3 G3 E4", "A2 E3 C4", "F2 C3 A3", "G2 D3 B3", "C3 G3 E4", "A2 E3 C4", "F2 D3 A3",
          "C3 G3 E4"]
PERIOD = 32  # samples in each instrument's waveform
FLUTE, HARP, BASS = range(3)
MELODY_VOICES, HARP_VOICES, BASS_VOICE, CHIME_VOICE = (0, 1), (2, 3, 4), 5, 7


def note(voice, name, octaves_up=0):
    hertz = music.frequency(name) * 2 ** octaves_up
    return music.key_on(voice, hertz * PERIOD / 32000)


def tune():
    setup = music.output_setup(delay=12, volume=36, feedback=48)
    for voice in MELODY_VOICES:
        setup += music.voice_setup(voice, FLUTE, (38, 38), (0xAB, 0xB3))
    for voice, volumes in zip(HARP_VOICES, [(24, 10), (10, 24), (17, 17)]):
        setup += music.voice_setup(voice, HARP, volumes, (0xBE, 0x73))
    setup += music.voice_setup(BASS_VOICE, BASS, (40, 40), (0x8C, 0xAF))
    setup += music.voice_setup(CHIME_VOICE, HARP, (36, 36), (0xCF, 0x55))

    song, played = [], 0
    for tick, name in enumerate(MELODY):
        chord = CHORDS[tick // 8].split()
        string = (0, 1, 2, 1)[tick % 4]
        writes = note(HARP_VOICES[string], chord[string], octaves_up=1)
        if tick % 4 == 0:
            writes += note(BASS_VOICE, chord[0])
        if name != ".":  # two voices take turns, so that a note fades under the next
            writes += note(MELODY_VOICES[played % 2], name)
            played += 1
        song.append(writes)
    instruments = [[1, 0.25, 0.12], [1, 0.5, 0.3, 0.15, 0.1], [1, 0.4, 0.1]]
    return music.sound_data([music.waveform(PERIOD, harmonics) for harmonics in instruments],
                            setup, song, effect=note(CHIME_VOICE, "G6"))


def main(folder):
    chance = random.Random(SEED)
    hill_tiles, hill_map = art.background(hills(chance), bits=4, palette=1)
    mountain_tiles, mountain_map = art.background(mountains(), bits=4, palette=2)
    cloud_tiles, cloud_map = art.background(clouds(chance), bits=2)
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "vram.bin").write_bytes(art.video_memory({
        0x0000: hill_tiles, 0x2000: mountain_tiles, 0x4000: cloud_tiles, 0x4800: cloud_map,
        0x5000: hill_map, 0x5800: mountain_map, 0x6000: art.planar(sprite_sheet().tiles(), 4)}))
    (folder / "palette.bin").write_bytes(art.palette(PALETTE))
    (folder / "hdma.bin").write_bytes(art.backdrop_gradient(sky()))
    (folder / "sound.bin").write_bytes(tune())


if __name__ == "__main__":
    main(pathlib.Path(sys.argv[1]))
