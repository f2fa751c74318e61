#include "cores/snes/apu/spc700.h"

#include "cores/snes/apu/spc700_instructions.h"
#include "cores/snes/system/settings.h"

#include <optional>

namespace snes {

SoundCpuRegisters IAPU;

namespace {

using namespace spc700;

constexpr size_t OPCODE_COUNT = 256;
constexpr int32_t TAKEN_BRANCH_CYCLES = 2;
constexpr uint8_t FLAGS_KEPT_IN_P = SPC_INTERRUPT | SPC_HALF_CARRY | SPC_BREAK | SPC_DIRECT_PAGE;

using Opcode = SpcOpcode;

/// Costs are in SPC700 cycles, without those of a taken branch.
constexpr std::array<Opcode, OPCODE_COUNT> OPCODES = {{
    {no_operation, 2},                               // 00 NOP
    {call_vector<0>, 8},                             // 01 TCALL 0
    {modify<op_set1<0>, dp>, 4},                     // 02 SET1 d.0
    {branch_on_bit<0, true>, 5},                     // 03 BBS d.0,r
    {combine<op_or, a, dp>, 3},                      // 04 OR A,d
    {combine<op_or, a, absolute>, 4},                // 05 OR A,!a
    {combine<op_or, a, at_x>, 3},                    // 06 OR A,(X)
    {combine<op_or, a, x_pointer>, 6},               // 07 OR A,[d+X]
    {combine<op_or, a, imm>, 2},                     // 08 OR A,#i
    {combine<op_or, dp, dp>, 6},                     // 09 OR dd,ds
    {or_bit<false>, 5},                              // 0A OR1 C,m.b
    {modify<op_asl, dp>, 4},                         // 0B ASL d
    {modify<op_asl, absolute>, 5},                   // 0C ASL !a
    {push_status, 4},                                // 0D PUSH PSW
    {modify<op_tset, absolute>, 6},                  // 0E TSET1 !a
    {software_break, 8},                             // 0F BRK
    {branch_on<negative, false>, 2},                 // 10 BPL r
    {call_vector<1>, 8},                             // 11 TCALL 1
    {modify<op_clr1<0>, dp>, 4},                     // 12 CLR1 d.0
    {branch_on_bit<0, false>, 5},                    // 13 BBC d.0,r
    {combine<op_or, a, dp_x>, 4},                    // 14 OR A,d+X
    {combine<op_or, a, absolute_x>, 5},              // 15 OR A,!a+X
    {combine<op_or, a, absolute_y>, 5},              // 16 OR A,!a+Y
    {combine<op_or, a, pointer_y>, 6},               // 17 OR A,[d]+Y
    {combine<op_or, dp, imm>, 5},                    // 18 OR d,#i
    {combine_x_y<op_or>, 5},                         // 19 OR (X),(Y)
    {step_word<-1>, 6},                              // 1A DECW d
    {modify<op_asl, dp_x>, 5},                       // 1B ASL d+X
    {modify<op_asl, a>, 2},                          // 1C ASL A
    {modify<op_dec, x>, 2},                          // 1D DEC X
    {combine<op_cmp, x, absolute>, 4},               // 1E CMP X,!a
    {jump_through_table, 6},                         // 1F JMP [!a+X]
    {clear_flags<SPC_DIRECT_PAGE>, 2},               // 20 CLRP
    {call_vector<2>, 8},                             // 21 TCALL 2
    {modify<op_set1<1>, dp>, 4},                     // 22 SET1 d.1
    {branch_on_bit<1, true>, 5},                     // 23 BBS d.1,r
    {combine<op_and, a, dp>, 3},                     // 24 AND A,d
    {combine<op_and, a, absolute>, 4},               // 25 AND A,!a
    {combine<op_and, a, at_x>, 3},                   // 26 AND A,(X)
    {combine<op_and, a, x_pointer>, 6},              // 27 AND A,[d+X]
    {combine<op_and, a, imm>, 2},                    // 28 AND A,#i
    {combine<op_and, dp, dp>, 6},                    // 29 AND dd,ds
    {or_bit<true>, 5},                               // 2A OR1 C,/m.b
    {modify<op_rol, dp>, 4},                         // 2B ROL d
    {modify<op_rol, absolute>, 5},                   // 2C ROL !a
    {push<a>, 4},                                    // 2D PUSH A
    {branch_unless_equal<dp>, 5},                    // 2E CBNE d,r
    {branch_always, 4},                              // 2F BRA r
    {branch_on<negative, true>, 2},                  // 30 BMI r
    {call_vector<3>, 8},                             // 31 TCALL 3
    {modify<op_clr1<1>, dp>, 4},                     // 32 CLR1 d.1
    {branch_on_bit<1, false>, 5},                    // 33 BBC d.1,r
    {combine<op_and, a, dp_x>, 4},                   // 34 AND A,d+X
    {combine<op_and, a, absolute_x>, 5},             // 35 AND A,!a+X
    {combine<op_and, a, absolute_y>, 5},             // 36 AND A,!a+Y
    {combine<op_and, a, pointer_y>, 6},              // 37 AND A,[d]+Y
    {combine<op_and, dp, imm>, 5},                   // 38 AND d,#i
    {combine_x_y<op_and>, 5},                        // 39 AND (X),(Y)
    {step_word<1>, 6},                               // 3A INCW d
    {modify<op_rol, dp_x>, 5},                       // 3B ROL d+X
    {modify<op_rol, a>, 2},                          // 3C ROL A
    {modify<op_inc, x>, 2},                          // 3D INC X
    {combine<op_cmp, x, dp>, 3},                     // 3E CMP X,d
    {call, 8},                                       // 3F CALL !a
    {set_flags<SPC_DIRECT_PAGE>, 2},                 // 40 SETP
    {call_vector<4>, 8},                             // 41 TCALL 4
    {modify<op_set1<2>, dp>, 4},                     // 42 SET1 d.2
    {branch_on_bit<2, true>, 5},                     // 43 BBS d.2,r
    {combine<op_eor, a, dp>, 3},                     // 44 EOR A,d
    {combine<op_eor, a, absolute>, 4},               // 45 EOR A,!a
    {combine<op_eor, a, at_x>, 3},                   // 46 EOR A,(X)
    {combine<op_eor, a, x_pointer>, 6},              // 47 EOR A,[d+X]
    {combine<op_eor, a, imm>, 2},                    // 48 EOR A,#i
    {combine<op_eor, dp, dp>, 6},                    // 49 EOR dd,ds
    {and_bit<false>, 4},                             // 4A AND1 C,m.b
    {modify<op_lsr, dp>, 4},                         // 4B LSR d
    {modify<op_lsr, absolute>, 5},                   // 4C LSR !a
    {push<x>, 4},                                    // 4D PUSH X
    {modify<op_tclr, absolute>, 6},                  // 4E TCLR1 !a
    {call_top_page, 6},                              // 4F PCALL u
    {branch_on<overflow, false, Idle::Never>, 2},    // 50 BVC r
    {call_vector<5>, 8},                             // 51 TCALL 5
    {modify<op_clr1<2>, dp>, 4},                     // 52 CLR1 d.2
    {branch_on_bit<2, false>, 5},                    // 53 BBC d.2,r
    {combine<op_eor, a, dp_x>, 4},                   // 54 EOR A,d+X
    {combine<op_eor, a, absolute_x>, 5},             // 55 EOR A,!a+X
    {combine<op_eor, a, absolute_y>, 5},             // 56 EOR A,!a+Y
    {combine<op_eor, a, pointer_y>, 6},              // 57 EOR A,[d]+Y
    {combine<op_eor, dp, imm>, 5},                   // 58 EOR d,#i
    {combine_x_y<op_eor>, 5},                        // 59 EOR (X),(Y)
    {compare_word, 4},                               // 5A CMPW YA,d
    {modify<op_lsr, dp_x>, 5},                       // 5B LSR d+X
    {modify<op_lsr, a>, 2},                          // 5C LSR A
    {load<x, a>, 2},                                 // 5D MOV X,A
    {combine<op_cmp, y, absolute>, 4},               // 5E CMP Y,!a
    {jump, 3},                                       // 5F JMP !a
    {set_carry<0>, 2},                               // 60 CLRC
    {call_vector<6>, 8},                             // 61 TCALL 6
    {modify<op_set1<3>, dp>, 4},                     // 62 SET1 d.3
    {branch_on_bit<3, true>, 5},                     // 63 BBS d.3,r
    {combine<op_cmp, a, dp>, 3},                     // 64 CMP A,d
    {combine<op_cmp, a, absolute>, 4},               // 65 CMP A,!a
    {combine<op_cmp, a, at_x>, 3},                   // 66 CMP A,(X)
    {combine<op_cmp, a, x_pointer>, 6},              // 67 CMP A,[d+X]
    {combine<op_cmp, a, imm>, 2},                    // 68 CMP A,#i
    {combine<op_cmp, dp, dp>, 6},                    // 69 CMP dd,ds
    {and_bit<true>, 4},                              // 6A AND1 C,/m.b
    {modify<op_ror, dp>, 4},                         // 6B ROR d
    {modify<op_ror, absolute>, 5},                   // 6C ROR !a
    {push<y>, 4},                                    // 6D PUSH Y
    {count_down_and_branch<dp>, 5},                  // 6E DBNZ d,r
    {return_from_call, 5},                           // 6F RET
    {branch_on<overflow, true, Idle::Never>, 2},     // 70 BVS r
    {call_vector<7>, 8},                             // 71 TCALL 7
    {modify<op_clr1<3>, dp>, 4},                     // 72 CLR1 d.3
    {branch_on_bit<3, false>, 5},                    // 73 BBC d.3,r
    {combine<op_cmp, a, dp_x>, 4},                   // 74 CMP A,d+X
    {combine<op_cmp, a, absolute_x>, 5},             // 75 CMP A,!a+X
    {combine<op_cmp, a, absolute_y>, 5},             // 76 CMP A,!a+Y
    {combine<op_cmp, a, pointer_y>, 6},              // 77 CMP A,[d]+Y
    {combine<op_cmp, dp, imm>, 5},                   // 78 CMP d,#i
    {combine_x_y<op_cmp>, 5},                        // 79 CMP (X),(Y)
    {combine_word<op_adc, 0>, 5},                    // 7A ADDW YA,d
    {modify<op_ror, dp_x>, 5},                       // 7B ROR d+X
    {modify<op_ror, a>, 2},                          // 7C ROR A
    {load<a, x>, 2},                                 // 7D MOV A,X
    {combine<op_cmp, y, dp>, 3},                     // 7E CMP Y,d
    {return_from_break, 6},                          // 7F RETI
    {set_carry<1>, 2},                               // 80 SETC
    {call_vector<8>, 8},                             // 81 TCALL 8
    {modify<op_set1<4>, dp>, 4},                     // 82 SET1 d.4
    {branch_on_bit<4, true>, 5},                     // 83 BBS d.4,r
    {combine<op_adc, a, dp>, 3},                     // 84 ADC A,d
    {combine<op_adc, a, absolute>, 4},               // 85 ADC A,!a
    {combine<op_adc, a, at_x>, 3},                   // 86 ADC A,(X)
    {combine<op_adc, a, x_pointer>, 6},              // 87 ADC A,[d+X]
    {combine<op_adc, a, imm>, 2},                    // 88 ADC A,#i
    {combine<op_adc, dp, dp>, 6},                    // 89 ADC dd,ds
    {eor_bit, 5},                                    // 8A EOR1 C,m.b
    {modify<op_dec, dp>, 4},                         // 8B DEC d
    {modify<op_dec, absolute>, 5},                   // 8C DEC !a
    {load<y, imm>, 2},                               // 8D MOV Y,#i
    {pop_status, 4},                                 // 8E POP PSW
    {store<dp, imm>, 5},                             // 8F MOV d,#i
    {branch_on<carry, false>, 2},                    // 90 BCC r
    {call_vector<9>, 8},                             // 91 TCALL 9
    {modify<op_clr1<4>, dp>, 4},                     // 92 CLR1 d.4
    {branch_on_bit<4, false>, 5},                    // 93 BBC d.4,r
    {combine<op_adc, a, dp_x>, 4},                   // 94 ADC A,d+X
    {combine<op_adc, a, absolute_x>, 5},             // 95 ADC A,!a+X
    {combine<op_adc, a, absolute_y>, 5},             // 96 ADC A,!a+Y
    {combine<op_adc, a, pointer_y>, 6},              // 97 ADC A,[d]+Y
    {combine<op_adc, dp, imm>, 5},                   // 98 ADC d,#i
    {combine_x_y<op_adc>, 5},                        // 99 ADC (X),(Y)
    {combine_word<op_sbc, 1>, 5},                    // 9A SUBW YA,d
    {modify<op_dec, dp_x>, 5},                       // 9B DEC d+X
    {modify<op_dec, a>, 2},                          // 9C DEC A
    {load<x, sp>, 2},                                // 9D MOV X,SP
    {divide, 12},                                    // 9E DIV YA,X
    {modify<op_xcn, a>, 5},                          // 9F XCN A
    {set_flags<SPC_INTERRUPT>, 3},                   // A0 EI
    {call_vector<10>, 8},                            // A1 TCALL 10
    {modify<op_set1<5>, dp>, 4},                     // A2 SET1 d.5
    {branch_on_bit<5, true>, 5},                     // A3 BBS d.5,r
    {combine<op_sbc, a, dp>, 3},                     // A4 SBC A,d
    {combine<op_sbc, a, absolute>, 4},               // A5 SBC A,!a
    {combine<op_sbc, a, at_x>, 3},                   // A6 SBC A,(X)
    {combine<op_sbc, a, x_pointer>, 6},              // A7 SBC A,[d+X]
    {combine<op_sbc, a, imm>, 2},                    // A8 SBC A,#i
    {combine<op_sbc, dp, dp>, 6},                    // A9 SBC dd,ds
    {load_bit, 4},                                   // AA MOV1 C,m.b
    {modify<op_inc, dp>, 4},                         // AB INC d
    {modify<op_inc, absolute>, 5},                   // AC INC !a
    {combine<op_cmp, y, imm>, 2},                    // AD CMP Y,#i
    {pop<a>, 4},                                     // AE POP A
    {store<at_x_step, a>, 4},                        // AF MOV (X)+,A
    {branch_on<carry, true>, 2},                     // B0 BCS r
    {call_vector<11>, 8},                            // B1 TCALL 11
    {modify<op_clr1<5>, dp>, 4},                     // B2 CLR1 d.5
    {branch_on_bit<5, false>, 5},                    // B3 BBC d.5,r
    {combine<op_sbc, a, dp_x>, 4},                   // B4 SBC A,d+X
    {combine<op_sbc, a, absolute_x>, 5},             // B5 SBC A,!a+X
    {combine<op_sbc, a, absolute_y>, 5},             // B6 SBC A,!a+Y
    {combine<op_sbc, a, pointer_y>, 6},              // B7 SBC A,[d]+Y
    {combine<op_sbc, dp, imm>, 5},                   // B8 SBC d,#i
    {combine_x_y<op_sbc>, 5},                        // B9 SBC (X),(Y)
    {load_word, 5},                                  // BA MOVW YA,d
    {modify<op_inc, dp_x>, 5},                       // BB INC d+X
    {modify<op_inc, a>, 2},                          // BC INC A
    {store<sp, x>, 2},                               // BD MOV SP,X
    {modify<op_das, a>, 3},                          // BE DAS A
    {load<a, at_x_step>, 4},                         // BF MOV A,(X)+
    {clear_flags<SPC_INTERRUPT>, 3},                 // C0 DI
    {call_vector<12>, 8},                            // C1 TCALL 12
    {modify<op_set1<6>, dp>, 4},                     // C2 SET1 d.6
    {branch_on_bit<6, true>, 5},                     // C3 BBS d.6,r
    {store<dp, a>, 4},                               // C4 MOV d,A
    {store<absolute, a>, 5},                         // C5 MOV !a,A
    {store<at_x, a>, 4},                             // C6 MOV (X),A
    {store<x_pointer, a>, 7},                        // C7 MOV [d+X],A
    {combine<op_cmp, x, imm>, 2},                    // C8 CMP X,#i
    {store<absolute, x>, 5},                         // C9 MOV !a,X
    {store_bit, 6},                                  // CA MOV1 m.b,C
    {store<dp, y>, 4},                               // CB MOV d,Y
    {store<absolute, y>, 5},                         // CC MOV !a,Y
    {load<x, imm>, 2},                               // CD MOV X,#i
    {pop<x>, 4},                                     // CE POP X
    {multiply, 9},                                   // CF MUL YA
    {branch_on<zero, false>, 2},                     // D0 BNE r
    {call_vector<13>, 8},                            // D1 TCALL 13
    {modify<op_clr1<6>, dp>, 4},                     // D2 CLR1 d.6
    {branch_on_bit<6, false>, 5},                    // D3 BBC d.6,r
    {store<dp_x, a>, 5},                             // D4 MOV d+X,A
    {store<absolute_x, a>, 6},                       // D5 MOV !a+X,A
    {store<absolute_y, a>, 6},                       // D6 MOV !a+Y,A
    {store<pointer_y, a>, 7},                        // D7 MOV [d]+Y,A
    {store<dp, x>, 4},                               // D8 MOV d,X
    {store<dp_y, x>, 5},                             // D9 MOV d+Y,X
    {store_word, 4},                                 // DA MOVW d,YA
    {store<dp_x, y>, 5},                             // DB MOV d+X,Y
    {modify<op_dec, y>, 2},                          // DC DEC Y
    {load<a, y>, 2},                                 // DD MOV A,Y
    {branch_unless_equal<dp_x>, 6},                  // DE CBNE d+X,r
    {modify<op_daa, a>, 3},                          // DF DAA A
    {clear_flags<SPC_OVERFLOW | SPC_HALF_CARRY>, 2}, // E0 CLRV
    {call_vector<14>, 8},                            // E1 TCALL 14
    {modify<op_set1<7>, dp>, 4},                     // E2 SET1 d.7
    {branch_on_bit<7, true>, 5},                     // E3 BBS d.7,r
    {load<a, dp>, 3},                                // E4 MOV A,d
    {load<a, absolute>, 4},                          // E5 MOV A,!a
    {load<a, at_x>, 3},                              // E6 MOV A,(X)
    {load<a, x_pointer>, 6},                         // E7 MOV A,[d+X]
    {load<a, imm>, 2},                               // E8 MOV A,#i
    {load<x, absolute>, 4},                          // E9 MOV X,!a
    {invert_bit, 5},                                 // EA NOT1 m.b
    {load<y, dp>, 3},                                // EB MOV Y,d
    {load<y, absolute>, 4},                          // EC MOV Y,!a
    {invert_carry, 3},                               // ED NOTC
    {pop<y>, 4},                                     // EE POP Y
    {halt, 3},                                       // EF SLEEP
    {branch_on<zero, true>, 2},                      // F0 BEQ r
    {call_vector<15>, 8},                            // F1 TCALL 15
    {modify<op_clr1<7>, dp>, 4},                     // F2 CLR1 d.7
    {branch_on_bit<7, false>, 5},                    // F3 BBC d.7,r
    {load<a, dp_x>, 4},                              // F4 MOV A,d+X
    {load<a, absolute_x>, 5},                        // F5 MOV A,!a+X
    {load<a, absolute_y>, 5},                        // F6 MOV A,!a+Y
    {load<a, pointer_y>, 6},                         // F7 MOV A,[d]+Y
    {load<x, dp>, 3},                                // F8 MOV X,d
    {load<x, dp_y>, 4},                              // F9 MOV X,d+Y
    {store<dp, dp>, 5},                              // FA MOV dd,ds
    {load<y, dp_x>, 4},                              // FB MOV Y,d+X
    {modify<op_inc, y>, 2},                          // FC INC Y
    {load<y, a>, 2},                                 // FD MOV Y,A
    {count_down_and_branch<y>, 4},                   // FE DBNZ Y,r
    {halt, 3},                                       // FF STOP
}};

/// While the main CPU skips idle time: the cycle at which it will go on.
std::optional<int32_t> main_cpu_idle_until;

} // namespace

/// OPCODES with the costs in master cycles.
std::array<SpcOpcode, OPCODE_COUNT> MvxApuOpcodes;

void reset_spc700()
{
    const int32_t cycle_unit = IAPU.cycle_unit;
    IAPU = {};
    IAPU.pc = make_word(APU.ram[APU_RESET_VECTOR], APU.ram[APU_RESET_VECTOR + 1]);
    IAPU.S = 0xFF;
    MvxAPUUnpackStatus(0);
    IAPU.wait_pc1 = IAPU.wait_pc2 = APU_NO_WAIT_ADDRESS;

    IAPU.cycle_unit = cycle_unit;
    IAPU.branch_cycles = TAKEN_BRANCH_CYCLES * cycle_unit;
    MvxApuOpcodes = OPCODES;
    for (Opcode &opcode : MvxApuOpcodes)
        opcode.cycles *= cycle_unit;
}

uint8_t MvxAPUPackStatus()
{
    return IAPU.P | (carry() ? SPC_CARRY : 0) | (zero() ? SPC_ZERO : 0) |
           (overflow() ? SPC_OVERFLOW : 0) | (negative() ? SPC_NEGATIVE : 0);
}

void MvxAPUUnpackStatus(uint8_t status)
{
    IAPU.P = status & FLAGS_KEPT_IN_P;
    IAPU.carry_flag = (status & SPC_CARRY) != 0;
    IAPU.overflow_flag = (status & SPC_OVERFLOW) != 0;
    IAPU.zero_negative = make_word(!(status & SPC_ZERO), status & SPC_NEGATIVE);
    IAPU.direct_page = status & SPC_DIRECT_PAGE ? APU_PAGE_ONE : 0;
}

void skip_idle_loop()
{
    if (!Settings.IdleLoopSkip)
        return;
    // After an event the loop goes round up to twice more, so that it sees what has changed.
    if (IAPU.wait_count != 0)
        IAPU.wait_count = IAPU.wait_count > 1;
    else if (main_cpu_idle_until)
        APU.cycle_count = *main_cpu_idle_until;
    else
        IAPU.running = false;
}

void MvxAPURunPast(int32_t cycles)
{
    spc700_run_past(cycles);
}

void MvxAPURunToEvent(int32_t next_event)
{
    if (!IAPU.running)
        return;
    main_cpu_idle_until = next_event;
    MvxAPURunPast(next_event - 1);
    main_cpu_idle_until.reset();
}

} // namespace snes
