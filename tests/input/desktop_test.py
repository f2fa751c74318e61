"""The whole program in a window, worked with a real keyboard and mouse."""

import unittest

from PIL import Image, ImageGrab

import desktop
import frontend
import harness

B, UP, A = 1 << 0, 1 << 4, 1 << 8
RED, BLUE = (255, 0, 0), (0, 0, 255)

OVERLAYS = {
    "overlays": 2,
    "overlay0_overlay": "red.png", "overlay0_descs": 1,
    "overlay0_desc0": "overlay_next, 2, 4, rect, 2, 4",
    "overlay1_overlay": "blue.png", "overlay1_descs": 1,
    "overlay1_desc0": "a|save_state, 6, 4, rect, 2, 4",
}


class Controls(desktop.TestCase):
    def playing(self, video_driver, **settings):
        self.configure(video_driver=video_driver, input_driver="sdl2", video_fullscreen=False,
                       video_scale=3, pause_nonactive=False, video_font_enable=False, **settings)
        return self.running(self.write("game.tst", "a game"))

    def saved_machine(self):
        state = self.home / "game.state"
        return state.exists() and frontend.read_machine(state)

    def colour_at_pointer(self):
        x, y = (int(part.split(":")[1]) for part in self.xdotool("getmouselocation").split()[:2])
        return ImageGrab.grab(xdisplay=self.env["DISPLAY"]).getpixel((x, y))

    def test_the_default_keys_play_save_and_quit(self):
        with self.playing("sdl2"):
            window = self.wait_for("window", self.window)
            self.xdotool("windowfocus", "--sync", window, "keydown", "z", "keydown", "Up")
            self.assertEqual(self.press_until("F2", "state", self.saved_machine).buttons1, B | UP)
            self.xdotool("keydown", "Escape")
            self.process.wait(harness.RUN_SECONDS)

    def test_clicks_turn_the_overlays_page_and_press_its_buttons(self):
        Image.new("RGB", (8, 8), RED).save(self.home / "red.png")
        Image.new("RGB", (8, 8), BLUE).save(self.home / "blue.png")
        overlay = self.write("pad.cfg", frontend.config_text(OVERLAYS))
        with self.playing("gl", input_overlay=overlay, input_overlay_opacity=1):
            window = self.wait_for("window", self.window)
            self.xdotool("windowfocus", "--sync", window, "mousemove", "--window", window, "40", "70")
            self.wait_for("first page", lambda: self.colour_at_pointer() == RED)
            self.xdotool("mousedown", "1")
            self.wait_for("second page", lambda: self.colour_at_pointer() == BLUE)

            # The other button can be pressed once the finger has left the first.
            def press_other_button():
                self.xdotool("mousemove", "--window", window, "40", "70", "sleep", "0.2",
                             "mousemove", "--window", window, "150", "70", "sleep", "0.2")
                return self.saved_machine()
            self.assertEqual(self.wait_for("state", press_other_button).buttons1, A)

    def test_each_tap_of_the_screenshot_key_is_a_shot(self):
        """Taps quicker than a frame, as a player's are while a shot is written."""
        self.program = "vispar"
        shots = self.home / "shots"
        self.configure(video_driver="gl", input_driver="sdl2", video_fullscreen=False,
                       video_scale=3, pause_nonactive=False, screenshot_directory=shots)
        with self.running(self.cartridge("demo.sfc")):
            window = self.wait_for("window", self.window)
            self.xdotool("windowfocus", "--sync", window, *["key", "F8", "sleep", "0.15"] * 5)
            self.wait_for("five shots", lambda: len(list(shots.glob("*.png"))) == 5)


if __name__ == "__main__":
    unittest.main()
