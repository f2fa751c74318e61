"""Builds what sound_driver.s plays: BRR samples and timed writes to the S-DSP's registers."""

import math
import struct

DATA_ADDRESS = 0x0400  # the sample directory, then the three stream addresses
MAX_SAMPLES = 8
WAIT, END = 0x80, 0xFF

VOL_LEFT, VOL_RIGHT, PITCH_LOW, PITCH_HIGH, SRCN, ADSR1, ADSR2 = range(7)
MVOL_LEFT, MVOL_RIGHT, EVOL_LEFT, EVOL_RIGHT, KON, KOFF, FLG = range(0x0C, 0x7C, 0x10)
EFB, EON, DIR, ESA, EDL, FIR = 0x0D, 0x4D, 0x5D, 0x6D, 0x7D, 0x0F

FILTERS = [(0, 0), (15 / 16, 0), (61 / 32, -15 / 16), (115 / 64, -13 / 16)]
LOW_PASS = [52, 40, 20, 8, 4, 2, 1, 1]
NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"]


def encode_block(samples, history, kind, shift):
    """The squared error, the header, the nibbles and the new history of one way to encode."""
    error, nibbles = 0, []
    for sample in samples:
        guess = history[0] * FILTERS[kind][0] + history[1] * FILTERS[kind][1]
        nibble = max(-8, min(7, round((sample - guess) / (1 << shift))))
        history = (guess + (nibble << shift), history[0])
        error += (sample - history[0]) ** 2
        nibbles.append(nibble & 15)
    return error, shift << 4 | kind << 2, nibbles, history


def brr_loop(samples):
    """Encodes a loop of whole blocks. The first is unfiltered, as it has two predecessors."""
    data, history = bytearray(), (0, 0)
    for start in range(0, len(samples), 16):
        _, header, nibbles, history = min(
            encode_block(samples[start:start + 16], history, kind, shift)
            for kind in range(4 if start else 1) for shift in range(1, 13))
        data.append(header | (3 if start + 16 == len(samples) else 0))
        data += bytes(high << 4 | low for high, low in zip(nibbles[::2], nibbles[1::2]))
    return bytes(data)


def waveform(period, harmonics, length=None):
    """Sums sines with the given strengths, and scales them to three quarters of the range."""
    wave = [sum(strength * math.sin(2 * math.pi * (number + 1) * i / period)
                for number, strength in enumerate(harmonics)) for i in range(length or period)]
    peak = max(map(abs, wave))
    return [24000 * value / peak for value in wave]


def frequency(name):
    """Of a note such as "F#4"."""
    return 440 * 2 ** ((NOTE_NAMES.index(name[:-1]) - 9) / 12 + int(name[-1]) - 4)


def voice_setup(voice, source, volumes, adsr):
    return [(16 * voice + register, value) for register, value in
            zip((SRCN, VOL_LEFT, VOL_RIGHT, ADSR1, ADSR2), (source, *volumes, *adsr))]


def key_on(voice, pitch):
    """`pitch` is in source samples for each output sample."""
    value = round(pitch * 0x1000)
    assert value < 0x4000
    return [(16 * voice + PITCH_LOW, value), (16 * voice + PITCH_HIGH, value >> 8),
            (KON, 1 << voice)]


def output_setup(delay, volume, feedback):
    """Full master volume and a softened echo on all voices, its buffer at the top of the RAM."""
    return [(DIR, DATA_ADDRESS >> 8), (KOFF, 0), (MVOL_LEFT, 127), (MVOL_RIGHT, 127),
            (ESA, 0x80), (EDL, delay), (EFB, feedback), (EVOL_LEFT, volume), (EVOL_RIGHT, volume),
            *((16 * tap + FIR, weight) for tap, weight in enumerate(LOW_PASS)),
            (EON, 0xFF), (FLG, 0)]


def stream(ticks):
    """From a list of writes for each tick."""
    pairs = (bytes(byte & 255 for write in writes for byte in write) for writes in ticks)
    return bytes([WAIT]).join(pairs) + bytes([END])


def sound_data(samples, setup, song, effect=()):
    """The driver runs `setup` once, repeats the ticks of `song`, and runs `effect` on request."""
    pieces = [*map(brr_loop, samples), stream([setup]), stream([*song, []]), stream([effect])]
    addresses = [DATA_ADDRESS + 4 * MAX_SAMPLES + 6]
    for piece in pieces[:-1]:
        addresses.append(addresses[-1] + len(piece))
    directory = b"".join(struct.pack("<2H", start, start) for start in addresses[:-3])
    return (directory.ljust(4 * MAX_SAMPLES, b"\0") + struct.pack("<3H", *addresses[-3:])
            + b"".join(pieces))
