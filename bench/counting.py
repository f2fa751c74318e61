"""Runs MIPS programs under qemu-user, and counts the instructions that each function executes."""

import bisect
import collections
import os
import pathlib
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
PLUGIN_SOURCE = ROOT / "bench/count_plugin.c"
PLUGIN = ROOT / "build/count_plugin.so"
QEMU = ["qemu-mipsel", "-L", str(ROOT / "build/sysroot")]
MIPS = ROOT / "build/mipsel"

NULL_SETTINGS = f"""
video_driver = "null"
audio_driver = "null"
input_driver = "null"
input_joypad_driver = "null"
system_directory = "{MIPS}/system"
"""


def build(preset, *targets):
    script = f"source scripts/common.sh; build {preset} {' '.join(targets)}"
    subprocess.run(["bash", "-ec", script], cwd=ROOT, check=True)


def scratch_environment(folder):
    return dict(os.environ, HOME=folder, XDG_CONFIG_HOME=folder)


def frontend_command(program, cartridge, folder, frames, settings=""):
    """Plays a cartridge in a real program on the null drivers, with its files in `folder`."""
    config = pathlib.Path(folder, "kestavane.cfg")
    config.write_text(NULL_SETTINGS + settings)
    return [MIPS / program, "--config", config, f"--max-frames={frames}", cartridge]


def build_plugin():
    if not PLUGIN.exists() or PLUGIN.stat().st_mtime < PLUGIN_SOURCE.stat().st_mtime:
        subprocess.run(["cc", "-O2", "-shared", "-fPIC", "-o", PLUGIN, PLUGIN_SOURCE], check=True)


def symbols_of(program):
    """(start, end, name) in order of address. Generated code is named after its array."""
    listing = subprocess.check_output(["mipsel-linux-gnu-nm", "-nSC", program], text=True)
    symbols = []
    for line in listing.splitlines():
        fields = line.split(maxsplit=3)
        if len(fields) == 4 and len(fields[2]) == 1 and len(fields[1]) == 8:
            start = int(fields[0], 16)
            symbols.append((start, start + int(fields[1], 16), fields[3]))
    return symbols


def count(command, output=sys.stderr, **options):
    """Runs a command and returns a Counter of instructions by function."""
    build_plugin()
    symbols = symbols_of(command[0])
    starts = [start for start, _, _ in symbols]
    counts = collections.Counter()
    with tempfile.NamedTemporaryFile("r") as report:
        environment = dict(options.pop("env", os.environ), KESTAVANE_COUNTS=report.name)
        subprocess.run([*QEMU, "-plugin", PLUGIN, *map(str, command)], env=environment,
                       stdout=output, stderr=output, check=True, **options)
        for line in report:
            address, executed = map(int, line.split())
            start, end, name = symbols[bisect.bisect_right(starts, address) - 1]
            counts[name if start <= address < end else "(libraries and unnamed code)"] += executed
    return counts


def print_profile(counts, divisor=1, rows=30):
    for name, executed in counts.most_common(rows):
        print(f"{executed // divisor:14,} {100 * executed / counts.total():5.1f}%  {name[:130]}")
