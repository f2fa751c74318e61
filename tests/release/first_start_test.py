"""What a player meets first with the real programs: games in archives, the BIOS and patches, and
what each program says when it cannot use them."""

import os
import pathlib
import random
import re
import subprocess
import time
import unittest
import zipfile
import zlib

import frontend
import harness

BIG = 512 << 20  # far beyond any cartridge, and a thousandth of that once deflated
RESIDENT_BOUND = BIG // 2


class FirstStart(frontend.TestCase):
    def setUp(self):
        super().setUp()
        self.configure(system_directory=harness.BUILD_DIR / "system")

    def start(self, *arguments, status=0):
        """Runs the program for two frames and returns what it printed and its peak resident
        memory in bytes."""
        log = self.home / "log"
        with log.open("w") as output:
            process = subprocess.Popen(
                harness.command(self.program, "-v", "--max-frames=2", *arguments), env=self.env,
                cwd=self.home, stdin=subprocess.DEVNULL, stdout=output, stderr=output)
        deadline = time.monotonic() + harness.RUN_SECONDS
        try:
            # Only wait4 tells the peak memory of this one child.
            while not (ended := os.wait4(process.pid, os.WNOHANG))[0]:
                if time.monotonic() > deadline:
                    self.fail(f"still running after {harness.RUN_SECONDS} s:\n{log.read_text()}")
                time.sleep(0.01)
            _, code, usage = ended
            process.returncode = os.waitstatus_to_exitcode(code)
        finally:
            if process.returncode is None:
                process.kill()
                process.wait()
        printed = log.read_text(errors="replace")
        self.assertEqual(process.returncode, status, printed)
        return printed, usage.ru_maxrss * 1024

    def pack(self, archive, members):
        """Makes a zip or 7z archive of {name: bytes}, in that order."""
        folder = self.home / "members"
        folder.mkdir(exist_ok=True)
        for name, content in members.items():
            (folder / name).write_bytes(content)
        path = self.home / archive
        path.unlink(missing_ok=True)
        tool = ["7z", "a", "-mx1"] if archive.endswith(".7z") else ["zip", "-q"]
        subprocess.run([*tool, path, *members], cwd=folder, check=True,
                       stdout=subprocess.DEVNULL)
        for name in members:
            (folder / name).unlink()
        return path


class Archives(FirstStart):
    def big_archives(self, member):
        """A zip and a 7z archive whose only member is BIG bytes of zeros."""
        with zipfile.ZipFile(self.home / "big.zip", "w", zipfile.ZIP_DEFLATED) as archive:
            with archive.open(member, "w") as stream:
                for _ in range(BIG >> 20):
                    stream.write(bytes(1 << 20))
        seven = self.home / "big.7z"
        subprocess.run(f"head -c {BIG} /dev/zero | 7z a -mx1 -si{member} {seven}", shell=True,
                       check=True, stdout=subprocess.DEVNULL)
        return self.home / "big.zip", seven

    def test_a_bare_archive_plays_its_first_game(self):
        for self.program, game, status in (("vispar", "demo.sfc", 0),
                                           ("sorvik", "gba-demo.gba", 0 if harness.EMULATOR else 1)):
            image = (harness.BUILD_DIR / "cartridges" / game).read_bytes()
            for archive in ("game.7z", "game.zip"):
                with self.subTest(self.program, archive=archive):
                    path = self.pack(archive, {"readme.txt": b"not a game", game: image})
                    printed, _ = self.start(path, status=status)
                    copy = re.search(r"Extracting file : (.*)", printed)
                    self.assertTrue(copy, printed)
                    self.assertEqual(pathlib.Path(copy[1]).name, game)
                    self.assertEqual(pathlib.Path(copy[1]).parent.parent,
                                     self.home / ".kestavane-unpacked")
                    self.assertNotIn("too small", printed)
                    self.assertFalse((self.home / game).exists())

    def test_a_member_larger_than_any_game_is_never_unpacked(self):
        for self.program, member, largest in (("vispar", "big.sfc", (8 << 20) + 512),
                                              ("sorvik", "big.gba", 32 << 20)):
            for archive in self.big_archives(member):
                for path in (archive, f"{archive}#{member}"):
                    with self.subTest(self.program, path=path):
                        printed, resident = self.start(path, status=1)
                        self.assertIn(f"Failed to extract content from zipped file: {archive}.\n",
                                      printed)
                        self.assertIn(f"{member} is {BIG} bytes, more than the largest game "
                                      f"({largest} bytes).", printed)
                        self.assertLess(resident, RESIDENT_BOUND)
                        self.assertFalse((self.home / member).exists())

    @unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
    def test_sorviks_own_zip_reader_refuses_a_member_larger_than_any_game(self):
        self.program = "sorvik"
        with zipfile.ZipFile(self.home / "big.gbz", "w", zipfile.ZIP_DEFLATED) as archive:
            with archive.open("big.gba", "w") as stream:
                stream.write(b"\0\0\0\xea")
                for _ in range(BIG >> 20):
                    stream.write(bytes(1 << 20))
        printed, resident = self.start(self.home / "big.gbz", status=1)
        self.assertIn("Failed to extract content from zipped file: its image is", printed)
        self.assertLess(resident, RESIDENT_BOUND)
        self.assertFalse((self.home / "ZIPTMP.GBA").exists())


@unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
class Bios(FirstStart):
    program = "sorvik"

    def test_a_missing_or_false_bios_is_named(self):
        game = self.cartridge("gba-demo.gba")
        system = self.home / "system"
        system.mkdir()
        self.configure(system_directory=system)
        bios = system / "gba_bios.bin"
        for size in (None, 0, 0x2000, 0x4001, "folder", "pipe"):
            with self.subTest(size=size):
                why = f"Needed: gba_bios.bin, the 16 KiB BIOS image, looked for in {system}."
                if size == "folder":
                    bios.unlink()
                    bios.mkdir()
                    why = f"{bios} is a folder, not a BIOS image."
                elif size == "pipe":
                    bios.rmdir()
                    os.mkfifo(bios)
                    why = f"{bios} is not an ordinary file, so it is not read as a BIOS image."
                elif size is not None:
                    bios.write_bytes(bytes(size))
                    why = (f"{bios} is {size} bytes, not the 16 KiB (16384 bytes) "
                           "of a BIOS image.")
                printed = self.run_frontend(game, status=1, system_directory=system)
                self.assertEqual(printed, f"Could not load BIOS image file.\n{why}\n"
                                          "Failed to load content.\n")

    def test_a_bios_that_runs_astray_runs_on_as_the_console_would(self):
        # Code runs from every address, so garbage jumps wherever it likes and the frames go on.
        game = self.cartridge("gba-demo.gba")
        bios = self.write("system/gba_bios.bin", random.Random(7).randbytes(0x4000))
        self.configure(system_directory=bios.parent)
        printed, _ = self.start(game)
        self.assertNotIn("fault", printed)

    def test_a_cartridge_shorter_than_its_header_is_refused(self):
        game = self.write("short.gba", b"\0\0\0\xea" + bytes(100))
        printed, _ = self.start(game, status=1)
        self.assertIn("shorter than a cartridge's 192-byte header", printed)


class Patches(FirstStart):
    def test_a_patch_that_cannot_apply_says_so(self):
        self.program = "vispar"
        game = self.cartridge("demo.sfc")
        rule = ("vispar applies only the IPS patch beside the game that has its name, "
                f"{self.home / 'demo.ips'}.")
        self.write("demo.ips", b"PATCH\x00\x80\x00\x00\x01xEOF")
        unpatched = f"CRC32: {zlib.crc32(game.read_bytes()):08X}"
        printed = self.start(game)[0]
        self.assertNotIn("The patch", printed)  # the core applies it itself
        self.assertNotIn(unpatched, printed)
        self.assertIn(unpatched, self.start("--no-patch", game)[0])
        self.assertNotIn("The patch", self.start("--ips", self.home / "demo.ips", game)[0])
        (self.home / "demo.ips").unlink()
        os.mkfifo(self.home / "demo.ips")  # never read, so it cannot hang the start
        self.assertIn(unpatched, self.start(game)[0])
        (self.home / "demo.ips").unlink()

        self.write("demo.ips", b"PATCH\x00\x80\x00\x00\x01x")
        printed, _ = self.start(game)
        self.assertNotIn("The patch", printed)
        self.assertIn("The IPS patch ends before its end marker, and is not applied.", printed)

        self.write("demo.bps", b"BPS1")
        self.assertIn(f"The patch {self.home}/demo.bps is not applied: {rule}",
                      self.run_frontend(game, frames=2))
        self.assertEqual(self.run_frontend("--ups", "own.ups", game, frames=2, status=1),
                         f"The patch own.ups cannot be applied: {rule}\n")
        self.assertNotIn("The patch", self.start("--no-patch", game)[0])

    def test_sorvik_applies_none(self):
        self.program = "sorvik"
        game = self.cartridge("gba-demo.gba")
        self.write("gba-demo.ips", b"PATCH\x00\x80\x00\x00\x01xEOF")
        printed = self.run_frontend(game, frames=2, status=0 if harness.EMULATOR else 1,
                                    system_directory=harness.BUILD_DIR / "system")
        self.assertIn(f"The patch {self.home}/gba-demo.ips is not applied: sorvik applies no "
                      "patch.\n", printed)
        self.assertEqual(self.run_frontend("--ips", "gba-demo.ips", game, status=1),
                         "The patch gba-demo.ips cannot be applied: sorvik applies no patch.\n")


class WrongFiles(FirstStart):
    def test_a_file_that_is_no_game_is_named_with_what_is_wrong(self):
        self.write("empty.sfc", b"")
        self.write("empty.gba", b"")
        (self.home / "games").mkdir()
        os.mkfifo(self.home / "pipe.sfc")
        self.cartridge("demo.sfc")
        self.cartridge("gba-demo.gba")
        for self.program, game, told in (
                ("vispar", "games", "games is a folder, not a game."),
                ("sorvik", "games", "games is a folder, not a game."),
                ("vispar", "empty.sfc", "empty.sfc is empty."),
                ("vispar", "pipe.sfc",
                 "pipe.sfc is not an ordinary file, so it is not read as a game."),
                ("sorvik", "empty.gba", "empty.gba is empty."),
                ("sorvik", "demo.sfc", "demo.sfc is a Super Nintendo game, which vispar plays."),
                ("vispar", "gba-demo.gba",
                 "gba-demo.gba is a Game Boy Advance game, which sorvik plays.")):
            with self.subTest(self.program, game=game):
                self.assertEqual(self.run_frontend(game, status=1), told + "\n")

    def test_what_vispar_cannot_play_is_named(self):
        self.program = "vispar"
        self.write("tiny.sfc", bytes(100))
        self.assertEqual(self.run_frontend("tiny.sfc", status=1),
                         "The ROM file tiny.sfc is too small to be a cartridge: 100 bytes.\n"
                         "Failed to load content.\n")
        for archive in ("gba.zip", "gba.7z"):
            with self.subTest(archive=archive):
                path = self.pack(archive, {"gba-demo.gba": b"\0\0\0\xea" + bytes(200)})
                self.assertEqual(self.run_frontend(path, status=1),
                                 f"{path} holds gba-demo.gba, a Game Boy Advance game, which "
                                 "sorvik plays.\n")

    def test_vispar_writes_what_it_says_to_the_log_alone(self):
        self.program = "vispar"
        game = self.cartridge("demo.sfc")
        run = subprocess.run(harness.command("vispar", "-v", "--max-frames=2", game), env=self.env,
                             cwd=self.home, stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=harness.RUN_SECONDS, check=True)
        self.assertEqual(run.stdout, "")
        self.assertIn(f"No ROM file header found in {game}.\n", run.stderr)
        self.assertIn('"VISPAR DEMO" [checksum ok]', run.stderr)


if __name__ == "__main__":
    unittest.main()
