"""Includes point one way: the lower areas know nothing of those above them."""

import re
import unittest

import harness

MAY_INCLUDE = {
    "api": (),
    "ruzidaze-common": (),
    "ruzidaze-db": ("ruzidaze-common",),
    "cores/gba": ("api", "ruzidaze-common"),
    "cores/snes": ("api", "ruzidaze-common"),
}


class LayeringTest(unittest.TestCase):
    def test_areas_include_only_what_lies_below_them(self):
        for area, below in MAY_INCLUDE.items():
            allowed = tuple(f"{folder}/" for folder in (area, *below))
            for source in (harness.SOURCE_DIR / "src" / area).rglob("*.*"):
                for header in re.findall(r'^#include "(.*)"', source.read_text(), re.MULTILINE):
                    self.assertTrue(header.startswith(allowed), f"{source} includes {header}")


if __name__ == "__main__":
    unittest.main()
