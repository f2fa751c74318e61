"""Listens to the demonstration cartridge, which sends its driver and samples through the boot ROM."""

import unittest
import wave

import numpy

import harness

RATE = 32000
FRAMES_PER_SECOND = 59.99774
TICK_SECONDS = 0.22 * 8000 / (131 * FRAMES_PER_SECOND)  # the timer steps on every other line

# The first two bars of the tune: the tick, and the note in semitones from A4.
MELODY = [(0, 7), (2, 10), (4, 15), (6, 14), (7, 10), (8, 12), (11, 7), (12, 3), (14, 7)]


def strongest_hertz(samples, lowest):
    spectrum = numpy.abs(numpy.fft.rfft(samples * numpy.hanning(len(samples)), RATE))
    return lowest + spectrum[lowest:].argmax()


class DemoSound(harness.TestCase):
    def listen(self, frames, *options):
        self.write("demo.sfc", (harness.BUILD_DIR / "cartridges/demo.sfc").read_bytes())
        self.run_program("vispar-headless", "demo.sfc", "--frames", frames, "--wav", "tune.wav",
                         *options)
        with wave.open(str(self.home / "tune.wav")) as recording:
            self.assertEqual(recording.getframerate(), RATE)
            samples = numpy.frombuffer(recording.readframes(-1), "<i2").reshape(-1, 2)
        self.assertAlmostEqual(len(samples), frames * RATE / FRAMES_PER_SECOND, delta=1)
        self.assertLess(numpy.abs(samples.astype(int)).max(), 32767)
        return samples.mean(axis=1)

    def assert_note(self, samples, tick, semitones):
        start = int((tick + 0.15) * TICK_SECONDS * RATE)
        heard = strongest_hertz(samples[start:start + 4096], lowest=450)
        self.assertAlmostEqual(heard, 440 * 2 ** (semitones / 12), delta=3, msg=f"tick {tick}")

    def test_the_tune_is_in_tune_and_in_time(self):
        samples = self.listen(220)
        samples = samples[numpy.flatnonzero(samples)[0]:]
        for tick, semitones in MELODY:
            self.assert_note(samples, tick, semitones)

    def test_the_tune_goes_on_in_a_new_process(self):
        before = self.listen(40, "--save-state", "tune.state")
        after = self.listen(180, "--load-state", "tune.state")
        samples = numpy.concatenate([before[numpy.flatnonzero(before)[0]:], after])
        for tick, semitones in MELODY[2:]:
            self.assert_note(samples, tick, semitones)


if __name__ == "__main__":
    unittest.main()
