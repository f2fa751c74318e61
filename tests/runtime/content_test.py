"""Archives made by zip and 7z, and patches from writers of our own: what reaches the core."""

import itertools
import os
import pathlib
import random
import re
import struct
import subprocess
import unittest
import zipfile
import zlib

import frontend
import harness
import ports

GAME = bytes(random.Random(1).choices(b"abcdefgh", k=3000))


class ContentTest(frontend.TestCase):
    def assert_core_gets(self, expected, *arguments, **settings):
        """Returns the log."""
        log = self.run_frontend("-v", "-S", "last.state", "-M", "load-nosave", *arguments,
                                savestate_auto_save=True, **settings)
        machine = frontend.read_machine(self.home / "last.state.auto")
        self.assertEqual(machine.content_hash, frontend.content_hash(expected), log)
        return log


class Archives(ContentTest):
    MEMBERS = {"Super Game.tst": b"the first", "notes.txt": b"no game", "Game.tst": GAME,
               "deep/Hit #1 é.tst": b"in a folder"}

    def setUp(self):
        super().setUp()
        self.roms = self.home / "roms #2"
        self.roms.mkdir()
        for name, content in self.MEMBERS.items():
            self.write(f"members/{name}", content)

    def pack(self, name, *tool):
        subprocess.run([*tool, self.roms / name, *self.MEMBERS], cwd=self.home / "members",
                       env=self.env | {"LC_ALL": "C.UTF-8"}, check=True, stdout=subprocess.DEVNULL)
        return self.roms / name

    def listing(self):
        return {path: path.read_bytes() for path in self.roms.iterdir()}

    def in_both_modes(self):
        yield "in memory"
        self.env["TEST_CORE_BY_PATH"] = "1"
        yield "by path"

    def test_members_arrive_exactly_and_leave_nothing_behind(self):
        archives = (self.pack("deflated.zip", "zip"), self.pack("stored.ZIP", "zip", "-0"),
                    self.pack("solid.7z", "7z", "a", "-m0=LZMA2"))
        before = self.listing()
        for mode in self.in_both_modes():
            for archive, member in itertools.product(archives, list(self.MEMBERS)[2:]):
                with self.subTest(mode, archive=archive.name, member=member):
                    self.assert_core_gets(self.MEMBERS[member], f"{archive}#{member}")
                    self.assertEqual(self.listing(), before)
        self.assert_core_gets(b"the first", f"{archives[0]}#per Game.tst")
        self.assert_core_gets(b"the first", archives[0])
        self.assert_core_gets(GAME, archives[2])  # 7z sorts what it packs
        self.assertEqual(self.listing(), before)

    def test_an_archive_of_several_games_says_which_it_plays_and_how_to_reach_the_others(self):
        archive = self.pack("several.zip", "zip")
        printed = self.run_frontend(archive)
        self.assertEqual(printed, "several.zip holds 3 games, and Super Game.tst is played. Another "
                                  "is played when it is named, as several.zip#Game.tst, or chosen "
                                  "in Load Content, where several.zip opens as a folder.\n")
        self.assertEqual(self.run_frontend(f"{archive}#Game.tst"), "")
        self.write("one/Game.tst", GAME)
        subprocess.run(["zip", self.roms / "one.zip", "Game.tst"], cwd=self.home / "one",
                       check=True, stdout=subprocess.DEVNULL)
        self.assertEqual(self.run_frontend(self.roms / "one.zip"), "")

    def test_any_member_of_a_solid_7z_is_read(self):
        # As large and as plain as cartridges, so that the later member lies deep in the block.
        self.MEMBERS = {"a.tst": bytes(128 << 10), "b.tst": b"\1" * (128 << 10)}
        for name, content in self.MEMBERS.items():
            self.write(f"members/{name}", content)
        archive = self.pack("solid.7z", "7z", "a", "-m0=LZMA2", "-ms=on")
        for mode in self.in_both_modes():
            for member in self.MEMBERS:
                with self.subTest(mode, member=member):
                    self.assert_core_gets(self.MEMBERS[member], f"{archive}#{member}")

    def assert_copied_into(self, folder, log):
        copies = re.findall(r"Extracting file : (.*)", log)
        self.assertEqual(len(copies), 1, log)
        self.assertEqual(pathlib.Path(copies[0]).parent.parent, folder / ".kestavane-unpacked")

    def test_a_file_of_the_members_name_is_neither_replaced_nor_removed(self):
        self.env["TEST_CORE_BY_PATH"] = "1"
        archive = self.pack("pack.zip", "zip")
        # Empty, the member's first part, the member itself, and another game.
        for path, content in itertools.product((archive, f"{archive}#Super Game.tst"),
                                               (b"", b"the f", b"the first", b"my own 9b")):
            with self.subTest(path=path, content=content):
                (self.roms / "Super Game.tst").write_bytes(content)
                (self.roms / ".Super Game.tst.unpacked").write_bytes(b"")  # an earlier mark
                before = self.listing()
                self.assert_copied_into(self.roms, self.assert_core_gets(b"the first", path))
                self.assertEqual(self.listing(), before)

    def test_an_archived_game_names_all_its_files_after_the_archive_and_member(self):
        archive = self.pack("pack.zip", "zip")
        own = {"Super Game.tst": b"my own 9b", "Super Game.srm": b"my own save",
               "Super Game.state.auto": b"my own state", "pack.srm": b"pack's own save"}
        for name, content in own.items():
            (self.roms / name).write_bytes(content)
        for mode in self.in_both_modes():
            for path in (archive, f"{archive}#Super Game.tst"):
                with self.subTest(mode, path=path):
                    log = self.run_frontend("-v", path, savestate_auto_save=True)
                    for name, content in own.items():
                        self.assertEqual((self.roms / name).read_bytes(), content, log)
                    for suffix in (".srm", ".state.auto"):
                        file = self.roms / f"pack.zip#Super Game{suffix}"
                        self.assertTrue(file.exists(), log)
                        self.assertIn(str(file), log)
                        file.unlink()

    def test_a_save_of_the_members_name_is_taken_over_when_no_game_has_that_name(self):
        archive = self.pack("pack.zip", "zip")
        taken = self.roms / "pack.zip#Super Game.srm"
        # With a game of the member's name beside, and after a move that a kill cut short.
        for beside in (None, "Super Game.tst", "cut short"):
            with self.subTest(beside=beside):
                for file in self.roms.glob("*Super Game*"):
                    file.unlink()
                (self.roms / "Super Game.srm").write_bytes(b"kept by an earlier version")
                if beside == "cut short":
                    os.link(self.roms / "Super Game.srm", taken)
                elif beside:
                    (self.roms / beside).write_bytes(b"my own 9b")
                log = self.run_frontend("-v", "-M", "load-nosave", archive)
                if beside == "Super Game.tst":
                    self.assertFalse(taken.exists(), log)
                    self.assertEqual((self.roms / "Super Game.srm").read_bytes(),
                                     b"kept by an earlier version")
                else:
                    self.assertEqual(taken.read_bytes(), b"kept by an earlier version", log)
                    self.assertFalse((self.roms / "Super Game.srm").exists())

    def test_two_runs_of_one_archive_killed_at_once_leave_nothing_that_lasts(self):
        self.env["TEST_CORE_BY_PATH"] = "1"
        archive = self.pack("pack.zip", "zip")
        before = self.listing()
        self.configure()
        copies = self.roms / ".kestavane-unpacked"
        runs = [subprocess.Popen(harness.command(self.program, "--max-frames=0", archive),
                                 env=self.env, cwd=self.home, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                for _ in range(2)]
        try:
            ports.wait_until(lambda: copies.is_dir() and len(list(copies.glob("*/*"))) == 2,
                             "both copies", harness.RUN_SECONDS)
        finally:
            for run in runs:
                run.kill()
                run.wait()
        self.assertEqual(len(list(copies.iterdir())), 2)
        self.assert_core_gets(b"the first", archive)
        self.assertEqual(self.listing(), before)

    def test_extraction_prefers_the_cache_and_stays_inside_it(self):
        with zipfile.ZipFile(self.roms / "evil.zip", "w") as archive:
            archive.writestr("../../escaped.tst", GAME)
        cache = self.home / "cache"
        cache.mkdir()
        log = self.assert_core_gets(GAME, self.roms / "evil.zip", cache_directory=cache)
        self.assert_copied_into(cache, log)
        self.assertEqual(list(cache.iterdir()), [])

    def test_damaged_archives_and_missing_members_fail_the_start(self):
        self.MEMBERS = {"Game.tst": GAME}
        paths = []
        for name, *tool in (("deflated.zip", "zip"), ("stored.zip", "zip", "-0"),
                            ("packed.7z", "7z", "a"), ("copied.7z", "7z", "a", "-m0=Copy")):
            archive = self.pack(name, *tool)
            damaged = bytearray(archive.read_bytes())
            damaged[500] ^= 0x10
            archive.write_bytes(damaged)
            paths.append(f"{archive}#Game.tst")
        paths += [f"{archive}#Other.tst", self.roms / "stored.zip"]
        before = self.listing()
        for mode in self.in_both_modes():
            for path in paths:
                with self.subTest(mode, path=path):
                    self.assertIn(str(path), self.run_frontend(path, status=1))
                    self.assertEqual(self.listing(), before)


def number(value):
    """A variable-length number of BPS and UPS."""
    digits = bytearray()
    while value > 0x7F:
        digits.append(value & 0x7F)
        value = (value >> 7) - 1
    return bytes(digits) + bytes([0x80 | value])


def sealed(body, source, target):
    body += struct.pack("<II", zlib.crc32(source), zlib.crc32(target))
    return body + struct.pack("<I", zlib.crc32(body))


def ips(*records, end=b"EOF"):
    return b"PATCH" + b"".join(records) + end


def ips_bytes(offset, data):
    return offset.to_bytes(3, "big") + len(data).to_bytes(2, "big") + data


def ips_run(offset, count, value):
    return offset.to_bytes(3, "big") + b"\0\0" + count.to_bytes(2, "big") + value


SOURCE_READ, TARGET_READ, SOURCE_COPY, TARGET_COPY = range(4)


def action(kind, length, operand=b""):
    if isinstance(operand, int):
        operand = number(abs(operand) << 1 | (operand < 0))
    return number((length - 1) << 2 | kind) + operand


def bps(target, *actions, source=GAME):
    header = b"BPS1" + number(len(source)) + number(len(target)) + number(4) + b"meta"
    return sealed(header + b"".join(actions), source, target)


def ups(source, target):
    differences = [a ^ b for a, b in itertools.zip_longest(source, target, fillvalue=0)] + [0]
    body = b"UPS1" + number(len(source)) + number(len(target))
    at = 0
    while any(differences[at:]):
        start = next(i for i in range(at, len(differences)) if differences[i])
        end = differences.index(0, start) + 1
        body += number(start - at) + bytes(differences[start:end])
        at = end
    return sealed(body, source, target)


class Patches(ContentTest):
    LONGER = GAME[:700] + b"changed" + GAME[707:] + b"\0\0 and more"
    SAME_SIZE = GAME[:-1] + b"!"

    def patch(self, kind, patch, expected, content=GAME):
        self.write("game.tst", content)
        return self.assert_core_gets(expected, f"--{kind}", self.write("patch", patch), "game.tst")

    def test_each_format_gives_the_patched_game(self):
        mixed = GAME[:200] + b"xyxyxyx" + GAME[2000:2300] + GAME[10:20]
        for kind, patch, expected, *content in (
                ("ips", ips(ips_bytes(2, b"XY"), ips_run(3004, 3, b"z")),
                 GAME[:2] + b"XY" + GAME[4:] + b"\0\0\0\0zzz"),
                ("ips", ips(end=b"EOF\0\0\x09"), GAME[:9]),
                ("ips", ips(end=b"EOF" + (3002).to_bytes(3, "big")), GAME + b"\0\0"),
                ("bps", bps(mixed, action(SOURCE_READ, 200), action(TARGET_READ, 2, b"xy"),
                            action(TARGET_COPY, 5, 200), action(SOURCE_COPY, 300, 2000),
                            action(SOURCE_COPY, 10, -2290)), mixed),
                ("ups", ups(GAME, self.LONGER), self.LONGER),
                ("ups", ups(GAME, self.LONGER), GAME, self.LONGER),
                ("ups", ups(GAME, self.SAME_SIZE), GAME, self.SAME_SIZE)):
            with self.subTest(kind, patch=patch[:20]):
                log = self.patch(kind, patch, expected, *content)
                self.assertIn(f"CRC32: {zlib.crc32(expected):#x} .", log)

    def test_a_faulty_patch_leaves_the_game_as_it_is(self):
        ten = GAME[:10]
        good = bps(ten, action(SOURCE_READ, 10))
        for kind, patch, error in (
                ("ips", ips(ips_bytes(0, b"data"), end=b""), 4),
                ("ips", ips(ips_bytes(0, b"data"))[:-5], 4),
                ("ips", ips(ips_run(0, 0, b"z")), 4),
                ("ips", ips(ips_run(11999, 2, b"z")), 6),
                ("ips", ips(end=b"EOF\xff\xff\xff"), 6),
                ("bps", good[:18], 2),
                ("bps", b"XPS1" + good[4:], 3),
                ("bps", bps(ten, action(SOURCE_READ, 9)), 4),
                ("bps", bps(ten, action(SOURCE_READ, 11)), 4),
                ("bps", bps(GAME + b"x", action(SOURCE_READ, 3001)), 4),
                ("bps", bps(ten, action(TARGET_READ, 10, b"short")), 4),
                ("bps", bps(ten, action(SOURCE_COPY, 10, -1)), 4),
                ("bps", bps(ten, action(SOURCE_COPY, 10, 2**32)), 4),
                ("bps", bps(ten, action(SOURCE_READ, 5), action(TARGET_COPY, 5, 5)), 4),
                ("bps", bps(ten, number(2**70)), 4),
                ("bps", bps(ten, source=GAME + b"x"), 5),
                ("bps", bps(bytes(12001)), 6),
                ("bps", bps(ten, action(SOURCE_READ, 10), source=self.SAME_SIZE), 9),
                ("bps", bps(b"0123456789", action(SOURCE_READ, 10)), 10),
                ("bps", good[:-1] + bytes([good[-1] ^ 1]), 11),
                ("ups", ups(GAME, self.LONGER)[:-1], 4),
                ("ups", sealed(b"UPS1" + number(3000) * 2 + number(2**70) + b"\0", GAME, GAME), 4),
                ("ups", ups(GAME, bytes(12001)), 6),
                ("ups", ups(self.SAME_SIZE, self.LONGER), 7),
                ("ups", sealed(b"UPS1" + number(3000) * 2, GAME, self.SAME_SIZE), 8)):
            with self.subTest(kind, patch=patch[:24]):
                self.write("game.tst", GAME)
                beside = self.write(f"game.{kind}", patch)
                log = self.assert_core_gets(GAME, "game.tst")
                beside.unlink()
                self.assertIn(f"Failed to patch {kind.upper()}: Error #{error}\n", log)
                self.assertIn(f"The patch ./game.{kind} is not applied: it does not fit the game "
                              f"({kind.upper()} error #{error}).", log)
        # Named on the command line, a patch that does not apply stops the start.
        self.write("own.ips", ips(end=b""))
        printed = self.run_frontend("--ips", "own.ips", "game.tst", status=1)
        self.assertEqual(printed, "The patch own.ips cannot be applied: it does not fit the game "
                                  "(IPS error #4).\n")

    def test_the_first_patch_found_beside_the_game_ends_the_search(self):
        self.write("game.tst", GAME)
        self.write("game.ups", ups(GAME, self.LONGER))
        self.assert_core_gets(self.LONGER, "game.tst")
        self.assert_core_gets(GAME, "--no-patch", "game.tst")
        self.assertEqual(self.run_frontend("--ups", "game.ups", "--bps", "game.bps", "game.tst",
                                           status=1),
                         "Only one patch can be applied, and the command line names game.bps "
                         "and game.ups.\n")
        self.write("game.ips", "not a patch")
        self.assert_core_gets(GAME, "game.tst")
        self.assert_core_gets(self.LONGER, "--ups", "game.ups", "game.tst")


def mount_namespaces_work():
    result = subprocess.run(["unshare", "-m", "true"], capture_output=True)
    return result.returncode == 0


@unittest.skipUnless(mount_namespaces_work(), "a read-only folder is made by a mount of its own")
class ReadOnlyGameFolders(frontend.TestCase):
    """A game on a card that cannot be written starts, and its saves go where it says."""

    def run_from_card(self, game, *arguments, **settings):
        self.configure(**settings)
        card = game.parent
        read_only = ('mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" && '
                     'exec "$@"')
        return self.run_program("unshare", "-m", "sh", "-c", read_only, card, *harness.command(
            self.program, "--max-frames=30", *arguments, game))

    def run_program(self, program, *arguments, status=0):
        result = subprocess.run([program, *map(str, arguments)], env=self.env, cwd=self.home,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                errors="replace", timeout=harness.RUN_SECONDS)
        self.assertEqual(result.returncode, status, result.stdout)
        return result.stdout

    def check(self, game, save_name, core_takes_the_save_folder=False, **settings):
        """Without a save folder in the settings the saves go to the program's own; with one,
        there, and a core that is told it anyway has nothing to say."""
        own = self.home / ".config/kestavane/saves"
        chosen = self.home / "chosen saves"
        chosen.mkdir()
        for more, folder in (({}, own), ({"savefile_directory": chosen}, chosen)):
            with self.subTest(folder=folder.name):
                said = self.run_from_card(game, **settings, **more)
                told = (f"Saves of {game.name} cannot be written to {game.parent} "
                        f"(Read-only file system), so they go to {folder}.")
                if core_takes_the_save_folder and folder == chosen:
                    self.assertNotIn(told, said)
                else:
                    self.assertIn(told, said)
                self.assertTrue((folder / save_name).exists(), said)
                self.assertEqual(list(game.parent.iterdir()), [game])

    def test_the_frontends_save_memory(self):
        self.check(self.write("card/game.tst", GAME), "game.srm")

    def test_vispars_own_save_file(self):
        self.program = "vispar"
        self.check(self.write("card/timing.sfc", self.cartridge("snes-timing.sfc").read_bytes()),
                   "timing.srm", core_takes_the_save_folder=True)

    @unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
    def test_sorviks_own_save_file(self):
        self.program = "sorvik"
        game = self.write("card/counter.gba", self.cartridge("launch_counter.gba").read_bytes())
        self.check(game, "counter.sav", system_directory=harness.BUILD_DIR / "system")


if __name__ == "__main__":
    unittest.main()
