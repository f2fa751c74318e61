"""The installed layout."""

import subprocess
import unittest

import frontend
import harness


class Install(frontend.TestCase):
    def test_an_installed_program_enters_itself_in_the_history(self):
        folder = self.home / ".config/kestavane"
        subprocess.run(["cmake", "--install", harness.BUILD_DIR, "--prefix", folder], check=True)
        self.assertEqual(sorted(path.name for path in (folder / "cores").iterdir()),
                         ["sorvik.elf", "sorvik.info", "vispar.elf", "vispar.info"])

        self.program = folder / "cores/vispar.elf"
        game = self.write("demo.sfc", (harness.BUILD_DIR / "cartridges/demo.sfc").read_bytes())
        self.run_frontend(game)
        history = next(folder.rglob("*.lpl")).read_text().splitlines()
        self.assertEqual((history[0], history[2]), (str(game), str(self.program)))


if __name__ == "__main__":
    unittest.main()
