"""The scan, from cartridges, archives and discs to the bytes of the collections."""

import random
import subprocess
import unittest
import zipfile
import zlib

import probe
from game_database import database, game

SECTOR = 2048
SYNC_AND_HEADER = b"\0" + b"\xff" * 10 + b"\0\0\2\0\2" + bytes(8)


def raw_sectors(image, size=2352):
    return b"".join((SYNC_AND_HEADER + image[start:start + SECTOR]).ljust(size, b"\0")
                    for start in range(0, len(image), SECTOR))


def entry(path, label, crc, collection):
    return f"{path}\n{label}\nDETECT\nDETECT\n{crc:08X}|crc\n{collection}\n"


class Scan(probe.TestCase):
    PROGRAM = "tests/library/library-probe"

    def disc(self, boot_text):
        self.write("disc/SYSTEM.CNF", boot_text)
        self.write("disc/DATA.BIN", "comes first in the directory")
        return subprocess.run(["genisoimage", "-quiet", "-no-pad", "disc"], cwd=self.home,
                              stdout=subprocess.PIPE, check=True).stdout

    def collections(self):
        """Each collection's entries, sorted, since the system decides the order of the scan."""
        result = {}
        for path in self.home.glob("playlists/*"):
            lines = path.read_text().splitlines(keepends=True)
            result[path.name] = sorted("".join(lines[i:i + 6]) for i in range(0, len(lines), 6))
        return result

    def test_files_each_kind_of_content_once(self):
        large = random.Random(1).randbytes(2 * 1024 * 1024)
        self.write("roms/Large #1.gba", large)
        self.write("roms/unknown.gba", "in no database")
        self.write("roms/empty.gba", "")
        self.write("roms/broken.zip", "no archive")
        self.write("roms/deeper/large.gba", large)
        for name in ("a.zip", "B.ZIP"):
            with zipfile.ZipFile(self.home / "roms" / name, "w") as file:
                file.writestr("dir/", "")
                file.writestr("dir/game.sfc", name)
                file.writestr("large.gba", large)
        self.write("roms/track 1.bin", raw_sectors(self.disc("BOOT = cdrom:\\SLUS_012.34;1\r\n")))
        self.write("roms/disc.cue", 'FILE "track 1.bin" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00')
        self.write("roms/umd.iso", bytes(0x8008) + b"PSP GAME" + bytes(999) + b"ULUS-10041|more")
        self.write("roms/blank.iso", bytes(40000))

        self.write("rdb/Carts v1.1.rdb", database([
            game("Empty", b""), game("Large", large), game("Twin", large), game("A", b"a.zip"),
            game("B", b"B.ZIP")]))
        self.write("rdb/Discs.rdb", database([
            {"name": "No serial", "serial": bytes(10)}, {"name": "Disc", "serial": b"SLUS-01234"},
            game("UMD", b"umd", serial=b"ULUS-10041")]))
        self.write("rdb/Unused.rdb", database([game("Other", b"other")]))
        self.write("rdb/Broken.rdb", "no database")
        (self.home / "playlists").mkdir()

        carts, discs = "Carts v1.1.lpl", "Discs.lpl"
        for _ in range(2):
            self.assertEqual(self.probe_paths("scan", ["roms"]), ["done"])
            self.assertEqual(self.collections(), {
                carts: [entry("roms/B.ZIP#dir/game.sfc", "B", zlib.crc32(b"B.ZIP"), carts),
                        entry("roms/Large #1.gba", "Large", zlib.crc32(large), carts),
                        entry("roms/a.zip#dir/game.sfc", "A", zlib.crc32(b"a.zip"), carts)],
                discs: [entry("roms/disc.cue", "Disc", 0, discs),
                        entry("roms/umd.iso", "UMD", zlib.crc32(b"umd"), discs)]})

    def test_a_game_that_two_databases_know_is_filed_once(self):
        self.write("roms/a.gba", "a")
        for name in ("One", "Two"):
            self.write(f"rdb/{name}.rdb", database([game("A", b"a")]))
        (self.home / "playlists").mkdir()
        self.assertEqual(self.probe_paths("scan", ["roms", "roms"]), ["done"] * 2)
        self.assertIn(list(self.collections()), (["One.lpl"], ["Two.lpl"]))

    def test_reports_what_it_cannot_list_or_write(self):
        (self.home / "empty").mkdir()
        self.write("roms/a.gba", "a")
        self.write("rdb/Carts.rdb", database([game("A", b"a")]))
        self.assertEqual(self.probe_paths("scan", ["empty", "missing", "roms"]),
                         ["done", "Failed to list missing.", "Failed to write playlists/Carts.lpl."])

    def test_cue_sheets(self):
        audio = 'FILE a.wav WAVE\r\n  track 01 audio\r\n  INDEX 01 00:00:00\r\n'
        cases = {
            audio + 'FILE "b c.bin" BINARY\nTRACK 02 MODE2/2352\nFLAGS DCP\nINDEX 01 01:02:03\n':
                f"./b c.bin+{(62 * 75 + 3) * 2352}",
            audio: "-22",
            "TRACK 01 MODE1/2352 INDEX 01 00:00:00": "-22",
            "FILE a BINARY TRACK 01 MODE1/2352 INDEX 01 soon": "-22",
            "FILE a BINARY TRACK 01 MODE1/2352": "-22",
        }
        paths = [self.write(f"{index}.cue", text).name for index, text in enumerate(cases)]
        self.assertEqual(self.probe_paths("cue", paths), list(cases.values()))

    def test_boot_lines_in_every_sector_layout(self):
        cases = {"BOOT=cdrom:\\sces_123.45;1\r\nTCB=4": "SCES-12345",
                 "TCB = 4\nBOOT = cdrom:SCES_123.45": "SCES-12345",
                 "BOOT = cdrom:\\GAME\\SCES_123.45;1\nX = a\\b": "SCES-12345",
                 "BOOT = cdrom:\\MAIN.EXE;1\r\nSTACK = 801FFF00": "none"}
        for text, serial in cases.items():
            image = self.disc(text)
            layouts = [image, raw_sectors(image), raw_sectors(image, 2448)]
            self.assertEqual(self.probe("ps1", layouts), [serial] * 3, text)

    def test_a_damaged_disc_directory_is_harmless(self):
        image = self.disc("BOOT = cdrom:\\SLUS_012.34;1")
        end = image.index(b"SYSTEM.CNF;1") + 12
        start = end // SECTOR * SECTOR
        variants = [image[:cut] for cut in range(start, end, 7)]
        variants += [image[:at] + bytes([value]) + image[at + 1:]
                     for at in range(start, end) for value in (1, 0xFF)]
        self.assertEqual(set(self.probe("ps1", variants)), {"none", "SLUS-01234"})


if __name__ == "__main__":
    unittest.main()
