// The cartridge's chips, and the save file.
#include "cores/gba/system/backup.h"
#include "ruzidaze-common/file/vfile.h"
#include "support/gba_console.h"

#include <bit>
#include <ctime>
#include <filesystem>

namespace {

using namespace gba;
using test::bytes;

constexpr uint32_t WINDOW = 0x0E000000;
constexpr uint32_t EEPROM = 0x0D000000;
constexpr uint32_t BUFFER = 0x02000000;

// The helpers reach the chips only through memory writes and DMA, as a game would. Unless a test
// configures the type, the accesses alone tell which chip the cartridge has, so the first ones
// after start() matter.
class GbaSaves : public test::GbaConsole {
protected:
    static bytes save_file() { return test::read_bytes("game.sav"); }

    // Unloading writes out what is pending, so a test may compare the file right after this call.
    // What the new run then reads from the chip has come back through that file.
    static void restart()
    {
        zelto_unload_game();
        start();
    }

    // The two unlocking bytes have to come first and in this order. Most commands go to 0x5555
    // themselves; erasing a sector passes an offset in that sector instead.
    static void flash_command(uint8_t command, uint32_t offset = 0x5555)
    {
        write_memory8(WINDOW + 0x5555, 0xAA);
        write_memory8(WINDOW + 0x2AAA, 0x55);
        write_memory8(WINDOW + offset, command);
    }

    static void flash_program(uint32_t offset, uint8_t value)
    {
        flash_command(0xA0);
        write_memory8(WINDOW + offset, value);
    }

    static void flash_bank(uint8_t bank)
    {
        flash_command(0xB0);
        write_memory8(WINDOW, bank);
    }

    // Fields of (value, width), most significant bit first, and a stop bit.
    static void eeprom_send(std::initializer_list<std::pair<uint64_t, int>> fields)
    {
        // Counts the halfwords laid out so far, one bit in each. As width is lowered before the
        // shift uses it, a field {0b10, 2} is shifted by 1, then by 0, and gives 1, 0.
        uint16_t count = 0;
        for (auto [value, width] : fields) {
            while (width-- > 0)
                write_memory16(BUFFER + 2 * count++, value >> width & 1);
        }
        // One halfword more than the fields, for the stop bit: a read request is 2 + 6 + 1 = 9
        // halfwords with 6 address bits and 17 with 14.
        start_dma(3, BUFFER, EEPROM, count + 1);
    }

    static uint64_t eeprom_read(uint32_t block, int address_bits)
    {
        eeprom_send({{0b11, 2}, {block, address_bits}});
        // The reply overwrites the request in the buffer. Its first 4 halfwords carry no data, and
        // the other 64 are the block, highest bit first.
        start_dma(3, EEPROM, BUFFER, 68);
        uint64_t value = 0;
        for (uint32_t place = 4; place < 68; ++place)
            value = value << 1 | read_memory16(BUFFER + 2 * place);
        return value;
    }
};

TEST_F(GbaSaves, SramReachesTheFileDuringPlayAndOnlyAfterAChange)
{
    start();
    EXPECT_EQ(read_memory8(WINDOW), 0xFFu);
    run(12);
    restart();
    EXPECT_FALSE(test::exists("game.sav"));

    write_memory8(WINDOW + 5, 0x42);
    // A change is not written at once: after 9 runs there is still no file, and the tenth brings
    // it.
    run(9);
    EXPECT_FALSE(test::exists("game.sav"));
    run(1);
    bytes expected(0x8000, 0xFF);
    expected[5] = 0x42;
    EXPECT_EQ(save_file(), expected);

    // The first offset past 32 KiB shows the memory to be larger, and the file doubles to 64 KiB.
    // The reset writes it without the wait.
    write_memory8(WINDOW + 0x8000, 1);
    zelto_reset();
    EXPECT_EQ(save_file().size(), 0x10000u);
}

// The save memory's bus is 8 bits wide, in its window and in the mirror above it.
TEST_F(GbaSaves, WideAccessesMeetOneByteOfTheSaveMemory)
{
    start();
    // The address picks the byte that is stored, even when it is misaligned: 0xAABBCCDD written at
    // 0x51 takes lane 1, which is 0xCC.
    const struct {
        int width;
        uint32_t offset;
        uint8_t stored;
    } stores[] = {
        {8, 0x10, 0xDD},  {16, 0x20, 0xBB}, {16, 0x31, 0xAA}, {32, 0x40, 0xDD},
        {32, 0x51, 0xCC}, {32, 0x62, 0xBB}, {32, 0x73, 0xAA},
    };
    for (const uint32_t window : {WINDOW, WINDOW + 0x01000000}) {
        for (const auto &store : stores) {
            // The second pass moves on by 0x100 to bytes that are still erased. At the same
            // offsets, the values left by the first pass could hide a store that the mirror lost.
            const uint32_t at = window + store.offset + (window == WINDOW ? 0 : 0x100);
            SCOPED_TRACE(testing::Message() << std::hex << at);
            if (store.width == 8)
                write_memory8(at, 0xDD);
            else if (store.width == 16)
                write_memory16(at, 0xAABB);
            else
                write_memory32(at, 0xAABBCCDD);
            const uint32_t lanes = store.stored * 0x01010101u;
            EXPECT_EQ(read_memory8(at), store.stored);
            // The byte read fills every lane, and an odd address rotates the halfword within 32
            // bits: 0xAA at 0x31 gives 0xAA0000AA. Four equal bytes look the same however they are
            // rotated, so the word below needs no such step.
            EXPECT_EQ(read_memory16(at), std::rotr(lanes & 0xFFFF, at % 2 * 8)); // misaligned
            EXPECT_EQ(read_memory32(at), lanes);
            EXPECT_EQ(read_memory8(at ^ 1), 0xFFu); // the other lanes stay as they were
            EXPECT_EQ(read_memory8(at ^ 2), 0xFFu);
        }
    }
}

TEST_F(GbaSaves, FlashKeepsBothBanksAndALaterRunDoesNotShortenTheFile)
{
    start();
    flash_program(0x5555, 0x11);
    flash_program(0x3000, 0x22);
    flash_bank(1);
    flash_program(0x3000, 0x33);
    flash_program(0x4000, 0x44);
    // Erases one sector, in the selected bank only: 0x33 at 0x3000 of bank 1 goes, while 0x22 at
    // the same offset of bank 0 and 0x44 in the next sector stay.
    flash_command(0x80);
    flash_command(0x30, 0x3000);
    write_memory8(WINDOW + 0x4001, 0); // no command: ignored
    restart();

    flash_program(0, 0x55); // this run never learns of the second bank
    restart();
    // Bank 1 follows bank 0 in the file, so its 0x4000 is found at 0x10000 + 0x4000 = 0x14000.
    bytes expected(0x20000, 0xFF);
    expected[0] = 0x55, expected[0x3000] = 0x22, expected[0x5555] = 0x11, expected[0x14000] = 0x44;
    EXPECT_EQ(save_file(), expected);

    flash_bank(1);
    EXPECT_EQ(read_memory8(WINDOW + 0x4000), 0x44u);
    // Erasing the chip clears both banks, whichever is selected.
    flash_command(0x80);
    flash_command(0x10);
    restart();
    EXPECT_EQ(save_file(), bytes(0x20000, 0xFF));
}

TEST_F(GbaSaves, FlashIdentifiesItselfAsConfigured)
{
    for (const auto &[settings, device] :
         {std::pair{"flash_rom_type = 128KB", 0x09u}, {"", 0x1Cu}}) {
        configure(settings);
        start();
        // In this mode offsets 0 and 1 read as the maker's and the device's codes instead of data,
        // until 0xF0 brings the data back.
        flash_command(0x90);
        EXPECT_EQ(read_memory8(WINDOW), 0xC2u);
        EXPECT_EQ(read_memory8(WINDOW + 1), device);
        flash_command(0xF0);
        EXPECT_EQ(read_memory8(WINDOW), 0xFFu);
    }
}

TEST_F(GbaSaves, EepromOfBothWidthsSurvivesARestart)
{
    for (const auto &[address_bits, size] : {std::pair{6, 512u}, {14, 8192u}}) {
        // Third block from the end: 61 of 64, or 1021 of 1024, which needs more than 6 address
        // bits. The second pass starts from the 512-byte file of the first, which has to grow.
        const uint32_t block = size / 8 - 3;
        start();
        eeprom_send({{0b10, 2}, {block, address_bits}, {0x0123456789ABCDEF, 64}});
        EXPECT_EQ(read_memory16(EEPROM + 0x100000), 1u);
        EXPECT_EQ(read_memory8(WINDOW + 0x8300), 0x80u); // the tilt sensor
        restart();
        ASSERT_EQ(save_file().size(), size);
        // The highest byte of the value, sent first, comes first in the file.
        EXPECT_EQ(save_file()[block * 8], 0x01);
        EXPECT_EQ(eeprom_read(block, address_bits), 0x0123456789ABCDEFu);
    }
}

TEST_F(GbaSaves, ConfiguredSramIsNotMistakenForFlash)
{
    configure("save_type = SRAM\n");
    start();
    // With flash this would be a command that stores nothing; as SRAM it is three plain writes, to
    // 0x5555, 0x2AAA and 1.
    flash_command(7, 1);
    restart();
    EXPECT_EQ(save_file().at(0x5555), 0xAA);
    EXPECT_EQ(save_file().at(1), 7);
}

TEST_F(GbaSaves, SramMayHoldTheByteThatBeginsAFlashCommand)
{
    start();
    for (uint32_t offset = 0; offset < 0x8000; ++offset)
        write_memory8(WINDOW + offset, 0xAA);
    restart();
    EXPECT_EQ(save_file(), bytes(0x8000, 0xAA));

    // Here the byte must be readable at once, though a flash command could still follow it.
    write_memory8(WINDOW + 0x5555, 0);
    write_memory8(WINDOW + 0x5555, 0xAA);
    EXPECT_EQ(read_memory8(WINDOW + 0x5555), 0xAAu);
}

TEST_F(GbaSaves, AGameThatNeverStopsWritingIsSavedAllTheSame)
{
    start();
    // Each run sees a new value, even where the byte wraps from 255 to 0. If every change began
    // the wait anew, the file would never appear.
    for (int frame = 0; frame < 600; ++frame) {
        write_memory8(WINDOW, frame);
        run(1);
    }
    EXPECT_TRUE(test::exists("game.sav"));
}

// As the file holds it when it is written: another program may change it while the game runs.
TEST_F(GbaSaves, AFileLongerThanAnyChipKeepsItsTail)
{
    // 16 bytes more than the 128 KiB of the largest flash.
    bytes file(0x20010, 0x33);
    test::write_file("game.sav", file);
    start();
    file[0x20005] = 0x55;
    test::write_file("game.sav", file);
    // The assignment updates the expected file and passes on the same byte. It is stored as it is,
    // not combined with the 0x33 already there.
    flash_program(1, file[1] = 0x44);
    restart();
    EXPECT_EQ(save_file(), file);
}

TEST_F(GbaSaves, AChangeIsWrittenAfterAStateHasForgottenTheChip)
{
    start();
    const bytes before = save_state();
    write_memory8(WINDOW + 0xFFFF, 9);
    // The state dates from before the first access, so loading it takes back what was learned of
    // the chip, but the byte written since must still reach the file.
    ASSERT_TRUE(load_state(before));
    zelto_unload_game();
    EXPECT_EQ(save_file().at(0xFFFF), 9);
}

TEST_F(GbaSaves, AFailedWriteStaysPending)
{
    start();
    // A directory that is not empty stands where the file should go, so the write that falls due
    // during the 12 runs fails. The unload has to try again.
    std::filesystem::create_directories("game.sav/obstacle");
    write_memory8(WINDOW, 3);
    run(12);
    std::filesystem::remove_all("game.sav");
    zelto_unload_game();
    EXPECT_EQ(save_file().at(0), 3);
}

TEST_F(GbaSaves, ASaveThatCouldNotBeReadIsNotReplaced)
{
    std::filesystem::create_directory("game.sav"); // opens, but fails to read
    start();
    // By the time a write could fall due, an ordinary file is in place, so only the memory of the
    // failed read keeps it from being replaced.
    std::filesystem::remove("game.sav");
    test::write_file("game.sav", "progress");
    write_memory8(WINDOW, 3);
    run(12);
    zelto_unload_game();
    EXPECT_EQ(test::read_text("game.sav"), "progress");
}

TEST_F(GbaSaves, AFileLargerThanAnySaveIsNeitherReadNorReplaced)
{
    test::write_file("game.sav", "x");
    std::filesystem::resize_file("game.sav", LARGEST_SAVE_FILE + 1);
    start();
    // Had the file been read, this would be 'x'.
    EXPECT_EQ(read_memory8(WINDOW), 0xFF);
    write_memory8(WINDOW, 3);
    run(12);
    zelto_unload_game();
    EXPECT_EQ(std::filesystem::file_size("game.sav"), LARGEST_SAVE_FILE + 1);
    EXPECT_EQ(test::read_bytes("game.sav").at(0), 'x');
}

TEST_F(GbaSaves, EachCartridgeHasItsOwnFileAndNoneOfTheOthersData)
{
    system_directory = test::scratch_path();
    start(make_image(), "a/Game.v1.gba");
    write_memory8(WINDOW + 100, 1);
    test::write_file("b/other.sav", "short");
    // Starting the next game writes out the one before it. Only the last extension gives way to
    // .sav, and a name without one gets it appended.
    start(make_image(), "b/other");

    EXPECT_EQ(test::read_bytes("a/Game.v1.sav").at(100), 1);
    EXPECT_EQ(read_memory8(WINDOW), 's');
    // Past the 5 bytes of the short file the memory is erased, and does not show the 1 that the
    // other game wrote here.
    EXPECT_EQ(read_memory8(WINDOW + 100), 0xFFu);
}

class GbaClock : public test::GbaConsole {
protected:
    // In DATA, bit 0 is the clock, bit 1 carries the data and bit 2 selects the chip. A 1 in
    // DIRECTION makes that line an output of the console.
    static constexpr uint32_t DATA = 0x080000C4, DIRECTION = DATA + 2, CONTROL = DATA + 4;

    // As games do it: each bit is held with the clock low, and taken with the clock high.
    static void send_bit(unsigned value)
    {
        write_memory16(DATA, 4 | value << 1);
        write_memory16(DATA, 5 | value << 1);
    }

    static void command(uint8_t code)
    {
        write_memory16(CONTROL, 1);
        // The chip is first released, then selected while the clock is high, which begins a new
        // command whatever came before. The code follows, highest bit first.
        write_memory16(DATA, 1);
        write_memory16(DATA, 5);
        write_memory16(DIRECTION, 7);
        for (int place = 7; place >= 0; --place)
            send_bit(code >> place & 1);
    }

    static std::string receive_hex(int count)
    {
        // Turns the data line around, so that the chip drives it. Bytes arrive lowest bit first,
        // and each bit is read while the clock is low.
        write_memory16(DIRECTION, 5);
        std::string text;
        while (count-- > 0) {
            unsigned byte = 0;
            for (int place = 0; place < 8; ++place) {
                write_memory16(DATA, 4);
                byte |= (read_memory16(DATA) >> 1 & 1) << place;
                write_memory16(DATA, 5);
            }
            text += {"0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 15]};
        }
        return text;
    }

    static std::string now(const char *format)
    {
        char text[32];
        const time_t moment = std::time(nullptr);
        return {text, std::strftime(text, sizeof text, format, std::localtime(&moment))};
    }
};

TEST_F(GbaClock, TellsTheHostsLocalTime)
{
    start();
    for (const auto &[code, format] : {std::pair{0x65, "%y%m%d0%w%H%M%S"}, {0x67, "%H%M%S"}}) {
        std::string before, told;
        // Should the second turn while the clock is being read, the two texts could differ
        // rightly, so the reading is repeated until the time is the same before and after. The
        // digits are BCD, two to a byte: 7 bytes for 0x65, 3 for 0x67.
        do {
            before = now(format);
            command(code);
            told = receive_hex(before.size() / 2);
        } while (now(format) != before);
        EXPECT_EQ(told, before);
    }
}

TEST_F(GbaClock, KeepsItsStatusAndRecoversFromAnUnknownCommandByAReset)
{
    start();
    command(0x63);
    EXPECT_EQ(receive_hex(1), "40");
    command(0x62);
    for (int place = 0; place < 8; ++place)
        send_bit(0xC2 >> place & 1);

    // The bits after the unknown code leave the chip in the middle of something. A state taken
    // there must still load, and the reset must make the chip listen again without losing the
    // status.
    command(0x12);
    for (int count = 0; count < 40; ++count)
        send_bit(1);
    EXPECT_TRUE(load_state(save_state()));
    zelto_reset();
    command(0x63);
    EXPECT_EQ(receive_hex(1), "C2");

    zelto_unload_game(); // another cartridge has a clock of its own
    start();
    command(0x63);
    EXPECT_EQ(receive_hex(1), "40");
}

} // namespace
