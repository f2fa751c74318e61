"""Writes sound inputs from which the fuzzers start: `make_seeds.py FOLDER`."""

import io
import json
import pathlib
import random
import struct
import sys
import zipfile
import zlib

from PIL import Image

from game_database import database, game


def picture(mode, kind):
    file = io.BytesIO()
    Image.radial_gradient("L").resize((9, 7)).convert(mode).save(file, kind)
    return file.getvalue()


def archive(name, contents, method):
    file = io.BytesIO()
    with zipfile.ZipFile(file, "w", method) as members:
        members.writestr(name, contents)
        members.writestr("folder/", b"")
    return file.getvalue()


def with_checksums(patch, target):
    patch += struct.pack("<II", zlib.crc32(b"c" * 256), zlib.crc32(target))
    return patch + struct.pack("<I", zlib.crc32(patch))


def snes_cartridge(size, map_mode, chip_type, title, code):
    header = bytes(16) + title.ljust(21) + bytes([map_mode, chip_type, 8, 3, 1, 0, 0, 255, 255, 0, 0])
    return bytes([size]) + header + b"\x00\x80" * 16 + code


def register_writes(chance):
    """65816 code that stores random bytes to the registers of the console and its chips."""
    ranges = [(0x2100, 0x84), (0x2200, 0x60), (0x3000, 0x40), (0x4200, 0x0E), (0x4300, 0x20),
              (0x4800, 0x43), (0x6000, 1), (0x7F40, 0x60)]
    return b"".join(struct.pack("<BBBH", 0xA9, chance.randrange(256), 0x8D, start + chance.randrange(size))
                    for start, size in chance.choices(ranges, k=200))


SNES_BOARDS = [(0x20, 0x02, b"PLAIN"), (0x21, 0x02, b"PLAIN"), (0x20, 0x03, b"DSP"),
               (0x20, 0x15, b"DIRT RACER"), (0x23, 0x35, b"SA1"), (0x32, 0x43, b"SDD1"),
               (0x3A, 0xF9, b"SPC7110"), (0x35, 0x55, b"SRTC"), (0x20, 0xF3, b"MEGAMAN X2"),
               (0x30, 0xF6, b"SETA"), (0x30, 0x25, b"OBC1")]


def seeds():
    chance = random.Random(1)
    zips = (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED)
    gba_code = b"\x2E\x00\x00\xEA" + chance.randbytes(1020)
    # Edits of a state: a mark somewhere in every KiB, the last included.
    edits = [b"".join(struct.pack("<I", start + chance.randrange(1024))[:3] + b"\x03" + chance.randbytes(4)
                      for start in range(first, first + 0x8000, 1024))
             for first in range(0, 0x84000, 0x8000)]
    achievement = {"ID": 1, "Flags": 3, "Title": "t", "Points": 5,
                   "MemAddr": "0xH10=1_0x12>d0x12.3._R:0xM20=1S0xX30!=1SP:0xL31<=1"}
    document = json.dumps({"Token": "t", "Data": {"Achievements": [achievement]},
                           "UserUnlocks": [1, -2.5e3, True, None]})
    return {
        "achievements": [document],
        "configuration": [
            '#include "other.cfg"\nvideo_scale = 2.5\naudio_volume = "-3"\nvideo_driver = null\n'
            'input_player1_a = x\ninput_player1_b_btn = h0up\ninput_player1_l_axis = +2\n'
            'savefile_directory = "~/saves"\ninput_max_users = 4\nvideo_message_color = ff00ff\n',
            'cheats = 2\ncheat0_code = "7E0010:FF"\ncheat0_enable = true\ninput_player1_a = 3\n'],
        "database": [database([game("a", b"a", size=3, developer="x|y", md5=bytes(16), users=2)])],
        "disc": ['FILE "input.bin" BINARY\n TRACK 01 MODE2/2352\n  INDEX 01 00:00:00\nULUS-10041'],
        "gba_cartridge": [gba_code, *(archive("a.gba", gba_code, method) for method in zips)],
        "gba_state": edits,
        "http": ["HTTP/1.1 200 OK\r\n" + rest for rest in (
            "\r\nbody", "Content-Length: 4\r\n\r\nbody",
            "Transfer-Encoding: chunked\r\n\r\n4\r\nbody\r\n0\r\n\r\n")],
        "json": [document],
        "netplay": [b"".join(struct.pack(">4I", frame, frame, 0, 0) for frame in range(16)) * 4],
        "overlay": ['overlays = 1\noverlay0_overlay = pad.tga\noverlay0_name = a\n'
                    'overlay0_rect = "0,0,1,1"\noverlay0_descs = 2\n'
                    'overlay0_desc0 = "a|overlay_next, 3, 2, radial, 3, 3"\n'
                    'overlay0_desc0_next_target = a\noverlay0_desc0_overlay = pad.tga\n'
                    'overlay0_desc1 = "analog_left, 8, 2, radial, 6, 6"\n'],
        "patch": [b"PATCH\0\0\1\0\2ab\0\0\x09\0\0\0\4zEOF\0\0\x20",
                  with_checksums(b"BPS1\x00\x81\x84\x80\x80\x81x\x82\x82\x83\x80", b"cxcc"),
                  with_checksums(b"UPS1\x00\x81\x00\x81\x80\x01\x00", b"b" + b"c" * 255)],
        "playlist": ["a.zip#b.sfc\nlabel\nDETECT\nDETECT\n0|crc\nlist.lpl\n" * 2],
        "png": [picture(mode, "png") for mode in ("1", "L", "LA", "P", "RGB", "RGBA")],
        "preset": ['shaders = 2\nshader0 = input.glsl\nshader1 = input.glsl\nscale_type0 = source\n'
                   'scale0 = 2\nwrap_mode0 = repeat\ntextures = "t"\nt = t.png\nimports = v\n'
                   'v_semantic = capture\nv_wram = 10\nparameters = p\np = 1\n'
                   '#pragma parameter p "P" 0.5 0 1 0.1\n'],
        "query": ["{name: glob('*[0-9]?'), size: or(between(1, 9), b'0A', nil, is_true())}"],
        "snes_cartridge": [snes_cartridge(size, *board, register_writes(chance))
                           for board in SNES_BOARDS for size in (3, 5)],
        "snes_state": [bytes(board[:2]) + edit for board in SNES_BOARDS[:8] for edit in edits],
        "tga": [picture(mode, "tga") for mode in ("RGB", "RGBA")],
        "zip": [archive("a.sfc", b"abc" * 50, method) for method in zips],
    }


if __name__ == "__main__":
    for target, inputs in seeds().items():
        folder = pathlib.Path(sys.argv[1], target)
        folder.mkdir(parents=True, exist_ok=True)
        for number, seed in enumerate(inputs):
            (folder / str(number)).write_bytes(seed.encode() if isinstance(seed, str) else seed)
