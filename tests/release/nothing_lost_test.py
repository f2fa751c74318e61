"""However a real program ends, and whatever becomes of its writes, the player's files are whole."""

import ctypes
import os
import random
import resource
import select
import signal
import subprocess
import time
import unittest

import frontend
import harness

CONFIG = ".config/kestavane/kestavane.cfg"
KILLS = 12
START_FRAMES = 8  # by which each cartridge has counted its launch


def on_a_read_only_card(folder):
    """A command's prefix that runs it with `folder` read-only, which binds root too."""
    return ["unshare", "--map-root-user", "--mount", "sh", "-c",
            'mount --bind -o ro "$0" "$0" && exec "$@"', folder]


class FolderWatch:
    """Tells when files in some folders are created, written to or renamed."""

    MODIFY, MOVED_TO, CREATE = 0x002, 0x080, 0x100

    def __init__(self, *folders):
        libc = ctypes.CDLL(None)
        self.events = libc.inotify_init()
        for folder in folders:
            libc.inotify_add_watch(self.events, bytes(folder),
                                   self.MODIFY | self.MOVED_TO | self.CREATE)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        os.close(self.events)

    def wait(self, changes, process):
        """Returns at that many changes, or when the process has ended."""
        while changes > 0 and process.poll() is None:
            if select.select([self.events], [], [], 0.05)[0]:
                os.read(self.events, 4096)
                changes -= 1


class NothingLost:
    """The cases for a program. Its cartridge counts its launches in its save memory."""

    def setUp(self):
        super().setUp()
        self.game = self.cartridge(self.cartridge_name)
        self.save = self.game.with_suffix(self.save_suffix)
        self.state = self.game.with_suffix(".state.auto")
        self.files = [self.save, self.state, self.home / CONFIG]

    def configure(self, **settings):
        return super().configure(system_directory=harness.BUILD_DIR / "system",
                                 savestate_auto_save=True, stdin_cmd_enable=True, **settings)

    def play(self, frames, content=None, **settings):
        self.configure(**settings)
        self.run_program(self.program, f"--max-frames={frames}", content or self.game,
                         stdin=subprocess.DEVNULL)

    def contents(self):
        return [path.read_bytes() for path in self.files]

    def launches(self):
        return self.save.read_bytes()[self.launches_at]

    def test_a_kill_leaves_each_file_old_or_new(self):
        self.play(START_FRAMES)
        self.configure()
        old = self.contents()
        self.play(20)
        new = self.contents()
        self.assertTrue(all(a != b for a, b in zip(old, new)))

        # A moment drawn from the whole run would hardly ever fall into a write, so each kill comes
        # a random instant after a change to the folders.
        for kill in range(KILLS):
            for path, content in zip(self.files, old):
                path.write_bytes(content)
            with FolderWatch(self.home, (self.home / CONFIG).parent) as watch, subprocess.Popen(
                    harness.command(self.program, "--max-frames=20", self.game), env=self.env,
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL) as process:
                watch.wait(kill + 1, process)
                if delay := random.choice([0, random.uniform(0, 0.001)]):
                    time.sleep(delay)
                process.kill()
            for path, *versions, found in zip(self.files, old, new, self.contents()):
                self.assertTrue(found in versions, f"{path.name} has {len(found)} bytes")

    def test_on_a_card_that_takes_no_writes_the_old_files_stay_and_the_player_is_told(self):
        # A folder's permissions would not bind root, as these do.
        def fill_card():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))

        read_only = on_a_read_only_card(self.home)

        self.play(START_FRAMES)
        old, names = self.contents(), set(self.home.rglob("*"))
        for card, wrapper, preparation in (("full", [], fill_card), ("read-only", read_only, None)):
            with self.subTest(card=card):
                run = subprocess.run(
                    [*wrapper, *harness.command(self.program, "-v", "--max-frames=70", self.game)],
                    env=self.env, cwd=self.home, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                    stderr=subprocess.STDOUT, text=True, errors="replace",
                    timeout=harness.RUN_SECONDS, preexec_fn=preparation)
                self.assertTrue(self.contents() == old)
                self.assertEqual(set(self.home.rglob("*")), names)
                if card == "read-only":  # known before the game starts, which it then does not
                    self.assertEqual(run.returncode, 1, run.stdout)
                    self.assertIn(f"Saves of {self.game.name} cannot be written to {self.home}: "
                                  "Read-only file system.", run.stdout)
                    continue
                self.assertEqual(run.returncode, 0, run.stdout)
                self.assertIn("SET_MESSAGE: The save file cannot be written.", run.stdout)
                self.assertIn(f'Failed to save state to "{self.state}"', run.stdout)
                self.assertIn(f'Failed saving config to "{self.home / CONFIG}"', run.stdout)

    def test_a_request_to_end_saves_everything_and_the_next_start_finds_it(self):
        self.play(START_FRAMES)
        launches = self.launches()
        self.configure()
        old = self.contents()
        with self.running(self.game):
            # The first presses can be read before the game has run a frame, which writes its save.
            for _ in range(3):
                self.send()
        unchanged = [path.name for path, a, b in zip(self.files, old, self.contents()) if a == b]
        self.assertEqual(unchanged, [], self.log.read_text())
        self.assertEqual(self.launches(), launches + 1)

    def test_a_packed_game_beside_a_different_file_of_its_name_has_saves_of_its_own(self):
        archive = self.game.with_suffix(f".{self.archive}")
        subprocess.run(["7z", "a", f"-t{self.archive}", archive, self.game.name], cwd=self.home,
                       check=True, stdout=subprocess.DEVNULL)
        self.game.write_bytes(b"the player's own, another game")
        for own in (self.save, self.state):
            own.write_bytes(b"the player's own " + own.suffix.encode())
        before = {path: path.read_bytes() for path in self.home.iterdir() if path.is_file()}
        packed = self.home / f"{archive.name}#{self.game.stem}"
        self.save, self.state = (packed.with_name(packed.name + suffix)
                                 for suffix in (self.save_suffix, ".state.auto"))
        self.play(START_FRAMES, archive)
        self.assertTrue(self.save.exists(), sorted(self.home.iterdir()))
        launches = self.launches()
        self.play(START_FRAMES, f"{archive}#{self.game.name}")
        self.assertEqual(self.launches(), launches + 1)
        self.assertEqual({path: path.read_bytes() for path in before}, before)
        after = {self.save, self.state, self.home / ".config"}
        self.assertEqual(sorted(set(self.home.iterdir()) - after), sorted(before))


    def pack(self, member, content):
        """An archive of the program's kind that holds one member."""
        archive = self.home / f"pack.{self.archive}"
        self.write(f"packing/{member}", content)
        subprocess.run(["7z", "a", f"-t{self.archive}", archive, member], cwd=self.home / "packing",
                       check=True, stdout=subprocess.DEVNULL)
        return archive

    def output(self, command, **options):
        """Runs a command in `home` to its end, whatever its status, and returns all it printed."""
        return subprocess.run(command, env=self.env, cwd=self.home, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              errors="replace", timeout=harness.RUN_SECONDS, **options).stdout

    def saving_a_state(self, *arguments):
        """Starts the game, saves a state, loads it back, and returns the log."""
        self.configure()
        with self.running(*arguments):
            self.send("SAVE_STATE")
            self.send("LOAD_STATE")
        return self.log.read_text()

    def test_a_state_takes_the_place_of_no_other_games_state_and_of_no_other_file(self):
        states = self.home / "my.states"
        self.saving_a_state("-S", states, self.game)
        first = states.read_bytes()
        notes = self.write("notes.txt", "the player's notes")
        other = self.cartridge(self.other_cartridge_name)
        for path, game in ((states, other), (notes, self.game)):
            with self.subTest(path=path.name):
                kept = path.read_bytes()
                log = self.saving_a_state("-S", path, game)
                self.assertIn(f'Not saved, the file holds no state of this game: "{path}".', log)
                self.assertEqual(path.read_bytes(), kept)
        self.assertEqual(states.read_bytes(), first)

    def test_a_paused_game_saves_and_loads_its_state(self):
        self.configure()
        with self.running(self.game):
            self.send("PAUSE_TOGGLE")
            self.send("SAVE_STATE")
            self.assertTrue(self.game.with_suffix(".state").exists(), self.log.read_text())
            self.send("LOAD_STATE")
        self.assertIn("Loaded state from slot #0.", self.log.read_text())

    def test_a_file_that_is_no_game_leaves_nothing_behind_and_is_named(self):
        notes = self.write("notes.sfc" if self.program == "vispar" else "notes.gba",
                           "A line of the player's notes, which is no game at all.\n" * 1400)
        before = set(self.home.iterdir())
        self.configure()
        log = self.output(harness.command(self.program, "--max-frames=120", notes))
        self.assertIn(str(notes), log)
        self.assertIn(self.not_a_game, log)
        # Beside it nothing but the state that the settings ask for at the end.
        made = {path.name for path in set(self.home.iterdir()) - before} - {".config"}
        self.assertLessEqual(made, {notes.stem + ".state.auto"}, log)

    def test_a_packed_member_without_an_extension_has_saves_of_its_own(self):
        archive = self.pack("game", self.game.read_bytes())
        others = self.home / f"pack{self.save_suffix}"  # another packed game's
        others.write_bytes(b"the save of another pack")
        self.save = self.home / f"{archive.name}#game{self.save_suffix}"
        self.play(START_FRAMES, f"{archive}#game")
        self.assertTrue(self.save.exists(), sorted(self.home.iterdir()))
        self.assertEqual(others.read_bytes(), b"the save of another pack")

    def test_a_packed_game_that_cannot_be_copied_says_why(self):
        archive = self.pack(self.game.name, self.game.read_bytes())
        self.configure()
        log = self.output([*on_a_read_only_card(self.home),
                           *harness.command(self.program, "--max-frames=5", archive)])
        self.assertIn(f"Could not copy {self.game.name} out of {archive} into "
                      f"{self.home}/.kestavane-unpacked: Read-only file system.", log)


class Vispar(NothingLost, frontend.TestCase):
    program, cartridge_name, other_cartridge_name = "vispar", "demo.sfc", "snes-add.sfc"
    save_suffix, launches_at, archive = ".srm", 2, "zip"
    not_a_game = "does not look like a SNES cartridge"


@unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
class Sorvik(NothingLost, frontend.TestCase):
    program, cartridge_name, other_cartridge_name = "sorvik", "launch_counter.gba", "gba-demo.gba"
    save_suffix, launches_at, archive = ".sav", 0, "7z"
    not_a_game = "Unsupported file type"


if __name__ == "__main__":
    unittest.main()
