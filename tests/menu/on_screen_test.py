"""Every renderer draws the menu of a real program on an X server, and answers to the pad."""

import contextlib
import unittest

import numpy
from PIL import Image, ImageGrab

import desktop

RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)
BLACK, WHITE = (0, 0, 0), (255, 255, 255)
VIVO_BLUE, VIVO_HIGHLIGHT, VIVO_TABS = (33, 150, 242), (227, 242, 252), (250, 250, 250)
NUVEX_HIGHLIGHT = 0.9 * 255 * numpy.array([0.22, 0.6, 0.74])  # under a black veil of 10%
LUMO_SELECTION = 0x66, 0xFF, 0x66
TOLERANCE = 6

# voz in a window 1280 wide, at two thirds of its full size.
VOZ_CATEGORY, VOZ_NEXT_CATEGORY = (357, 192), (490, 192)
VOZ_ENTRY, VOZ_BOXART = (357, 320), (1000, 400)
VOZ_ICONS = "assets/voz/monochrome/png/"

BLUE_SHADER = """
#ifdef VERTEX
attribute vec2 VertexCoord;
uniform mat4 MVPMatrix;
void main() { gl_Position = MVPMatrix * vec4(VertexCoord, 0.0, 1.0); }
#else
void main() { gl_FragColor = vec4(0.0, 0.0, 1.0, 1.0); }
#endif
"""


def like(pixels, colour):
    return (abs(pixels.astype(int) - colour) <= TOLERANCE).all(axis=-1)


class OnScreen(desktop.TestCase):
    """Each class built on this one is named in tabbed/CMakeLists.txt."""

    program = "vispar"
    screen_size = 1280, 720

    def picture(self, name, colour):
        Image.new("RGBA", (16, 16), colour).save(self.write(name + ".png", b""))

    @contextlib.contextmanager
    def menu(self, renderer, *arguments, **settings):
        self.configure(**dict(
            menu_driver=renderer, video_driver="gl", video_context_driver="sdl_gl",
            video_fullscreen=True, pause_nonactive=False, stdin_cmd_enable=True,
            lumo_show_start_screen=False, assets_directory=self.home / "assets",
            playlist_directory=self.home / "lists") | settings)
        with self.running(*arguments or ["--menu"]):
            self.send()
            yield

    def screen(self):
        return numpy.asarray(ImageGrab.grab(xdisplay=self.env["DISPLAY"]))

    def expect(self, colours):
        """Waits until every point (x, y) has its colour."""
        def shows():
            screen = self.screen()
            return all(like(screen[y, x], colour) for (x, y), colour in colours.items())
        self.wait_for(f"picture with {colours}", shows)

    def top_of(self, colour, below=0):
        """Waits for a colour further down than `below`, and gives its first line there."""
        def lines():
            return list(numpy.flatnonzero(like(self.screen()[below:], colour).any(axis=1)))
        return below + self.wait_for(f"{colour} below line {below}", lines)[0]


class Lumo(OnScreen):
    def test_lumo_moves_its_selection_with_both_video_drivers(self):
        for video_driver in "gl", "sdl2":
            with self.subTest(video_driver), self.menu(
                    "lumo", video_driver=video_driver, video_fullscreen=False, video_scale=3,
                    menu_linear_filter=False, menu_title_color="0xFFFF0000"):
                # Rows begin at line 26 of 240, and are 11 apart.
                self.assertIn(self.top_of(LUMO_SELECTION) // 3, range(26, 37))
                self.send("MENU_DOWN")
                self.wait_for("second row",
                              lambda: self.top_of(LUMO_SELECTION) // 3 in range(37, 48))

    def test_a_shader_preset_chosen_in_the_menu_colours_the_game(self):
        self.write("shaders/blue.glsl", BLUE_SHADER)
        self.write("shaders/blue.glslp", "shaders = 1\nshader0 = blue.glsl\n")
        with self.menu("lumo", self.cartridge("snes-timing.sfc"),
                       video_shader_dir=self.home / "shaders"):
            self.expect({VOZ_ENTRY: GREEN})
            # Quick Menu, its last row, Load Shader Preset, and the file below "..".
            for command in "TOGGLE A UP A DOWN A DOWN A TOGGLE".split():
                self.send("MENU_" + command)
            self.expect({VOZ_ENTRY: BLUE})


class Nuvex(OnScreen):
    def test_nuvex_draws_its_tabs(self):
        with self.menu("nuvex"):
            self.expect({(5, 5): NUVEX_HIGHLIGHT, (600, 62): NUVEX_HIGHLIGHT})


class Vivo(OnScreen):
    def test_vivo_without_icons(self):
        self.write("assets/vivo/main_tab_active.png", "damaged")
        with self.menu("vivo"):
            self.expect({(1200, 65): VIVO_BLUE, (1200, 100): VIVO_HIGHLIGHT, (1200, 160): WHITE,
                         (213, 687): VIVO_TABS, (213, 718): VIVO_BLUE, (1066, 718): VIVO_TABS})
            self.assertIn(self.top_of((0x21, 0x21, 0x21)), range(80, 100))
            self.send("MENU_DOWN")
            self.expect({(1200, 100): WHITE, (1200, 160): VIVO_HIGHLIGHT})
            self.send("MENU_LEFT")
            self.expect({(213, 718): VIVO_TABS, (1066, 718): VIVO_BLUE})

    def test_vivo_with_icons_and_a_wallpaper(self):
        for name, colour in (("main_tab_active", RED), ("settings_tab_passive", GREEN),
                             ("settings_tab_active", BLUE), ("back", YELLOW), ("paper", BLACK)):
            self.picture("assets/vivo/" + name, colour)
        with self.menu("vivo", menu_wallpaper=self.home / "assets/vivo/paper.png"):
            self.expect({(213, 687): RED, (1066, 687): GREEN, (1200, 160): (178, 178, 178)})
            self.send("MENU_LEFT")
            self.expect({(1066, 687): BLUE})
            self.send("MENU_A")
            self.expect({(30, 30): YELLOW, (1066, 718): (178, 178, 178)})


class Voz(OnScreen):
    def test_voz_without_icons_shades_the_game_and_leaves_no_squares(self):
        # The cartridge's middle band is green.
        with self.menu("voz", self.cartridge("snes-timing.sfc")):
            self.expect({VOZ_ENTRY: GREEN})
            self.send("MENU_TOGGLE")
            self.expect({VOZ_CATEGORY: (64, 0, 0), VOZ_ENTRY: (0, 64, 0)})
            self.assertIn(self.top_of(WHITE, below=250), range(300, 320))

    def test_voz_with_a_theme_and_box_art_also_after_a_restart_of_the_video(self):
        for name, colour in (("kestavane", RED), ("settings", WHITE), ("bg", BLUE),
                             ("Birds", GREEN), ("Birds-content", YELLOW)):
            self.picture(VOZ_ICONS + name, colour)
        self.write("lists/Birds.lpl", "".join(f"/{name}.sfc\n{name}\nDETECT\nDETECT\n0|crc\nBirds\n"
                                              for name in ("../Escaped", "Owl")))
        self.picture("art/Birds/Named_Snaps/Owl", RED)
        self.picture("art/Birds/Escaped", GREEN)

        with self.menu("voz", menu_boxart_enable=True, boxarts_directory=self.home / "art"):
            self.expect({VOZ_CATEGORY: RED, VOZ_NEXT_CATEGORY: (128, 128, 255), VOZ_ENTRY: BLUE})
            self.send("MENU_LEFT")
            playlist = {VOZ_CATEGORY: GREEN, VOZ_NEXT_CATEGORY: BLUE, VOZ_ENTRY: YELLOW}
            self.expect(playlist | {VOZ_BOXART: BLUE})
            self.send("MENU_DOWN")
            self.expect(playlist | {VOZ_BOXART: RED})

            self.picture("art/Birds/Named_Snaps/Owl", WHITE)
            self.send("FULLSCREEN_TOGGLE")
            self.send("FULLSCREEN_TOGGLE")
            self.expect(playlist | {VOZ_BOXART: WHITE})
            self.send("MENU_UP")
            self.expect(playlist | {VOZ_BOXART: BLUE})


class SmallWindow(OnScreen):
    def test_each_can_be_worked_in_a_small_window_and_without_the_gl(self):
        for renderer in "voz", "vivo", "nuvex":
            for video_driver in "gl", "sdl2":
                with self.subTest(renderer=renderer, video_driver=video_driver), self.menu(
                        renderer, video_driver=video_driver, video_fullscreen=False, video_scale=1):
                    for command in "LEFT", "RIGHT", "RIGHT", "DOWN", "A", "DOWN", "B":
                        self.send("MENU_" + command)


if __name__ == "__main__":
    unittest.main()
