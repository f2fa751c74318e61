"""Whole runs of the frontend: the configuration file's life, and pictures from file to screenshot."""

import unittest

import numpy
from PIL import Image

import harness

NULL_DRIVERS = """
video_driver = "null"
audio_driver = "null"
input_driver = "null"
input_joypad_driver = "null"
video_gpu_screenshot = "false"
pause_nonactive = "false"
"""


class Sessions(harness.TestCase):
    def setUp(self):
        super().setUp()
        self.config = self.home / ".config/kestavane/kestavane.cfg"
        self.write("games/game.bin", "content")

    def play(self, content="games/game.bin", program="sorvik", settings="", options=()):
        drivers = self.write("drivers.cfg", NULL_DRIVERS + settings)
        return self.run_program(f"tests/runtime/shoot-{program}", *options, "--appendconfig",
                                drivers, content)

    def stored_lines(self):
        return [line for line in self.config.read_text().splitlines() if "directory" in line]

    def stored_keys(self):
        return [line.split(" = ")[0] for line in self.config.read_text().splitlines()]

    def take_the_shot(self):
        [path] = self.home.glob(".config/kestavane/screenshots/Kestavane-????????-??????.png")
        with Image.open(path) as shot:
            self.assertEqual(shot.mode, "RGB")
            pixels = numpy.asarray(shot)
        path.unlink()
        return pixels

    def test_a_second_run_leaves_the_first_runs_file_as_it_is(self):
        self.play()
        first = self.config.read_bytes()
        self.assertEqual(self.config.stat().st_mode & 0o777, 0o600)
        self.assertIn(b'cheat_database_path = "~/.config/kestavane/cheats"\n', first)
        self.assertNotIn("kestavane.cfg:", self.play())
        self.assertEqual(self.config.read_bytes(), first)
        # Verbose logging is for the run that asks for it.
        self.play(options=["-v"])
        self.assertEqual(self.config.read_bytes(), first)

    def test_a_value_that_is_refused_is_reported_and_stays_as_the_user_wrote_it(self):
        self.play()
        mine = {"state_slot": "-5", "rewind_granularity": "-3", "audio_latency": "4294967295",
                "video_shader": "x" * (1 << 20)}
        lines = [line for line in self.config.read_text().splitlines()
                 if line.split(" = ")[0] not in mine]
        lines += [f'{key} = "{value}"' for key, value in mine.items()] + ["a line of my own"]
        self.config.write_text("\n".join(lines) + "\n")

        printed = self.play()
        for number, key in enumerate(mine, len(lines) - len(mine)):
            self.assertRegex(printed, f"kestavane.cfg:{number}: {key} takes ")
        self.assertIn(f'kestavane.cfg:{len(lines)}: "a line of my own" is no line', printed)
        self.assertEqual(self.config.read_text().splitlines()[-len(mine) - 1:], lines[-len(mine) - 1:])

    def test_the_programs_differ_in_two_keys(self):
        self.play(program="sorvik")
        sorvik = self.stored_keys()
        self.config.unlink()
        self.play(program="vispar")
        sorvik.remove("auto_screenshot_filename")
        sorvik.remove("razorov_hardcore_mode_enable")
        self.assertEqual(self.stored_keys(), sorvik)

    def test_a_damaged_file_does_not_stop_the_program(self):
        self.play()
        values = ["-1", "0", "99999999999999999999", "nan", "\x01\xff", "2147483647", "x" * 5000]
        keys = self.stored_keys()
        for value in values:
            with self.subTest(value=value[:20]):
                self.config.write_text("".join(f'{key} = "{value}"\n' for key in keys))
                self.play()

    def test_a_folder_for_shots_is_made_or_said_to_be_impossible_and_is_kept(self):
        shots = self.home / "new/shots"
        self.play(settings=f'screenshot_directory = "{shots}"\n')
        self.assertEqual(len(list(shots.glob("Kestavane-*.png"))), 1)
        self.assertIn('screenshot_directory = "~/new/shots"', self.stored_lines())

        blocked = self.write("in-the-way", "") / "shots"
        self.config.unlink()
        printed = self.run_program("tests/runtime/shoot-vispar", "--appendconfig",
                                   self.write("drivers.cfg", NULL_DRIVERS +
                                              f'screenshot_directory = "{blocked}"\n'),
                                   "games/game.bin", status=1)
        self.assertIn(f"Cannot write to {self.home}: Not a directory.", printed)
        self.assertIn('screenshot_directory = "~/in-the-way/shots"', self.stored_lines())

    def test_a_viewed_picture_comes_out_of_a_screenshot_unchanged(self):
        pixels = numpy.random.default_rng(1).integers(0, 256, (21, 37, 3), dtype=numpy.uint8)
        for extension in ("png", "bmp", "tga"):
            with self.subTest(extension):
                Image.fromarray(pixels).save(self.home / f"games/picture.{extension}")
                self.play(f"games/picture.{extension}")
                numpy.testing.assert_array_equal(self.take_the_shot(), pixels)

    def test_a_jpeg_picture_is_shown(self):
        Image.new("RGB", (16, 8), (200, 100, 30)).save(self.home / "games/photo.jpg", quality=100)
        self.play("games/photo.jpg")
        numpy.testing.assert_allclose(self.take_the_shot(), [[[200, 100, 30]] * 16] * 8, atol=2)

    def test_a_shot_of_the_screen_has_the_scaled_picture_upright(self):
        self.env["SDL_VIDEODRIVER"] = "dummy"
        pixels = numpy.random.default_rng(2).integers(0, 256, (24, 32, 3), dtype=numpy.uint8)
        Image.fromarray(pixels).save(self.home / "games/picture.png")
        self.play("games/picture.png", settings='video_driver = "sdl2"\nvideo_scale = "2"\n'
                  'video_smooth = "false"\nvideo_font_enable = "false"\n'
                  'video_gpu_screenshot = "true"\n')
        numpy.testing.assert_array_equal(self.take_the_shot(), pixels.repeat(2, 0).repeat(2, 1))


if __name__ == "__main__":
    unittest.main()
