"""A player with only a pad, and the real programs: from the main menu to a game and on."""

import subprocess
import unittest
import zipfile

import frontend
import harness

# Rows by their place on the screen.
LOAD_CONTENT, LOAD_RECENT = 2, 3  # main menu, with no game
SELECT_FILE, SELECT_FILE_AND_DETECT_CORE = 0, 1
OPEN_AS_FOLDER = 0
FIRST_FILE = 1  # after ".."
SAVE_STATE, LOAD_STATE = 5, 6  # quick menu


class Player(frontend.TestCase):
    program = "vispar"

    def setUp(self):
        super().setUp()
        self.archive = self.write("games/pack.zip", b"")
        with zipfile.ZipFile(self.archive, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.write(harness.BUILD_DIR / "cartridges/demo.sfc", "demo.sfc")
        self.history = self.home / "history.lpl"
        self.states = self.write("states/.keep", "").parent
        self.configure(stdin_cmd_enable=True, lumo_show_start_screen=False,
                       lumo_browser_directory=self.archive.parent, savestate_directory=self.states,
                       content_history_path=self.history, log_verbosity=True)

    def choose(self, *rows):
        """Goes down to a row and presses OK, on one screen after the other."""
        for row in rows:
            for button in ["MENU_DOWN"] * row + ["MENU_A"]:
                self.send(button)

    def wait_for_log(self, text):
        self.wait_for(repr(text), lambda: text in self.log.read_text())

    def test_a_zipped_game_is_found_played_saved_and_loaded(self):
        with self.running(verbose=False):
            self.send()
            self.choose(LOAD_CONTENT, SELECT_FILE, FIRST_FILE, OPEN_AS_FOLDER, FIRST_FILE)
            self.send("MENU_TOGGLE")
            self.choose(SAVE_STATE)
            state = self.wait_for("state", lambda: next(self.states.glob("*.state"), None))
            self.send("MENU_TOGGLE")
            self.choose(LOAD_STATE - SAVE_STATE)
            self.wait_for_log(f'Loading state: "{state}"')
        self.assertEqual(self.history.read_text().splitlines()[0], f"{self.archive}#demo.sfc")

    def test_the_second_of_three_recent_games_is_given_to_its_program(self):
        recorder = self.write("recorder", '#!/bin/sh\nprintf "%s\\n" "$@" > arguments\n')
        recorder.chmod(0o755)
        games = [self.write(name, "game") for name in ("first.rom", "-2nd $one.rom", "third.rom")]
        self.history.write_text("".join(f"{game}\n\n{recorder}\nRecorder\n\n\n" for game in games))
        with self.running(verbose=False):
            self.send()
            self.choose(LOAD_RECENT, 1)
            self.process.stdin.write(b"MENU_A\n")  # "Run", after which nobody reads commands
            self.process.stdin.flush()
            self.process.wait(harness.RUN_SECONDS)
        self.assertEqual((self.home / "arguments").read_text(), f"--\n{games[1]}\n")

    def program_for_another_processor(self):
        """An ELF header of the same class and byte order as this machine's."""
        own = (harness.BUILD_DIR / self.program).read_bytes()[:20]
        machine = (int.from_bytes(own[18:20], "little") + 1).to_bytes(2, "little")
        sorvik = self.write("elsewhere/sorvik", own[:18] + machine + bytes(44))
        sorvik.chmod(0o755)
        return sorvik

    def test_a_recent_game_of_a_program_for_another_processor_is_named_and_the_menu_stays(self):
        sorvik = self.program_for_another_processor()
        game = self.write("games/quest.gba", "game")
        self.history.write_text(f"{game}\n\n{sorvik}\nsorvik\n\n\n")
        with self.running(verbose=False):
            self.send()
            self.choose(LOAD_RECENT, 0)
            self.process.stdin.write(b"MENU_A\n")  # "Run"
            self.process.stdin.flush()
            self.wait_for_log(f"quest.gba is played by sorvik, which plays Game Boy Advance games,"
                              f" and {sorvik} cannot be started here: it is built for another "
                              f"processor.")
            self.send("MENU_B")
            self.assertIsNone(self.process.poll())

    def test_over_a_game_a_recent_game_that_cannot_start_leaves_the_menu_open(self):
        """The player sees why, and chooses another recent game straight away."""
        recorder = self.write("recorder", '#!/bin/sh\nprintf "%s\\n" "$@" > arguments\n')
        recorder.chmod(0o755)
        sorvik = self.program_for_another_processor()
        game, other = self.write("games/quest.gba", "game"), self.write("games/other.rom", "game")
        self.history.write_text(f"{game}\n\n{sorvik}\nsorvik\n\n\n"
                                f"{other}\n\n{recorder}\nRecorder\n\n\n")
        with self.running(self.cartridge("demo.sfc"), verbose=False):
            self.send("MENU_TOGGLE")
            # Below the quick menu's row, and below the game that runs, at the top of the list.
            self.choose(LOAD_RECENT + 1, 1)
            self.send("MENU_A")  # "Run"
            self.wait_for_log("it is built for another processor.")
            self.send("MENU_B")
            self.choose(1)
            self.process.stdin.write(b"MENU_A\n")
            self.process.stdin.flush()
            self.process.wait(harness.RUN_SECONDS)
        self.assertEqual((self.home / "arguments").read_text(), f"--\n{other}\n")

    @unittest.skipIf(harness.EMULATOR, "qemu-user cannot start another MIPS program by itself")
    def test_sorvik_hands_a_super_nintendo_game_to_vispar(self):
        folder = self.home / ".config/kestavane"
        subprocess.run(["cmake", "--install", harness.BUILD_DIR, "--prefix", folder], check=True)
        self.program = folder / "cores/sorvik.elf"
        with self.running(verbose=False):
            self.send()
            self.choose(LOAD_CONTENT, SELECT_FILE_AND_DETECT_CORE, FIRST_FILE, OPEN_AS_FOLDER,
                        FIRST_FILE)
            self.send("SAVE_STATE")
            self.wait_for("state", lambda: any(self.states.glob("*.state")))
        game, _, program = self.history.read_text().splitlines()[:3]
        self.assertEqual((game, program),
                         (f"{self.archive}#demo.sfc", str(folder / "cores/vispar.elf")))


if __name__ == "__main__":
    unittest.main()
