"""./run as a new player starts it, on a machine without a display."""

import pathlib
import shutil
import subprocess
import unittest

import harness


@unittest.skipUnless(harness.BUILD_DIR == harness.SOURCE_DIR / "build" / "host",
                     "./run plays what is built in build/host, and this is another build")
class RunScript(harness.TestCase):
    def test_a_run_without_display_makes_nothing_in_the_home(self):
        result = subprocess.run([harness.SOURCE_DIR / "run"], env=self.env, cwd=self.home,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                timeout=harness.RUN_SECONDS)
        self.assertEqual(result.returncode, 0, result.stdout)
        picture = pathlib.Path(result.stdout.splitlines()[-1])
        self.addCleanup(shutil.rmtree, picture.parent)
        self.assertEqual(picture.suffix, ".png", result.stdout)
        self.assertTrue(picture.is_file())
        # The compiler's cache may be made there, as any build would.
        self.assertEqual([path.name for path in self.home.iterdir() if path.name != ".cache"], [])


if __name__ == "__main__":
    unittest.main()
