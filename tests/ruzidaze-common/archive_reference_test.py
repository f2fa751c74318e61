"""The zip reader against archives from Python and from the zip program."""

import io
import pathlib
import random
import struct
import subprocess
import unittest
import zipfile

import probe

MEMBERS = {
    "docs/": b"",
    "docs/readme.txt": b"read me " * 20,
    "empty": b"",
    "sub/Game #1.GBA": bytes(700000) + random.Random(1).randbytes(5000),
    "other.bin": b"second",
}


def archive(members, method=zipfile.ZIP_DEFLATED, comment=b""):
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", method) as file:
        file.comment = comment
        for name, contents in members.items():
            file.writestr(name, contents)
    return data.getvalue()


def with_directory_field(data, offset, value):
    """The archive with a 32-bit field of its first directory header changed."""
    position = data.index(b"PK\1\2") + offset
    return data[:position] + struct.pack("<I", value) + data[position + 4:]


class Zip(probe.TestCase):
    PROGRAM = "tests/ruzidaze-common/format-probe"

    def extracted(self, index, report):
        """The members that were written for the archive of that number, by name."""
        names = [entry.split(":")[1] for entry in report.split()[:-1]]
        return {bytes.fromhex(name).decode(errors="replace"): path.read_bytes()
                for number, name in enumerate(names)
                if (path := self.home / f"{index}.{number}").exists()}

    def test_members_come_out_as_they_went_in(self):
        for name, contents in MEMBERS.items():
            if not name.endswith("/"):
                self.write(f"tree/{name}", contents)
        streamed = subprocess.run(["zip", "-q", "-", *MEMBERS], cwd=self.home / "tree",
                                  stdout=subprocess.PIPE, check=True).stdout
        false_end = b"PK\5\6" + bytes(18) + b"more comment"
        archives = [archive(MEMBERS), archive(MEMBERS, zipfile.ZIP_STORED, false_end), streamed]

        for index, report in enumerate(self.probe("unzip", archives)):
            self.assertTrue(report.endswith(" end"), report)
            self.assertEqual(self.extracted(index, report), MEMBERS)
            progress = [int(entry.split(":")[0]) for entry in report.split()[:-1]]
            self.assertEqual(progress, sorted(set(progress)))
            self.assertTrue(progress[0] == 0 and 70 < progress[-1] < 100, progress)

    def test_games_are_listed_and_the_first_is_copied_into_the_folder_of_copies(self):
        path = self.write("roms/pack.zip", archive(MEMBERS))
        self.assertEqual(self.probe_paths("list", [path]), ["sub/Game #1.GBA,other.bin"])
        [copy] = self.probe_paths("extract", [path])
        game = pathlib.Path(copy)
        self.assertEqual(game.parent.parent, self.home / "roms/.kestavane-unpacked")
        self.assertEqual(game.name, "Game #1.GBA")
        self.assertEqual(game.read_bytes(), MEMBERS["sub/Game #1.GBA"])
        self.assertEqual(sorted(p.name for p in (self.home / "roms").iterdir()),
                         [".kestavane-unpacked", "pack.zip"])

    def test_a_member_that_belies_the_directory_is_not_written(self):
        crc, size = 16, 24
        archives = [archive({"a": b"text"}, zipfile.ZIP_BZIP2)]
        for method in (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED):
            data = archive({"a": b"text"}, method)
            archives += [with_directory_field(data, *change)
                         for change in ((crc, 1), (size, 3), (size, 5), (size, 0xFFFFFFFF))]
        self.assertEqual(set(self.probe("unzip", archives)), {"0:61! end"})
        self.assertEqual(list(self.home.glob("*.0")), [])

    def test_an_unreadable_directory_fails_the_walk(self):
        data = archive({"a": b"text"})
        archives = [b"", archive({}), data[:-1], with_directory_field(data, 0, 0),
                    with_directory_field(data, 42, 0xFFFFFFF0)]
        self.assertEqual(set(self.probe("unzip", archives)), {"failed"})

    def test_damage_never_gives_wrong_contents(self):
        members = {"a": b"first " * 9, "b": b"second"}
        for index, report in enumerate(self.probe("unzip", probe.damaged(archive(members)))):
            self.assertLessEqual(set(self.extracted(index, report).values()), set(members.values()))


if __name__ == "__main__":
    unittest.main()
