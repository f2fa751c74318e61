#!/usr/bin/python3 -B
"""Writes the cartridge of the gba-garbage scene: random bytes, but for a branch past the header.

Its code soon goes astray, as the code of a damaged cartridge does, and ends up sliding through the
memory past the regions, where every read is 0. The bytes are the same on every machine.
"""

import random
import sys

SIZE = 0x40000
BRANCH_PAST_HEADER = bytes([0x2E, 0x00, 0x00, 0xEA])  # b 0x080000C0

generator = random.Random(0)
image = bytearray(generator.getrandbits(8) for _ in range(SIZE))
image[:4] = BRANCH_PAST_HEADER
with open(sys.argv[1], "wb") as cartridge:
    cartridge.write(image)
