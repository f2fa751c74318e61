// The SPC7110's record in a save state.
#include "cores/snes/chips/spc7110.h"
#include "ruzidaze-common/utils/record_io.h"

namespace snes {
namespace {

// Both ends are included, which gives 13 + 8 + 21 + 3 = 45 bytes. Registers in the gaps are not
// stored, and a load leaves them as they are.
constexpr Spc7110RegisterRange STORED_REGISTERS[] = {
    {0x4800, 0x480C}, {0x4811, 0x4818}, {0x4820, 0x4834}, {0x4840, 0x4842}};

template <typename Io> void transfer(Io &io)
{
    for (const auto [first, last] : STORED_REGISTERS)
        io.bytes(&spc7110_register(first), last - first + 1);
    io.u8(s7r.unit_size);
    io.u8(s7r.written_mask);
    io.u8(s7r.offset_written);
    // The list holds copies, so a load moves past these eight bytes without changing the record.
    for (uint32_t from_cartridge : {s7r.data_start, s7r.data_size})
        io.u32(from_cartridge);
    io.u32(s7r.output_position);
    io.bytes(s7r.output_buffer);
}

} // namespace

void MvxSaveSPC7110State(std::span<uint8_t, SPC7110_STATE_SIZE> state)
{
    record_writer writer(state);
    transfer(writer);
}

void MvxLoadSPC7110State(std::span<const uint8_t, SPC7110_STATE_SIZE> state)
{
    record_reader reader(state);
    transfer(reader);
}

} // namespace snes
