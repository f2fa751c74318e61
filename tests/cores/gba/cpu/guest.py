"""Assembles small programs and runs them as cartridges on the recompiler."""

import subprocess

import harness

EWRAM_IN_STATE = 34211


class TestCase(harness.TestCase):
    def tool(self, *command):
        result = subprocess.run(command, cwd=self.home, capture_output=True)
        self.assertEqual(result.returncode, 0, result.stderr.decode()[:2000])
        return result.stdout

    def build(self, source):
        """Makes the ELF file "program", with both work RAMs as sections, and "program.gba"."""
        self.write("program.s", f"""
            .syntax unified
            .section .ewram, "aw", %nobits
            .space  0x40000
            .section .iwram, "aw", %nobits
            .space  0x8000
            .text
            .global _start
_start:     b       1f
            .org    0xD0
1:
{source}
""")
        self.tool("arm-none-eabi-as", "-mcpu=arm7tdmi", "-o", "program.o", "program.s")
        self.tool("arm-none-eabi-ld", "-Ttext=0x08000000", "--section-start=.ewram=0x02000000",
                  "--section-start=.iwram=0x03000000", "-o", "program", "program.o")
        self.tool("arm-none-eabi-objcopy", "-O", "binary", "-j", ".text", "program", "program.gba")

    def play(self, frames, status=0):
        """Runs the cartridge and returns what the core printed."""
        return self.run_program("sorvik-headless", "program.gba", "--frames", frames, "--save-state",
                                "state", "--system-dir", harness.BUILD_DIR / "system", status=status)

    def state(self, offset=0):
        """The state after the last run. It starts with the registers."""
        return (self.home / "state").read_bytes()[offset:]
