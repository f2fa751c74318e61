"""The programs as a launcher sees them: texts, exit statuses and the files of a first run."""

import os
import re
import shutil
import subprocess
import unittest

import harness
import ports

import frontend


class CommandLine(frontend.TestCase):
    def test_a_first_run_writes_the_configuration_and_the_default_folders(self):
        self.write("null.cfg", frontend.config_text(frontend.NULL_DRIVERS))
        self.run_program("vispar", "--menu", "--max-frames", 5, "--appendconfig", "null.cfg")
        folder = self.home / ".config/kestavane"
        self.assertIn('rewind_enable = "false"', (folder / "kestavane.cfg").read_text())
        for name in ("cores", "playlists", "screenshots", "database/rdb"):
            self.assertTrue((folder / name).is_dir(), name)

    def test_information_is_printed_without_touching_a_file(self):
        places = (".config/kestavane/kestavane.cfg", ",\n {24}made at the first start")
        for program, option, text in (
                ("test-frontend", "--version",
                 r"^Kestavane: Frontend for libzelto -- v1\.3\.2 -- [0-9a-f]{7,} --\n"
                 r"Compiler: GCC \([0-9.]+\) \d+-bit\nBuilt: [^\n]+\n$"),
                # The one frontend's version, in both programs.
                ("vispar", "--version", r"^Kestavane: Frontend for libzelto -- v1\.3\.2 -- "),
                ("sorvik", "--version", r"^Kestavane: Frontend for libzelto -- v1\.3\.2 -- "),
                ("vispar", "-h", r"(?s)^={67}\nKestavane.*Usage: \S+vispar \[OPTIONS\]... \[FILE\]\n"
                                 r"Plays Super Nintendo games: FILE is a \.smc, .* or \.swc file,\n"
                                 r".*Not used: vispar keeps the standard pad connected\.\n"),
                ("sorvik", "-h", r"(?s)Plays Game Boy Advance games: FILE is a \.gba, \.bin, \.agb "
                                 r"or \.gbz file,\n.*  -c, --config=FILE     Path for config file\.\n"
                                 rf" {{24}}Without it: {self.home}/{places[0]}{places[1]}\.\n"),
                ("vispar", "--features", r"(?s)Features:\n.*  HLSL:\n[^\n]*: no\n")):
            with self.subTest(program, option=option):
                result = subprocess.run(harness.command(program, option), env=self.env,
                                        cwd=self.home, capture_output=True, text=True)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertRegex(result.stdout, text)
        self.assertEqual(list(self.home.iterdir()), [])
        self.write(places[0], "")
        self.assertIn(f"Without it: {self.home}/{places[0]}.\n",
                      self.run_program("vispar", "--help"))

    def test_a_failed_start_names_its_cause_and_saves_nothing(self):
        self.write("game.tst", "a game")
        self.write("bad.tst", "BAD")
        for arguments, cause in (
                ("--no-such-option", "Usage:"),
                ("-N 0 game.tst", '--nodevice takes a port from 1 to 16, not "0".'),
                ("-A 17 game.tst", '--dualanalog takes a port from 1 to 16, not "17".'),
                ("-d 2 game.tst", '--device takes PORT:ID, with a PORT from 1 to 16, not "2".'),
                ("-M sometimes game.tst", "--sram-mode takes load-save, load-nosave, noload-save or "
                                          'noload-nosave, not "sometimes".'),
                ("--size 640 game.tst", '--size takes WIDTHxHEIGHT, such as 640x480, not "640".'),
                ("--size=banana game.tst", '--size takes WIDTHxHEIGHT'),
                ("--size=0x480 game.tst", '--size takes WIDTHxHEIGHT'),
                ("--max-frames=abc game.tst", '--max-frames takes a number from 0 to 4294967295, '
                                              'not "abc".'),
                ("--port 99999 game.tst", '--port takes a number from 0 to 65535, not "99999".'),
                ("--port abc game.tst", '--port takes a number from 0 to 65535, not "abc".'),
                ("--port -1 game.tst", '--port takes a number'),
                ("-F 4x game.tst", '--frames takes a number'),
                ("--max-frames 0x10 game.tst", '--max-frames takes a number'),
                ("--menu game.tst", "--menu was used, but content file was passed as well."),
                ("-f", "No game was given: name a game file, or start with --menu.\n"),
                ("missing.tst", 'Could not read content file "missing.tst".'),
                ("-v --log-file log bad.tst", "Failed to load content."),
                ("-P missing.bsv game.tst", 'Failed to load movie file: "missing.bsv".'),
                (f"-c {self.home} game.tst", f"{self.home} is a folder, not a configuration file."),
                ("--config=/dev/zero game.tst",
                 "/dev/zero is a device or pipe, not a configuration file.")):
            with self.subTest(arguments):
                printed = self.run_frontend(*arguments.split(), status=1)
                self.assertIn(cause, printed)
                # Only a word that is no option calls for the whole help.
                self.assertEqual("Usage:" in printed, arguments.startswith("--no-such"), printed)
                self.assertNotRegex(printed, r"\w\(\)|Fatal error")
                self.assertEqual((self.home / ".config/kestavane/kestavane.cfg").read_text(),
                                 frontend.config_text(frontend.NULL_DRIVERS))
                self.assertEqual(list(self.home.glob("*.srm")), [])
                self.assertEqual(list(self.home.glob("*.cfg")), [])

    def test_a_missing_save_folder_is_made_and_each_game_keeps_its_own_files(self):
        games = [self.write(name, name) for name in ("one.tst", "two.tst")]
        for game in games:
            self.assertEqual(self.run_frontend("-S", "new/S", game, savestate_auto_save=True), "")
        self.assertEqual(sorted(path.name for path in (self.home / "new/S").iterdir()),
                         ["one.state.auto", "two.state.auto"])
        # A program whose core keeps its save beside the game makes no folder for it.
        self.assertEqual(self.run_frontend("-s", "new/s", games[0]),
                         "--save is not used: sorvik keeps a game's save (*.sav) beside the game.\n")
        self.assertFalse((self.home / "new/s").exists())
        self.program = "vispar"
        self.run_frontend("-s", "new/v", self.write("game.sfc", bytes(128 << 10)))
        self.assertTrue((self.home / "new/v").is_dir())
        self.program = "test-frontend"

        self.write("file", "in the way")
        self.assertEqual(self.run_frontend("-S", "file/sub", games[0], savestate_auto_save=True),
                         "The folder file/sub for save states cannot be made: Not a directory. "
                         "They go beside the game.\n")
        self.assertTrue((self.home / "one.state.auto").exists())

    def test_a_missing_save_folder_of_the_settings_is_made_or_kept_as_written(self):
        game = self.write("game.tst", "a game")
        made = self.home / "made/saves"
        self.assertEqual(self.run_frontend(game, savefile_directory=made), "")
        self.assertTrue((made / "game.srm").exists())
        self.write("file", "in the way")
        printed = self.run_frontend(game, savefile_directory=self.home / "file/saves")
        self.assertEqual(printed, f"The folder {self.home}/file/saves of savefile_directory cannot "
                                  "be made: Not a directory. The files go beside the game.\n")
        self.assertTrue((self.home / "game.srm").exists())
        self.assertIn('savefile_directory = "~/file/saves"',
                      (self.home / ".config/kestavane/kestavane.cfg").read_text())

    def test_what_a_program_does_not_do_is_said_and_not_pretended(self):
        self.program = "vispar"
        game = self.write("game.sfc", bytes(128 << 10))
        printed = self.run_frontend("-v", "-r", "run.mkv", "-s", "my.srm", game)
        self.assertIn("This build records no video, so run.mkv is not made.\n", printed)
        self.assertIn("vispar keeps a game's save in a save folder or beside the game, so --save "
                      "my.srm, which is no folder, is not used.\n", printed)
        self.assertNotIn("Saving RAM type", printed)
        self.assertFalse((self.home / "my.srm").exists())
        help_text = self.run_program("sorvik", "--help")
        self.assertIn("  -s, --save=PATH       Not used: sorvik keeps a game's save (*.sav) beside "
                      "the game.\n  -S, --savestate", help_text)
        self.assertIn("This build records no video.", help_text)
        help_text = self.run_program("vispar", "--help")
        self.assertIn("  -s, --save=PATH       Folder for save files (*.srm).\n", help_text)
        self.assertIn("      --log-file=FILE   With -v, log messages to FILE.\n", help_text)
        for program in ("vispar", "sorvik"):
            with self.subTest(program):
                help_text = self.run_program(program, "--help")
                self.assertRegex(help_text, r"(?s)  -M, --sram-mode=MODE  Not used: .* load-save, "
                                            r"load-nosave, noload-save\n {24}or noload-nosave\.\n")
                self.assertNotIn("Disconnects controller", help_text)

    def test_an_option_that_the_help_calls_not_used_is_taken_and_one_it_calls_refused_is_not(self):
        values = {"--subsystem": "pair", "--nodevice": "1", "--dualanalog": "2",
                  "--device": "3:5", "--sram-mode": "noload-nosave", "--save": "saves",
                  "--ups": "game.ups", "--bps": "game.bps", "--ips": "game.ips"}
        self.write("game.ups", "UPS1")
        self.write("game.bps", "BPS1")
        self.write("game.ips", "PATCHEOF")
        games = {"vispar": self.write("game.sfc", bytes(128 << 10)),
                 "sorvik": self.write("game.gba", bytes(1 << 10))}
        for program, game in games.items():
            self.program = program
            help_text = self.run_program(program, "--help")
            options = re.findall(r"^  (?:-\w, |    )(--[\w-]+)\S*(.*(?:\n {24}\S.*)*)", help_text,
                                 re.M)
            said = {option: " ".join(words.split()) for option, words in options}
            self.assertEqual(len([o for o, words in said.items() if words.startswith("Refused:")]),
                             {"vispar": 3, "sorvik": 4}[program])
            for option, words in said.items():
                if not words.startswith(("Not used:", "Refused:")):
                    continue
                arguments = [f"{option}={values[option]}"] if option in values else [option]
                with self.subTest(program, option=option):
                    if words.startswith("Refused:"):
                        printed = self.run_frontend(*arguments, game, status=1)
                        self.assertIn(values[option], printed)
                        continue
                    # In the menu nothing can be refused; with a game, the option is said unused.
                    printed = self.run_frontend(*arguments, "--menu")
                    if option != "--sram-mode":  # said once the game's saves are known
                        self.assertIn(f"{option} is not used", printed)
                    if program == "vispar":  # whose games start on every build
                        printed = self.run_frontend(*arguments, game)
                        self.assertRegex(printed, rf"{option} is not used|so {option} is not used")
                        why = words.removeprefix("Not used: ").split(",")[0].removesuffix(".")
                        self.assertIn(why.replace(" (*.sav)", ""),
                                      printed.replace(" (*.sav)", ""))
            self.assertFalse((self.home / "saves").exists() and program == "sorvik")

    def test_a_start_refused_for_its_command_line_ends_with_what_to_do(self):
        for program in ("vispar", "sorvik"):
            with self.subTest(program):
                printed = self.run_program(program, "--port", "abc", "game.sfc", status=1)
                self.assertTrue(printed.endswith(
                    '--port takes a number from 0 to 65535, not "abc".\n'
                    f"The command line is not understood, so {program} ends. {program} --help "
                    "lists the options.\n"), printed[-300:])

    def test_a_settings_file_that_cannot_be_read_is_named_and_left_alone(self):
        game = self.write("game.tst", "a game")
        mine = self.write("mine.cfg", 'video_driver = "null"\n')
        main = self.configure()
        # The superuser reads every file unless it gives up that power.
        unprivileged = []
        if os.geteuid() == 0:
            if not shutil.which("setpriv"):
                self.skipTest("the superuser reads every file, and setpriv is missing")
            unprivileged = ["setpriv", "--bounding-set", "-dac_override,-dac_read_search"]
        complaint = "Cannot read the settings file {}: Permission denied. Its settings do not apply.\n"
        for arguments, path in ((["--appendconfig", mine], mine), (["-c", mine], mine),
                                ([], main)):
            with self.subTest(path=path, arguments=arguments):
                before = path.read_bytes()
                path.chmod(0)
                command = harness.command(self.program, "--max-frames=1", *arguments, game)
                result = subprocess.run([*unprivileged, *command], env=self.env, cwd=self.home,
                                        stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, timeout=harness.RUN_SECONDS)
                path.chmod(0o600)
                self.assertIn(complaint.format(path), result.stdout)
                self.assertEqual(path.read_bytes(), before)

    def test_a_word_that_is_no_option_is_named_after_the_help(self):
        for word, complaint in (("--no-such-option=1", "--no-such-option is not an option."),
                                ("-Q", "-Q is not an option."), ("--config", "--config needs a value."),
                                ("-c", "-c needs a value.")):
            with self.subTest(word):
                result = subprocess.run(harness.command("vispar", word), env=self.env,
                                        cwd=self.home, capture_output=True, text=True)
                self.assertEqual(result.returncode, 1)
                self.assertIn("Usage:", result.stdout)
                self.assertEqual(result.stderr.splitlines()[0], complaint, result.stderr)

    def test_a_netplay_host_that_cannot_be_reached_is_reported_and_the_game_goes_on(self):
        port = ports.free_port()
        printed = self.run_frontend("--connect", "127.0.0.1", "--port", port,
                                    self.write("game.tst", "a game"), frames=3)
        self.assertEqual(printed, f"Netplay could not join the host 127.0.0.1 on port {port}: "
                                  "playing alone.\n")

    def test_a_driver_that_does_not_start_ends_the_program(self):
        self.env["SDL_VIDEODRIVER"] = "none"
        output = self.run_frontend(self.write("game.tst", "a game"), video_driver="sdl2", status=1)
        self.assertRegex(output, r"\nThe picture cannot be shown, so \w+ ends\. Choose another "
                                 r"video_driver in the settings\.\n$")

    def test_an_emulator_core_names_the_file_that_it_cannot_open(self):
        self.program = "vispar"
        self.assertIn('"missing.sfc"', self.run_frontend("missing.sfc", status=1))
        self.assertEqual(list(self.home.glob("*.srm")), [])

    def test_a_run_is_silent_and_ends_after_its_frames(self):
        game = self.write("game.tst", "a game")
        self.assertEqual(self.run_frontend(game, frames=37, savestate_auto_save=True), "")
        self.assertEqual(frontend.read_machine(self.home / "game.state.auto").frame, 37)
        self.assertNotIn("Failed saving", self.run_frontend("-v", game, config_save_on_exit=False,
                                                            lumo_show_start_screen=False))

    def test_a_first_start_that_saves_no_settings_reports_no_failure(self):
        # The welcome screen, shown once, saves that it has been shown.
        log = self.run_frontend("-v", self.write("game.tst", "a game"), frames=3,
                                config_save_on_exit=False)
        self.assertIn("Not saving config to", log)
        self.assertNotIn("Failed saving", log)
        self.assertEqual((self.home / ".config/kestavane/kestavane.cfg").read_text(),
                         frontend.config_text(frontend.NULL_DRIVERS | {"config_save_on_exit": False}))

    def test_a_missing_device_or_folder_is_one_plain_line(self):
        game = self.write("game.tst", "a game")
        self.env.pop("XDG_RUNTIME_DIR", None)  # where a Wayland display would be
        self.env["ASAN_OPTIONS"] = "detect_leaks=0"  # the GL's driver leaves memory behind
        printed = self.run_frontend(game, frames=3, video_driver="sdl2", pause_nonactive=False,
                                    audio_driver="alsa", audio_device="hw:CARD=Absent")
        self.assertRegex(printed, r'^Sound is off: ALSA cannot open the device "hw:CARD=Absent" '
                                  r'\([^\n]*Absent[^\n]*\)\.\n$')

        # The main file is found, but the folders of the configuration cannot be made.
        (self.home / ".kestavane.cfg").write_text(self.configure().read_text())
        shutil.rmtree(self.home / ".config/kestavane")
        read_only = ["unshare", "--map-root-user", "--mount", "sh", "-c",
                     'mount --bind -o ro "$0" "$0" && exec "$@"', self.home / ".config"]
        result = subprocess.run([*read_only, *harness.command(self.program, "--max-frames=3", game)],
                                env=self.env, cwd=self.home, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=harness.RUN_SECONDS)
        self.assertEqual(result.stdout,
                         f"Cannot write to {self.home}/.config: Read-only file system.\n")
        self.assertEqual(result.returncode, 0)


if __name__ == "__main__":
    unittest.main()
