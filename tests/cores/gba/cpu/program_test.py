"""Hand-written programs that check themselves, and programs that press on the recompiler's limits."""

import itertools
import pathlib
import re
import struct
import unittest

import guest

PROGRAMS = pathlib.Path(__file__).parent / "programs"
CHECKS = 0x02030000
CHECK = struct.Struct("<III")  # found, expected, line

# "expect REGISTER, VALUE" fills the next slot at CHECKS, and keeps the flags. It uses r11 and r12 in
# ARM code, and r6 and r7 in Thumb code. A last slot shows that the program got to its end.
MACROS = f"""
        .equ    IO, 0x04000000                  @ and the offsets of registers from there
        .equ    TM0CNT, 0x100
        .equ    INTERRUPTS, 0x200
        .equ    IE, 0x000                       @ from INTERRUPTS
        .equ    IF, 0x002
        .equ    IME, 0x008
        .equ    TIMER0, 1 << 3                  @ a request in IE and IF
        .equ    IWRAM, 0x03000000

        .set    slot, {CHECKS}
        .macro  note address, scratch, line, register, value:vararg
        ldr     \\address, .Lvalues\\@
        str     \\register, [\\address]
        ldr     \\scratch, .Lvalues\\@ + 4
        str     \\scratch, [\\address, #4]
        ldr     \\scratch, .Lvalues\\@ + 8
        str     \\scratch, [\\address, #8]
        b       .Lafter\\@
        .pool
        .balign 4
.Lvalues\\@:
        .word   slot, \\value, \\line
.Lafter\\@:
        .set    slot, slot + {CHECK.size}
        .endm

        @ Has the BIOS call `handler` for the interrupts that `requests` enables, and leaves the
        @ address of the I/O registers in r10 and that of the interrupt registers in r8.
        .macro  handle_interrupts handler, requests
        mov     r10, #IO
        add     r8, r10, #INTERRUPTS
        ldr     r0, =\\handler
        str     r0, [r10, #-4]
        mov     r0, #\\requests
        strh    r0, [r8, #IE]
        .endm

        @ Copies the ARM code from `first` to `last` to `place` and calls it there, in Thumb state
        @ when `thumb` is 1. Uses r0 to r3.
        .macro  call_at place, first, last, thumb=0
        ldr     r0, =\\first
        ldr     r1, =\\last
        ldr     r2, =\\place
1:      ldr     r3, [r0], #4
        str     r3, [r2], #4
        cmp     r0, r1
        bcc     1b
        ldr     r2, =\\place + \\thumb
        mov     lr, pc
        bx      r2
        .endm

        .macro  call_in_iwram first, last, thumb=0
        call_at 0x03000000, \\first, \\last, \\thumb
        .endm

        @ Waits for the start of a line, whose 1006 cycles before H-blank are one slice. `io` holds the
        @ address of the I/O registers.
        .macro  line_start io, scratch
1:      ldrh    \\scratch, [\\io, #4]             @ DISPSTAT
        tst     \\scratch, #2                     @ H-blank
        beq     1b
2:      ldrh    \\scratch, [\\io, #4]
        tst     \\scratch, #2
        bne     2b
        b       3f
3:
        .endm

        @ Restarts timer 0 at full speed at the start of a line, and leaves the address of its
        @ registers in r9.
        .macro  restart_timer
        mov     r9, #IO
        line_start r9, r0
        add     r9, r9, #TM0CNT
        mov     r0, #0
        strh    r0, [r9, #2]
        mov     r0, #0x80
        strh    r0, [r9, #2]
        .endm

        @ Sets DMA 3 up to copy `units` from `source` to `destination`, and leaves in r0 how much
        @ longer a write of `control` and then `body`, up to the timer's next read, take than the
        @ same write without the enable bit. `setup` comes right before the writes. Returns.
        .macro  time_dma_start source, destination, units, control, body, setup=
        restart_timer
        ldr     r10, =IO + 0xD4                 @ DMA 3
        ldr     r0, =\\source
        ldr     r1, =\\destination
        stmia   r10, {{r0, r1}}
        mov     r0, #\\units
        strh    r0, [r10, #8]
        ldr     r2, =\\control
        bic     r3, r2, #0x8000
        \\setup
        ldrh    r6, [r9]
        strh    r3, [r10, #10]
        \\body
        ldrh    r7, [r9]
        sub     r4, r7, r6
        ldrh    r6, [r9]
        strh    r2, [r10, #10]
        \\body
        ldrh    r7, [r9]
        sub     r0, r7, r6
        sub     r0, r0, r4
        bx      lr
        .pool
        .endm
"""


class Programs(guest.TestCase):
    def check(self, source, frames=5):
        """Runs a program in which every `expect` has to be reached, and to hold."""
        lines = source.splitlines() + ["expect r0, 0", "b ."]
        text, scratch = [MACROS], "r12, r11"
        for number, line in enumerate(lines, 1):
            scratch = {".arm": "r12, r11", ".thumb": "r7, r6"}.get(line.strip(), scratch)
            text.append(re.sub(r"\bexpect ", f"note {scratch}, {number}, ", line))
        self.build("\n".join(text))
        output = self.play(frames)

        slots = self.state(guest.EWRAM_IN_STATE + CHECKS % 0x40000)[:CHECK.size * 1000]
        *checks, last = itertools.takewhile(lambda slot: slot[2], CHECK.iter_unpack(slots))
        for found, expected, line in checks:
            self.assertEqual(hex(found), hex(expected), f"line {line}: {lines[line - 1]}")
        self.assertEqual(last[2], len(lines) - 1, "the last line that was reached")
        return output

    def test_hand_written_programs(self):
        for path in sorted(PROGRAMS.glob("*.s")):
            with self.subTest(path.name):
                self.check(path.read_text())

    def test_stack_transfers_follow_sp_when_the_game_is_configured_so(self):
        self.write("game_config.txt",
                   "game_name = \ngame_code = \nvender_code = \niwram_stack_optimize = no\n")
        self.check("""
            ldr     sp, =0x02000100
            mov     r1, #7
            push    {r0, r1}
            ldr     r2, [sp, #4]
            expect  r2, 7""")

    def test_a_chain_of_thousands_of_calls(self):
        self.check("""
            mov     r0, #0
            .rept   5000
            add     r0, r0, #1
            bl      . + 8
            .word   0
            .endr
            expect  r0, 5000""")

    def test_the_longest_blocks_and_more_code_than_a_cache_holds(self):
        # Each block of 1024 of these ends far from its head, and all of them take more than a cache.
        output = self.check("""
            mov     r1, #0x03000000
            mov     r0, #0
            mov     lr, #2
again:      .rept   4
            .rept   8190
            ldm     r1, {r2-r12}
            .endr
            add     r0, r0, #1
            bvc     . + 4
            .endr
            subs    lr, lr, #1
            bne     again
            expect  r0, 8""")
        self.assertNotIn("block", output)  # cut in silence

    def test_a_call_cut_in_two_by_the_end_of_a_block(self):
        self.check("""
            add     r0, pc, #1
            bx      r0
            .thumb
            .rept   1023
            movs    r0, #1
            .endr
            bl      far
            .space  0x2000
far:        mov     r0, lr
            expect  r0, far - 0x2000 + 1""")

    def test_a_block_with_too_many_exits_is_cut(self):
        output = self.check("""
            movs    r0, #0
            .rept   300
            add     r0, r0, #1
            bne     . + 8
            .endr
            expect  r0, 300""")
        self.assertNotIn("exits", output)  # cut in silence

    def count_passes(self, loop):
        self.build(loop)
        self.play(1)
        return struct.unpack_from("<I", self.state())[0]

    def test_the_cycles_run_past_a_slice_are_charged_to_the_next(self):
        # From ROM, with the wait states of a reset, an ARM fetch takes 6 cycles, or 8 when it is
        # nonsequential: for a store, and without the prefetch buffer for an instruction with an
        # internal cycle. A taken branch adds 8 + 6 for the fetches at its target, an access to
        # IWRAM 1 and a load an internal cycle. The passes fill the 160 lines up to the frame's
        # end, less the start-up, and more by what the last slice runs past it.
        for body, cycles in [("", 26), ("ldr r1, [sp]", 36), ("str r1, [sp]", 35),
                             ("ldm sp, {r1-r4}", 39)]:
            with self.subTest(body):
                passes = self.count_passes(f"2: add r0, r0, #1; {body}; b 2b")
                self.assertAlmostEqual(passes, 160 * 1232 // cycles, delta=1)

    def test_an_idle_loop_ends_the_slice_each_time(self):
        self.write("game_config.txt", "game_name = \ngame_code = \nvender_code = \n"
                                      "idle_loop_eliminate_target = 080000d4\n")
        self.assertEqual(self.count_passes("2: add r0, r0, #1; b 2b"), 320)

    def test_a_loop_of_indirect_branches_ends_each_slice_soon_after_it(self):
        # In the ROM mirror at 0x0A000000 a pass takes 40 cycles: 10 for each instruction, too few
        # for straight code to test the budget, and 20 for the two fetches where the branch lands.
        # An indirect branch tests it, and the passes fill the 160 lines up to the frame's end.
        passes = self.count_passes("ldr r1, =2f + 0x02000000; bx r1; 2: add r0, r0, #1; bx r1")
        self.assertAlmostEqual(passes, 160 * 1232 // 40, delta=1)

    def test_code_runs_from_every_region(self):
        # Palette and OAM hold code as RAM does, and what runs there is read afresh each time: the
        # second call finds the opcode that replaced the first. Where nothing answers, the bus
        # keeps the word that the load into r15 left on it, and that is what runs, over and over:
        # 0x012FFF18 in region 1 is "bxeq r8", which comes back.
        self.check("""
            ldr     r4, =0xE3A00005                 @ mov r0, #5
            ldr     r5, =0xE12FFF1E                 @ bx lr
            ldr     r1, =0x05000000
            stmia   r1, {r4, r5}
            mov     lr, pc
            bx      r1
            expect  r0, 5
            add     r4, r4, #1
            str     r4, [r1]
            mov     lr, pc
            bx      r1
            expect  r0, 6
            ldr     r4, =0x47702007                 @ movs r0, #7; bx lr
            ldr     r1, =0x07000000
            str     r4, [r1]
            add     r1, r1, #1
            mov     lr, pc
            bx      r1
            expect  r0, 7
            adr     r8, 1f
            ldr     r1, =far
            cmp     r0, r0
            ldr     pc, [r1]
far:        .word   0x012FFF18
1:          expect  r0, 7""")

if __name__ == "__main__":
    unittest.main()
