"""A running vispar is driven from outside."""

import unittest

from PIL import Image

import frontend
import harness
import network


class CommandSession(frontend.TestCase):
    def take_screenshot_and_quit(self, send, **settings):
        game = (harness.BUILD_DIR / "cartridges" / "demo.sfc").read_bytes()
        port = network.free_port()
        player = network.Instance(self, "vispar", "demo.sfc", files={"demo.sfc": game},
                                  video_gpu_screenshot=False, fastforward_ratio=1.0,
                                  network_cmd_enable=True, network_cmd_port=port, **settings)
        player.wait_for_log(f"Bringing up command interface on port {port}.")

        def taken():
            send(player, port, "SCREENSHOT")
            return list(player.folder.glob(".config/kestavane/screenshots/*.png"))
        network.wait_until(taken, "a screenshot")
        send(player, port, "QUIT")
        player.finish()
        with Image.open(next(player.folder.glob(".config/kestavane/screenshots/*.png"))) as picture:
            self.assertEqual(picture.size, (256, 224))

    def test_by_another_instance(self):
        self.take_screenshot_and_quit(lambda _, port, word: self.run_program(
            "vispar", "--command", f"{word};localhost;{port}"))

    def test_by_standard_input(self):
        self.take_screenshot_and_quit(lambda player, _, word: player.type(word + "\n"),
                                      stdin_cmd_enable=True)

    def test_an_unknown_command_fails_with_a_list_of_the_known_ones(self):
        output = self.run_program("vispar", "--command", "DANCE", status=1)
        self.assertIn('Command "DANCE" is not recognized by the program.', output)
        self.assertIn("\t\tMENU_B\n\t\tSET_SHADER <shader path>\n", output)


if __name__ == "__main__":
    unittest.main()
