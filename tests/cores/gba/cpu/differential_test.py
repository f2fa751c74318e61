"""Runs seeded random ARM and Thumb code as a cartridge and, from the same bytes, as a Linux program
on qemu's ARMv4T, and compares registers, flags and memory after every case.

What the architecture leaves unpredictable, and misaligned access, is for program_test.py.
"""

import random
import re
import struct
import unittest

import guest

CASES = 3000
EWRAM, IWRAM = 0x02000000, 0x03000000
WINDOW = 256  # bytes at the start of both RAMs; transfers start from its middle
RESULTS = EWRAM + WINDOW
RESULT_NAMES = [f"r{n}" for n in range(15)] + ["flags", "memory"]
RESULT = struct.Struct(f"<{len(RESULT_NAMES)}I")
SP, PC = 13, 15
# The architecture leaves C unpredictable after these; program_test.py has the console's.
MULTIPLY_WITH_FLAGS = re.compile(r"(u|s)?(mul|mla|mull|mlal)s|\.inst\.n 0x43[4-7]")
CARRY = 1 << 29

EDGES = [0, 1, 2, 31, 32, 33, 0xFF, 0x100, 0x101, 0x120, 0x7FFF, 0x8000, 0xFFFF, 0x7FFFFFFE,
         0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFF8000, 0xFFFFFFFE, 0xFFFFFFFF]
CONDITIONS = "eq ne cs cc mi pl vs vc hi ls ge lt gt le".split()
SHIFTS = "lsl lsr asr ror".split()


class Generator(random.Random):
    """Each method named in a subclass's MIX returns a few lines of assembly."""

    def operand(self):
        return self.choice(EDGES) if self.random() < 0.7 else self.getrandbits(32)

    def body(self):
        lines = []
        for _ in range(self.randint(1, 6)):
            piece = getattr(self, self.choice(self.MIX))()
            if self.random() < 0.2:
                piece = [f"b{self.choice(CONDITIONS)} 9f", *piece, "9:"]
            lines += piece
            if any(MULTIPLY_WITH_FLAGS.match(line) for line in piece):
                break  # nothing after it may read C
        return lines

    def register_list(self, pool):
        return sorted(self.sample(pool, self.randint(1, len(pool))))


def braces(numbers):
    return "{" + ", ".join(f"r{n}" for n in numbers) + "}"


class Arm(Generator):
    MIX = ["alu"] * 8 + ["multiply", "single", "single", "halfword", "multiple", "swap", "status"]
    ENTER = LEAVE = []

    def condition(self):
        return self.choice(CONDITIONS) if self.random() < 0.3 else ""

    def register(self, also_pc=False):
        # A few registers often, so that operands and results coincide.
        return self.randrange(3) if self.random() < 0.5 else self.randrange(15 + also_pc)

    def shift(self):
        kind = self.choice(SHIFTS)
        highest = 32 if kind in ("lsr", "asr") else 31
        amount = self.choice([1, 2, highest, self.randint(1, highest)])
        return self.choice(["", ", rrx", f", {kind} #{amount}", f", {kind} #{amount}"])

    def alu(self):
        form = self.randrange(3)
        if form == 0:
            second = f"#{self.choice([0, 1, 2, 0x80, 0xFF, self.getrandbits(8)])}, " \
                     f"{self.choice([0, 2, 8, 24, 2 * self.randrange(16)])}"
        elif form == 1:
            second = f"r{self.register(True)}{self.shift()}"
        else:
            second = f"r{self.register()}, {self.choice(SHIFTS)} r{self.register()}"
        name = self.choice("and eor sub rsb add adc sbc rsc tst teq cmp cmn orr mov bic mvn".split())
        result, first = f"r{self.register()}, ", f"r{self.register(form != 2)}, "
        if name in ("tst", "teq", "cmp", "cmn"):
            return [f"{name}{self.condition()} {first}{second}"]
        first = "" if name in ("mov", "mvn") else first
        return [f"{name}{self.choice(['', 's', 's'])}{self.condition()} {result}{first}{second}"]

    def multiply(self):
        name = self.choice("mul mla umull smull umlal smlal".split())
        a, b, c = self.sample(range(15), 3)
        operands = {"mul": (a, b, self.register()), "mla": (a, b, self.register(), self.register())}
        registers = ", ".join(f"r{n}" for n in operands.get(name, (a, b, c, self.register())))
        return [f"{name}{self.choice(['', 's'])}{self.condition()} {registers}"]

    def point(self, base):
        memory = IWRAM if base == SP else self.choice([EWRAM, IWRAM])
        return [f"mov r{base}, #{memory}", f"orr r{base}, r{base}, #{WINDOW // 2}"]

    def transfer(self, name, size, can_scale):
        base, data, index = self.sample(range(15), 3)
        lines, sign, units = self.point(base), self.choice("+-"), self.randrange(16)
        offset = f"#{sign}{units * size}"
        if self.random() < 0.5:
            scale = 2 if can_scale else 0
            lines.append(f"mov r{index}, #{units * size << scale}")
            offset = f"{sign}r{index}" + (f", {self.choice(SHIFTS[1:])} #2" if can_scale else "")
        address = self.choice([f"[r{base}, {offset}]", f"[r{base}, {offset}]!", f"[r{base}], {offset}"])
        return lines + [f"{name}{self.condition()} r{data}, {address}"]

    def single(self):
        return self.transfer(*self.choice([("ldr", 4), ("str", 4), ("ldrb", 1), ("strb", 1)]), True)

    def halfword(self):
        return self.transfer(*self.choice([("ldrh", 2), ("strh", 2), ("ldrsh", 2), ("ldrsb", 1)]), False)

    def multiple(self):
        name, base = self.choice(["ldm", "stm"]), self.choice([SP, self.register()])
        registers = self.register_list(range(15))
        may_write_back = base not in registers or (name == "stm" and base == registers[0])
        mark = self.choice(["", "!"]) if may_write_back else ""
        mode = self.choice("ia ib da db".split())
        return self.point(base) + [f"{name}{mode}{self.condition()} r{base}{mark}, {braces(registers)}"]

    def swap(self):
        base, data, other = self.sample(range(15), 3)
        name = self.choice(["swp", "swpb"])
        return self.point(base) + [f"{name} r{data}, r{self.choice([data, other])}, [r{base}]"]

    def status(self):
        return [f"msr{self.condition()} cpsr_f, #{self.getrandbits(4) << 28}"]


class Thumb(Generator):
    MIX = ["alu"] * 5 + ["constant"] * 3 + ["shift", "add", "high", "address", "single", "multiple"]
    ENTER = ["add r12, pc, #1", "bx r12", ".thumb"]
    LEAVE = [".balign 4", "bx pc", "nop", ".arm"]

    def low(self):
        return f"r{self.randrange(self.choice([2, 8]))}"

    def raw(self, prefix, bits):
        return [f".inst.n {prefix | self.getrandbits(bits):#x}"]

    def alu(self):
        return self.raw(0x4000, 10)

    def shift(self):
        amount = self.choice([0, 1, 31, self.randrange(32)])
        return self.raw(self.randrange(3) << 11 | amount << 6, 6)

    def add(self):
        return self.raw(0x1800, 11)

    def constant(self):
        name = self.choice(["movs", "cmp", "adds", "subs"])
        return [f"{name} {self.low()}, #{self.choice([0, 1, 32, 255, self.getrandbits(8)])}"]

    def high(self):
        result, source = self.randrange(15), self.randrange(16)
        fields = self.randrange(3) << 8 | result // 8 << 7 | source << 3 | result % 8
        return [f".inst.n {0x4400 | fields:#x}"]

    def address(self):  # from the PC or SP, a step of SP, or a load of the code that follows
        return self.choice([self.raw(0xA000, 12), self.raw(0xB000, 8), self.raw(0x4800, 4)])

    def point(self, base, memory):
        return [f"movs r{base}, #{memory >> 24}", f"lsls r{base}, #24", f"adds r{base}, #{WINDOW // 2}"]

    def single(self):
        name, size = self.choice([("ldr", 4), ("str", 4), ("ldrh", 2), ("strh", 2), ("ldrsh", 2),
                                  ("ldrb", 1), ("strb", 1), ("ldrsb", 1)])
        base, index = self.sample(range(8), 2)
        lines, offset = self.point(base, self.choice([EWRAM, IWRAM])), self.randrange(32) * size
        if name.startswith("ldrs") or self.random() < 0.4:
            return lines + [f"movs r{index}, #{offset}", f"{name} {self.low()}, [r{base}, r{index}]"]
        if size == 4 and self.random() < 0.5:
            return lines + [f"mov sp, r{base}", f"{name} {self.low()}, [sp, #{offset}]"]
        return lines + [f"{name} {self.low()}, [r{base}, #{offset}]"]

    def multiple(self):
        name, base = self.choice(["push", "pop", "ldmia", "stmia"]), self.randrange(8)
        registers = self.register_list([*range(8), 14] if name == "push" else range(8))
        if name in ("push", "pop"):
            return self.point(base, IWRAM) + [f"mov sp, r{base}", f"{name} {braces(registers)}"]
        base = registers[0] if base in registers else base
        mark = "" if name == "ldmia" and base in registers else "!"
        lines = self.point(base, self.choice([EWRAM, IWRAM]))
        return lines + [f"{name} r{base}{mark}, {braces(registers)}"]


def case_source(generator, number, body):
    """Sets all registers, runs the body, and stores all but one, which is needed for the address."""
    values = [generator.getrandbits(4) << 28] + [generator.operand() for _ in range(15)]
    spare = generator.randrange(3, SP)
    return ["adr lr, 1f", "ldr r0, [lr], #4", "msr cpsr_f, r0", "ldm lr, {r0-r14}",
            *generator.ENTER, *body, *generator.LEAVE,
            f"ldr r{spare}, 2f", f"stm r{spare}, {{r0-r14}}", f"mov r0, r{spare}", "bl finish_case",
            "b 3f", "1: .word " + ", ".join(map(hex, values)),
            f"2: .word {RESULTS + number * RESULT.size}", "3:"]


# To our BIOS, system call 0 is one that does nothing.
FRAME = f"""
        b       cases
finish_case:
        mrs     r1, cpsr
        and     r1, r1, #0xF0000000
        mov     r2, #0
        mov     r3, #{EWRAM}
1:      ldr     r4, [r3], #4
        add     r2, r4, r2, ror #3
        add     r4, r3, #{IWRAM - EWRAM}
        ldr     r4, [r4, #-4]
        add     r2, r4, r2, ror #3
        tst     r3, #{WINDOW}
        beq     1b
        add     r0, r0, #60
        stm     r0, {{r1, r2}}
        bx      lr
cases:
%s
        mov     sp, #{IWRAM}
        orr     sp, sp, #0x7000
        mov     r0, #1
        ldr     r1, ={RESULTS}
        ldr     r2, ={CASES * RESULT.size}
        mov     r7, #4                          @ write
        swi     0
        mov     r0, #0
        mov     r7, #1                          @ exit
        swi     0
        b       .
        .pool
"""


class Differential(guest.TestCase):
    def compare(self, generator):
        bodies = [generator.body() for _ in range(CASES)]
        lines = [line for n, body in enumerate(bodies) for line in case_source(generator, n, body)]
        self.build(FRAME % "\n".join(lines))

        expected = self.tool("qemu-arm", "-cpu", "ti925t", "program")
        self.assertEqual(len(expected), CASES * RESULT.size)
        self.play(60)
        found = self.state(guest.EWRAM_IN_STATE + WINDOW)[:len(expected)]

        for body, theirs, ours in zip(bodies, RESULT.iter_unpack(expected), RESULT.iter_unpack(found)):
            if any(MULTIPLY_WITH_FLAGS.match(line) for line in body):  # C as the console leaves it
                theirs, ours = (tuple(v & ~CARRY if name == "flags" else v
                                      for name, v in zip(RESULT_NAMES, values))
                                for values in (theirs, ours))
            wrong = [f"{name} is {b:#x}, not {a:#x}"
                     for name, a, b in zip(RESULT_NAMES, theirs, ours) if a != b]
            self.assertFalse(wrong, "after\n" + "\n".join(body))

    def test_arm_code_agrees(self):
        for seed in range(2):
            with self.subTest(seed=seed):
                self.compare(Arm(seed))

    def test_thumb_code_agrees(self):
        for seed in range(2):
            with self.subTest(seed=seed):
                self.compare(Thumb(seed))


if __name__ == "__main__":
    unittest.main()
