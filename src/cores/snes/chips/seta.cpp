// The ST011 and ST018, of which only enough exists for their games to start: neither plays shogi.
#include "cores/snes/chips/seta.h"

#include "cores/snes/system/memory.h"

namespace snes {
namespace {

constexpr uint16_t ST011_DATA = 0x0000;
constexpr uint16_t ST011_STATUS = 0x0001;
constexpr uint16_t ST011_RESULTS = 0x012C;

constexpr uint16_t ST018_DATA = 0x3804;
constexpr uint8_t ST018_REPLY = 0x81; // every byte of the answer to either known command

// No answer depends on the parameters (a board, or a move), so they are only counted.
struct {
    bool waiting_for_command = true;
    uint8_t command = 0;
    uint32_t in_count = 0;
    uint32_t in_index = 0;
} ST011;

void begin_st011_command(uint8_t command)
{
    ST011.command = command;
    ST011.in_index = 0;
    ST011.waiting_for_command = command != 1 && command != 2;
    if (!ST011.waiting_for_command)
        ST011.in_count = command == 1 ? 128 : 4;
    else if ((command >= 4 && command <= 7) || command == 14)
        ST011.in_count = 0;
}

void run_st011_command()
{
    uint8_t *results = Memory.SaveRam + ST011_RESULTS;
    ST011.waiting_for_command = true;
    if (ST011.command == 4 || ST011.command == 5)
        results[0] = results[2] = 0;
    else if (ST011.command == 14)
        results[0] = results[1] = 0;
}

} // namespace

uint8_t MvxGetST011(uint32_t address)
{
    const uint16_t offset = address;
    return offset == ST011_STATUS ? 0xFF : Memory.SaveRam[offset];
}

void MvxSetST011(uint32_t address, uint8_t byte)
{
    const uint16_t offset = address;
    Memory.SaveRam[offset] = byte;
    if (offset == ST011_DATA && ST011.waiting_for_command)
        begin_st011_command(byte);
    else if (offset == ST011_DATA)
        ++ST011.in_index;
    if (ST011.in_index == ST011.in_count)
        run_st011_command();
}

uint8_t MvxGetST018(uint32_t address)
{
    return address % BANK_SIZE == ST018_DATA ? ST018_REPLY : 0;
}

void MvxSetST018(uint8_t byte, uint32_t address)
{
    Memory.SaveRam[address % BANK_SIZE] = byte;
}

void MvxResetSeta()
{
    MvxResetST010();
    ST011 = {};
}

} // namespace snes
