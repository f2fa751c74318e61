"""./check names the reason of every test, and every part of a test, that skipped."""

import pathlib
import subprocess
import tempfile
import unittest

import harness

# A ctest log as ctest writes it: a GoogleTest case that skips with a reason, the same case in its
# program's whole run, one that gives none, a script that skips a test and a part of another, and
# a test that passes.
LOG = """\
Start testing: Dec 30 21:57 UTC
----------------------------------------------------------
1/5 Testing: Spc700.Cases
1/5 Test: Spc700.Cases
Command: "snes_sound_test" "--gtest_filter=Spc700.Cases"
Output:
----------------------------------------------------------
[ RUN      ] Spc700.Cases
../../tests/spc700_test.cpp:49: Skipped
no public test data at
/data/spc700

[  SKIPPED ] Spc700.Cases (0 ms)
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Spc700.Cases
<end of output>
Test time =   0.01 sec
----------------------------------------------------------
Test Pass Reason:
Skip regular expression found in output. Regex=[\\[  SKIPPED \\]]
"Spc700.Cases" end time: Dec 30 21:57 UTC
----------------------------------------------------------

2/5 Testing: snes_sound_test
2/5 Test: snes_sound_test
Output:
----------------------------------------------------------
[ RUN      ] Spc700.Cases
../../tests/spc700_test.cpp:49: Skipped
no public test data at
/data/spc700

[  SKIPPED ] Spc700.Cases (0 ms)
[ RUN      ] Spc700.Silent
../../tests/spc700_test.cpp:60: Skipped

[  SKIPPED ] Spc700.Silent (0 ms)
<end of output>
Test time =   0.01 sec
----------------------------------------------------------
Test Passed.

3/5 Testing: cartridges
3/5 Test: cartridges
Output:
----------------------------------------------------------
test_each (__main__.Cartridges.test_each) ...
  test_each (__main__.Cartridges.test_each) [irq.smc] (line=3) ... skipped 'still fails: 12'
test_suite (__main__.Cartridges.test_suite) ... skipped "no public test data at /data/gba"
test_other (__main__.Cartridges.test_other) ... ok

OK (skipped=2)
<end of output>
Test time =   0.21 sec
----------------------------------------------------------
Test Passed.

4/5 Testing: Plain.Passes
4/5 Test: Plain.Passes
Output:
----------------------------------------------------------
[ RUN      ] Plain.Passes
[       OK ] Plain.Passes (0 ms)
<end of output>
Test time =   0.01 sec
----------------------------------------------------------
Test Passed.
"""


class Skips(unittest.TestCase):
    def test_every_skip_is_listed_once_with_its_reason(self):
        with tempfile.TemporaryDirectory() as build:
            log = pathlib.Path(build) / "Testing/Temporary/LastTest.log"
            log.parent.mkdir(parents=True)
            log.write_text(LOG)
            printed = subprocess.run([harness.SOURCE_DIR / "scripts/skips", build], check=True,
                                     capture_output=True, text=True).stdout
        self.assertEqual(printed.splitlines(), [
            "Skipped: Spc700.Cases: no public test data at /data/spc700",
            "Skipped: Spc700.Silent: no reason given",
            "Skipped: cartridges — test_each (__main__.Cartridges.test_each) [irq.smc] (line=3): "
            "still fails: 12",
            "Skipped: cartridges — test_suite (__main__.Cartridges.test_suite): no public test data "
            "at /data/gba",
            f"4 skipped in {build}"])


if __name__ == "__main__":
    unittest.main()
