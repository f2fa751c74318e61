"""The digests by which a game is looked up, against hashlib and Python's own web server."""

import hashlib
import http.server
import random
import threading
import unittest

import frontend

BANK = 16384
MIB = 1 << 20
SORVIK, VISPAR = "test-frontend", "test-frontend-vispar"


def md5(content, size=0, padding=b"\0"):
    return hashlib.md5(content.ljust(size, padding)).hexdigest()


def noise(size):
    return random.Random(size).randbytes(size)


def nes_header(banks, mapper=0, trainer=False):
    flags = (mapper & 15) << 4 | trainer << 2
    return b"NES\x1a" + bytes([banks, 0, flags, mapper & 0xF0]) + bytes(8)


class GameIdTest(frontend.TestCase):
    def digests(self, content, program=SORVIK, by_path=False, status=0):
        """What a service that knows no game is asked for, in order."""
        asked = []

        class Service(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                asked.append(self.path.removeprefix("/dorequest.php?r=gameid&m="))
                self.send_response(200)
                self.end_headers()
                self.wfile.write(b'{"GameID": 0}')

            def log_message(self, *_):
                pass

        self.program = program
        self.env.pop("TEST_CORE_BY_PATH", None)
        if by_path:
            self.env["TEST_CORE_BY_PATH"] = "1"
        with http.server.HTTPServer(("127.0.0.1", 0), Service) as server:
            threading.Thread(target=server.serve_forever, args=(0.01,), daemon=True).start()
            self.run_frontend(self.write("game.tst", content), razorov_enable=True, status=status,
                              razorov_server_url=f"http://127.0.0.1:{server.server_port}")
            server.shutdown()
        return asked

    def test_the_cores_extensions_choose_the_padded_rules(self):
        small, large = noise(5000), noise(6 * MIB + 512)
        self.assertEqual(self.digests(small), [md5(small, 6 * MIB), md5(small)])
        self.assertEqual(self.digests(b"", by_path=True, status=1), [])  # no game at all

        self.env["TEST_CORE_EXTENSIONS"] = "bin|smc|sfc"
        self.assertEqual(self.digests(large, by_path=True),
                         [md5(large, 8 * MIB), md5(large), md5(large)])
        self.env["TEST_CORE_EXTENSIONS"] = "SFC|sf"
        self.assertEqual(self.digests(small), [md5(small)])

    def test_of_an_nes_image_only_the_program_counts(self):
        self.env["TEST_CORE_EXTENSIONS"] = "nes"
        long, short = noise(5 * BANK), noise(3 * BANK)
        trained = nes_header(3, trainer=True)
        for name, content, program, by_path, expected in (
                ("in memory", trained + long, SORVIK, False, [md5(long[:4 * BANK])]),
                ("short in memory", nes_header(3) + short, SORVIK, False, []),
                ("no header", b"NES\x1a", SORVIK, True, []),
                ("trainer", trained + long, SORVIK, True, [md5(long[512:][:4 * BANK])]),
                ("mapper", nes_header(3, 228) + long, SORVIK, True,
                 [md5(long[:3 * BANK], 4 * BANK, b"\xff")]),
                ("no bank count", nes_header(0) + short, SORVIK, True,
                 [md5(short, 4 * MIB, b"\xff")]),
                ("unpadded", trained + short, VISPAR, True, [md5(short)]),
                ("no mappers", nes_header(3, 228) + long, VISPAR, True, [md5(long[:4 * BANK])])):
            with self.subTest(name):
                self.assertEqual(self.digests(content, program, by_path), expected + [md5(content)])


if __name__ == "__main__":
    unittest.main()
