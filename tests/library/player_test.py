"""The installed vispar with only a pad: a folder scanned into a collection, and a game started
from it."""

import subprocess
import unittest
import zipfile
import zlib

import frontend
import harness
from game_database import database, game

# Rows by their place on the screen; a file browser and a collection list start with "..".
LOAD_CONTENT, ADD_CONTENT = 2, 4  # main menu, with no game
SCAN_DIRECTORY, SCAN_THIS_DIRECTORY = 1, 0
SELECT_FROM_COLLECTION, FIRST_COLLECTION = 3, 1
RUN, FIRST_CORE = 0, 0


class Library(frontend.TestCase):
    def setUp(self):
        super().setUp()
        folder = self.home / ".config/kestavane"
        subprocess.run(["cmake", "--install", harness.BUILD_DIR, "--prefix", folder], check=True,
                       stdout=subprocess.DEVNULL)
        self.program = folder / "cores/vispar.elf"
        self.contents = (harness.BUILD_DIR / "cartridges/demo.sfc").read_bytes()
        self.demo = self.write("roms/demo.sfc", self.contents)
        self.packed = self.contents + b"changed"
        with zipfile.ZipFile(self.home / "roms/PACK.ZIP", "w") as archive:
            archive.writestr("inner/packed.sfc", self.packed)
        self.write("roms/notes.txt", self.contents)  # known, but of no system that a core plays
        self.write("databases/Super Nintendo.rdb", database([
            game("Packed Demo", self.packed), game("The Demo", self.contents)]))
        (self.home / "playlists").mkdir()
        self.collection = self.home / "playlists/Super Nintendo.lpl"
        self.history = self.home / "history.lpl"
        self.configure(stdin_cmd_enable=True, lumo_show_start_screen=False,
                       lumo_browser_directory=self.home / "roms",
                       content_database_path=self.home / "databases",
                       playlist_directory=self.collection.parent,
                       content_history_path=self.history)

    def choose(self, *rows):
        """Goes down to a row and presses OK, on one screen after the other."""
        for row in rows:
            for button in ["MENU_DOWN"] * row + ["MENU_A"]:
                self.send(button)

    def entries(self):
        lines = self.collection.read_text().splitlines(keepends=True)
        return sorted("".join(lines[i:i + 6]) for i in range(0, len(lines), 6))

    def entry(self, path, label, contents, core="DETECT\nDETECT"):
        return f"{path}\n{label}\n{core}\n{zlib.crc32(contents):08X}|crc\nSuper Nintendo.lpl\n"

    def scan(self):
        with self.running("--menu"):
            self.send()
            self.choose(ADD_CONTENT, SCAN_DIRECTORY, SCAN_THIS_DIRECTORY)
            self.wait_for("collection", lambda: self.collection.exists()
                          and self.collection.read_text().count("|crc") == 2)

    def test_a_folder_is_scanned_into_a_collection(self):
        self.scan()
        self.assertEqual(self.entries(), [
            self.entry(f"{self.home}/roms/PACK.ZIP#inner/packed.sfc", "Packed Demo", self.packed),
            self.entry(self.demo, "The Demo", self.contents)])

    @unittest.skipIf(harness.EMULATOR, "qemu-user cannot start another MIPS program by itself")
    def test_a_scanned_game_is_given_its_core_and_started(self):
        self.scan()
        with self.running("--menu"):
            self.send()
            # Sorted by name, "The Demo" comes second. The program starts itself anew with it.
            self.choose(LOAD_CONTENT, SELECT_FROM_COLLECTION, FIRST_COLLECTION, 1, RUN,
                        FIRST_CORE, RUN)
            self.wait_for("game", lambda: "Remaps: game name: demo" in self.log.read_text())
        self.assertEqual(self.history.read_text().splitlines()[:3],
                         [str(self.demo), "", str(self.program)])
        self.assertEqual(self.entries()[1],
                         self.entry(self.demo, "The Demo", self.contents,
                                    f"{self.program}\nVispar"))

if __name__ == "__main__":
    unittest.main()
