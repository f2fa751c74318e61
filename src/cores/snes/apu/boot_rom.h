// The SPC700's boot program, which receives a cartridge's sound program through the ports.
//
// It announces itself with $AA, $BB on ports 0 and 1 and waits for $CC on port 0. A command is an
// address on ports 2 and 3 and a new value on port 0, which is echoed. With 0 on port 1 it jumps
// to the address. Otherwise a block follows: each byte on port 1, with its index (from 0, modulo
// 256) on port 0, echoed in turn. A value ahead of the index on port 0 is the next command.
#pragma once

#include "cores/snes/apu/apu.h"

namespace snes {

// clang-format off
inline constexpr std::array<uint8_t, APU_ROM_SIZE> APUROM = {
    0xCD, 0xEF,       // FFC0           mov  x, #$EF
    0xBD,             // FFC2           mov  sp, x
    0xE8, 0x00,       // FFC3           mov  a, #0
    0xC6,             // FFC5  clear:   mov  (x), a
    0x1D,             // FFC6           dec  x
    0xD0, 0xFC,       // FFC7           bne  clear
    0x8F, 0xAA, 0xF4, // FFC9           mov  port0, #$AA   some sound programs re-enter here
    0x8F, 0xBB, 0xF5, // FFCC           mov  port1, #$BB
    0x78, 0xCC, 0xF4, // FFCF  greet:   cmp  port0, #$CC
    0xD0, 0xFB,       // FFD2           bne  greet
    0x00, 0x00,       // FFD4           nop : nop          time for the other ports' writes
    0xBA, 0xF6,       // FFD6  command: movw ya, port2
    0xDA, 0x00,       // FFD8           movw $00, ya
    0xBA, 0xF4,       // FFDA           movw ya, port0
    0xC4, 0xF4,       // FFDC           mov  port0, a
    0xDD,             // FFDE           mov  a, y
    0x5D,             // FFDF           mov  x, a
    0xD0, 0x03,       // FFE0           bne  block
    0x1F, 0x00, 0x00, // FFE2           jmp  [$0000+x]     with A = X = Y = 0
    0xEB, 0xF4,       // FFE5  block:   mov  y, port0
    0xD0, 0xFC,       // FFE7           bne  block
    0x7E, 0xF4,       // FFE9  next:    cmp  y, port0
    0xD0, 0x0D,       // FFEB           bne  other
    0xE4, 0xF5,       // FFED           mov  a, port1
    0xCB, 0xF4,       // FFEF           mov  port0, y
    0xD7, 0x00,       // FFF1           mov  [$00]+y, a
    0xFC,             // FFF3           inc  y
    0xD0, 0xF3,       // FFF4           bne  next
    0xAB, 0x01,       // FFF6           inc  $01
    0x2F, 0xEF,       // FFF8           bra  next
    0x10, 0xED,       // FFFA  other:   bpl  next          port 0 still holds the last index
    0x2F, 0xD8,       // FFFC           bra  command
    0xC0, 0xFF,       // FFFE           the reset vector
};
// clang-format on

} // namespace snes
