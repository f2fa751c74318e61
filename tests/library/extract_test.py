"""The extraction task on archives from Python, against unzip."""

import subprocess
import unittest
import zipfile

import probe


class Extraction(probe.TestCase):
    PROGRAM = "tests/library/library-probe"

    def archive(self, *members, name="pack.zip"):
        with zipfile.ZipFile(self.home / name, "w", zipfile.ZIP_DEFLATED) as file:
            for member in members:
                file.writestr(member, "" if member.endswith("/") else member * 50)
        return name

    def files(self):
        return sorted(str(path.relative_to(self.home)) for path in self.home.rglob("*")
                      if path.is_file())

    def test_gives_what_unzip_gives(self):
        name = self.archive("a/", "a/b.txt", "c..txt", "d/e.zip#f/g #1", name="PACK.ZIP")
        self.assertEqual(self.probe_paths("extract", [name]), ["done"])
        subprocess.run(["unzip", "-q", name, "-d", "expected"], cwd=self.home, check=True)
        subprocess.run(["diff", "-r", "expected", "out"], cwd=self.home, check=True)

    def test_a_subdirectory_is_matched_by_its_whole_name(self):
        name = self.archive("assets/", "assets/x.png", "assets/y/z", "assets2/no", "other/no")
        self.assertEqual(self.probe_paths("assets", [name]), ["done"])
        self.assertEqual(self.files(), ["out/x.png", "out/y/z", name])

    def test_a_name_that_leads_outside_fails_and_is_not_written(self):
        for member in ("../x", "assets/../../x", f"{self.home}/x"):
            for command in ("extract", "assets"):
                self.assertEqual(self.probe_paths(command, [self.archive(member, "assets/later")]),
                                 [f"Failed to deflate {member}."])
                self.assertEqual(self.files(), ["pack.zip"])

    def test_damage_is_reported(self):
        data = (self.home / self.archive("a", "b")).read_bytes()
        self.write("cut.zip", data[:-5])
        self.write("flipped.zip", data[:33] + bytes([data[33] ^ 1]) + data[34:])
        self.assertEqual(self.probe_paths("extract", ["cut.zip", "flipped.zip"]),
                         ["Failed to deflate cut.zip.", "Failed to deflate out/a."])
        self.assertEqual(list(self.home.glob("out/*")), [])


if __name__ == "__main__":
    unittest.main()
