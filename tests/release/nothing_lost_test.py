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

        read_only = ["unshare", "--map-root-user", "--mount", "sh", "-c",
                     'mount --bind -o ro "$0" "$0" && exec "$@"', self.home]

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


class Vispar(NothingLost, frontend.TestCase):
    program, cartridge_name = "vispar", "demo.sfc"
    save_suffix, launches_at, archive = ".srm", 2, "zip"


@unittest.skipUnless(harness.EMULATOR, "GBA games need the MIPS build")
class Sorvik(NothingLost, frontend.TestCase):
    program, cartridge_name = "sorvik", "launch_counter.gba"
    save_suffix, launches_at, archive = ".sav", 0, "7z"


if __name__ == "__main__":
    unittest.main()
