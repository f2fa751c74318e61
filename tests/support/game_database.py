"""Game databases, written without the code under test."""

import struct
import zlib

import msgpack


def database(records):
    body = b"".join(map(msgpack.packb, [*records, None]))
    return (b"KESTADB\0" + struct.pack(">Q", 16 + len(body)) + body
            + msgpack.packb({"count": len(records)}))


def game(name, contents, **fields):
    """The record by which a scan knows a file with these contents."""
    return {"name": name, "crc": struct.pack(">I", zlib.crc32(contents)), **fields}
