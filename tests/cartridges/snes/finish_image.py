"""Writes the title and the checksum into the header of a linked LoROM image."""

import pathlib
import struct
import sys

TITLE, TITLE_LENGTH = 0x7FC0, 21
CHECKSUMS = 0x7FDC  # the complement, then the sum; together their bytes always add up the same

path = pathlib.Path(sys.argv[1])
image = bytearray(path.read_bytes())
image[TITLE:TITLE + TITLE_LENGTH] = sys.argv[2].encode().ljust(TITLE_LENGTH)[:TITLE_LENGTH]
struct.pack_into("<HH", image, CHECKSUMS, 0xFFFF, 0)
checksum = sum(image) & 0xFFFF
struct.pack_into("<HH", image, CHECKSUMS, checksum ^ 0xFFFF, checksum)
path.write_bytes(image)
