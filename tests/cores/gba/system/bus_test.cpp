// The address space, the system's registers and the keypad.
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/video/line_writes.h"
#include "cores/gba/video/video.h"
#include "support/gba_console.h"

#include <utility>

namespace {

using namespace gba;

class GbaBus : public test::GbaConsole {
protected:
    void SetUp() override
    {
        test::bytes bios(BIOS_SIZE);
        std::ranges::copy(std::string_view("BIOSbios"), bios.begin());
        test::write_file("gba_bios.bin", bios);
        test::bytes image = make_image(0x100000);
        std::ranges::copy(test::bytes{0x11, 0x22, 0x33, 0x84}, image.begin() + 0x104);
        start(image);
        reg[REG_PC] = 0x08000100;
    }
};

TEST_F(GbaBus, ReadsFollowEachRegionsRules)
{
    const struct {
        uint32_t (*read)(uint32_t);
        uint32_t address, value;
    } cases[] = {
        {read_memory32, 0x00000010, 0xE129F000}, // the BIOS is protected
        {read_memory8, 0x00000012, 0x29},
        {read_memory32, 0x00004000, 0x84332211}, // open bus
        {read_memory16, 0x01000002, 0x8433},
        {read_memory8, 0x10000001, 0x22},
        {read_memory32, 0x04000401, 0x11843322},
        {read_memory32, 0x20000000, 0},
        {read_memory16, 0x04000130, 0x03FF},
        {read_memory32, 0x0C000106, 0x22118433}, // misaligned, in a mirror
        {read_memory16, 0x0A000105, 0x11000022},
        {read_memory16_signed, 0x08000107, 0xFF84},
        {read_memory16_signed, 0x08000104, 0x2211},
        {read_memory16, 0x08123456, 0x1A2B}, // past the image
        {read_memory8, 0x08123457, 0x1A},
        {read_memory32, 0x08123458, 0x1A2D1A2C},
        {read_memory8, 0x0F000123, 0xFF},
        {read_memory32, 0x04000800, 0x0D000020}, // the memory control, in every 64 KiB
        {read_memory16, 0x04FF0802, 0x0D00},
    };
    for (const auto &entry : cases)
        EXPECT_EQ(entry.read(entry.address), entry.value) << std::hex << entry.address;

    reg[REG_CPSR] |= PSR_THUMB;
    reg[REG_PC] = 0x08000102;
    EXPECT_EQ(read_memory32(0x01000000), 0x22112211u);
    reg[REG_PC] = 0x01000000;
    EXPECT_EQ(read_memory32(0x01000000), 0u);
    reg[REG_PC] = 0x200;
    EXPECT_EQ(read_memory8(0x4004), 'b');
}

TEST_F(GbaBus, WritesFollowEachRegionsRules)
{
    const struct {
        uint32_t written, read, after_word, after_byte;
    } cases[] = {
        {0x02FC0004, 0x02000004, 0x11223344, 0x112233AB},
        {0x03FF8004, 0x03000004, 0x11223344, 0x112233AB},
        {0x04000448, 0x04000048, 0, 0}, // the registers do not repeat
        {0x04010800, 0x04000800, 0x11000004, 0x1100002B},
        {0x05000404, 0x05000004, 0x11223344, 0x1122ABAB},
        {0x06028004, 0x06008004, 0x11223344, 0x1122ABAB},
        {0x06038004, 0x06010004, 0x11223344, 0x11223344}, // the sprites' tiles take no bytes
        {0x07000404, 0x07000004, 0x11223344, 0x11223344},
        {0x08000104, 0x08000104, 0x84332211, 0x84332211},
    };
    oam_update = 0;
    for (const auto &entry : cases) {
        write_memory32(entry.written, 0x11223344);
        EXPECT_EQ(read_memory32(entry.read), entry.after_word) << std::hex << entry.written;
        write_memory8(entry.written, 0xAB);
        EXPECT_EQ(read_memory32(entry.read), entry.after_byte) << std::hex << entry.written;
    }
    EXPECT_TRUE(oam_update);
}

TEST_F(GbaBus, InTheBitmapModesVramHasAHoleWhereTheTileModesHaveAMirror)
{
    // Mode: what 0x06018000 and 0x0601C000 read after stores to 0x06010000 and 0x06014000, and
    // what 0x06010000 reads after a store to 0x06018000.
    const struct {
        uint16_t mode;
        uint32_t at_18000, at_1C000, at_10000;
    } cases[] = {
        {0, 0x11111111, 0x22222222, 0x33333333},
        {3, 0, 0x22222222, 0x11111111},
        {5, 0, 0x22222222, 0x11111111},
    };
    for (const auto &entry : cases) {
        write_memory16(0x04000000, entry.mode);
        write_memory32(0x06010000, 0x11111111);
        write_memory32(0x06014000, 0x22222222);
        write_memory32(0x06013FFC, 0x11111111);
        EXPECT_EQ(read_memory32(0x06018000), entry.at_18000) << entry.mode;
        EXPECT_EQ(read_memory16(0x0603BFFE), entry.at_18000 >> 16) << entry.mode; // a mirror
        EXPECT_EQ(read_memory32(0x0601C000), entry.at_1C000) << entry.mode;
        write_memory32(0x06018000, 0x33333333);
        write_memory8(0x06018001, 0x33);
        EXPECT_EQ(read_memory32(0x06010000), entry.at_10000) << entry.mode;
    }
}

TEST_F(GbaBus, RegistersKeepWhatTheHardwareKeeps)
{
    // From a stored 0x0505: what a read shows after a halfword 0xFFF1, or its low byte, or its high
    // byte. SIOCNT's modes differ in their status bits: 0xFxxx is the UART's. SOUNDCNT_X shows the
    // channels that play, and none does. VCOUNT and DISPSTAT's flags show where the display stands:
    // on line 0, before its H-blank, which matches no line but 0.
    const struct {
        uint32_t offset;
        uint16_t whole, low, high;
    } cases[] = {
        {REG_BG0CNT, 0xDFF1, 0x05F1, 0xDF05},     {REG_DISPSTAT, 0xFF30, 0x0530, 0xFF00},
        {REG_VCOUNT, 0x0000, 0x0000, 0x0000},     {REG_WAITCNT, 0x5FF1, 0x05F1, 0x5F05},
        {REG_SIOCNT, 0x7FA5, 0x0585, 0x7F25},     {REG_KEYINPUT, 0x03F1, 0x0105, 0x0105},
        {REG_IF, 0x0004, 0x0504, 0x0005},         {REG_TM0CNT_L, 0x0505, 0x0505, 0x0505},
        {REG_SOUNDCNT_X, 0x0080, 0x0080, 0x0000}, {REG_POSTFLG, 0x0001, 0x0001, 0x0001},
    };
    const auto read_back = [](uint32_t offset) {
        return read_memory16(region_start(REGION_IO) + offset);
    };
    for (const auto &entry : cases) {
        uint16_t &stored = io16(entry.offset);
        SCOPED_TRACE(entry.offset);
        stored = 0x0505, write_io_register16(entry.offset, 0xFFF1);
        EXPECT_EQ(read_back(entry.offset), entry.whole);
        stored = 0x0505, write_io_register8(entry.offset, 0xF1);
        EXPECT_EQ(read_back(entry.offset), entry.low);
        stored = 0x0505, write_io_register8(entry.offset + 1, 0xFF);
        EXPECT_EQ(read_back(entry.offset), entry.high);
    }
}

// Written with all ones, as the console shows them: unused and write-only bits read 0, and a word
// with no readable register reads as open bus, here the word after the processor's.
TEST_F(GbaBus, RegistersReadAsTheConsoleShowsThem)
{
    constexpr uint32_t OPEN = 0x1'0000;
    const struct {
        uint32_t offset, reads;
    } cases[] = {
        {0x008, 0xDFFF}, {0x00C, 0xFFFF}, {0x010, OPEN},   {0x01E, OPEN},   {0x020, OPEN},
        {0x028, OPEN},   {0x03E, OPEN},   {0x040, OPEN},   {0x048, 0x3F3F}, {0x04C, OPEN},
        {0x04E, OPEN},   {0x054, OPEN},   {0x05E, OPEN},   {0x064, 0x4000}, {0x066, 0x0000},
        {0x06A, 0x0000}, {0x084, 0x0080}, {0x086, 0x0000}, {0x08A, 0x0000}, {0x08C, OPEN},
        {0x090, 0xFFFF}, {0x0A0, OPEN},   {0x0A6, OPEN},   {0x0AC, OPEN},   {0x0B0, OPEN},
        {0x0B8, 0x0000}, {0x0BA, 0xF7E0}, {0x0DE, 0xFFE0}, {0x0E0, OPEN},   {0x0FE, OPEN},
        {0x136, 0x0000}, {0x142, 0x0000}, {0x15A, 0x0000}, {0x206, 0x0000}, {0x20A, 0x0000},
        {0x302, 0x0000}, {0x100C, OPEN},
    };
    const uint32_t bus = read_memory32(0x01000000);
    for (const auto &[offset, reads] : cases) {
        const uint32_t address = region_start(REGION_IO) + offset;
        write_memory16(address, 0xFFFF);
        const uint32_t expected = reads == OPEN ? bus >> offset % 4 * 8 & 0xFFFF : reads;
        EXPECT_EQ(read_memory16(address), expected) << std::hex << offset;
    }
    EXPECT_EQ(io16(REG_BG0HOFS), 0xFFFF); // what the picture is drawn from
    EXPECT_EQ(read_memory32(region_start(REGION_IO) + REG_BG0HOFS), bus);
}

// With nothing plugged in, the serial registers keep in each mode what the console keeps, written
// with all ones (and the mode's own bits of SIOCNT and RCNT).
TEST_F(GbaBus, TheSerialRegistersKeepWhatTheConsoleKeepsInEachMode)
{
    const struct {
        uint16_t siocnt, rcnt;
        uint16_t data32, multi2, control, data8, lines;
    } modes[] = {
        {0x2000, 0x0000, 0x0000, 0x0000, 0x6F8F, 0xFFFF, 0x01FF}, // multiplayer
        {0x0000, 0x0000, 0x0000, 0x0000, 0x4F8F, 0xFFFF, 0x01F5}, // normal, 8 bits
        {0x1000, 0x0000, 0xFFFF, 0x0000, 0x5F8F, 0xFFFF, 0x01F5}, // normal, 32 bits
        {0x3000, 0x0000, 0x0000, 0x0000, 0x7FAF, 0x0000, 0x01FF}, // UART
        {0x0000, 0x8000, 0x0000, 0x0000, 0x4F8F, 0xFFFF, 0x81FF}, // general purpose
        {0x0000, 0xC000, 0x0000, 0x0000, 0x4F8F, 0xFFFF, 0xC1FC}, // joy bus
    };
    const auto written = [](uint32_t offset, uint16_t value) {
        write_io(offset, value);
        return read_memory16(region_start(REGION_IO) + offset);
    };
    for (const auto &mode : modes) {
        SCOPED_TRACE(testing::Message() << std::hex << mode.siocnt << " " << mode.rcnt);
        const auto in_mode = [&] {
            write_io(REG_RCNT, mode.rcnt);
            write_io(REG_SIOCNT, mode.siocnt);
        };
        in_mode();
        EXPECT_EQ(written(REG_SIODATA32, 0xFFFF), mode.data32);
        EXPECT_EQ(written(REG_SIODATA32 + 2, 0xFFFF), mode.data32);
        EXPECT_EQ(written(REG_SIOMULTI2, 0xFFFF), mode.multi2);
        EXPECT_EQ(written(REG_SIODATA8, 0xFFFF), mode.data8);
        EXPECT_EQ(written(REG_SIOCNT, (mode.siocnt & 0x3000) | 0xCFFF), mode.control);
        write_io(REG_SIOCNT, 0);
        in_mode();
        EXPECT_EQ(written(REG_RCNT, (mode.rcnt & 0xC000) | 0x3FFF), mode.lines);
        EXPECT_EQ(written(REG_JOYCNT, 0xFFFF), 0x0040);
        EXPECT_EQ(written(REG_JOY_RECV, 0xFFFF), 0);
        EXPECT_EQ(written(REG_JOY_TRANS + 2, 0xFFFF), 0);
        write_io(REG_SIOCNT, 0);
    }
}

TEST_F(GbaBus, RegisterWritesReachWhatTheyControl)
{
    write_io_register32(REG_BG2X, 0x0FFFFFFF);
    write_io_register8(REG_BG3Y + 3, 0x08);
    finish_line_writes(); // they wait for the line being drawn, which began before them
    EXPECT_EQ(affine_reference_x[0], -1);
    EXPECT_EQ(affine_reference_y[1], -134217728);

    oam_update = 0;
    write_io(REG_DISPCNT, 0x1F00);
    EXPECT_FALSE(oam_update);
    write_io_register8(REG_DISPCNT, 3);
    EXPECT_TRUE(std::exchange(oam_update, 0));

    write_io(REG_SOUND1CNT_L, 0x0023);
    write_io_register8(REG_SOUND1CNT_L + 1, 0);
    EXPECT_EQ(gbc_sound_channel[CHANNEL_SWEEP].sweep_shift, 3u);

    reg[REG_PC] = 0x00000100; // the BIOS's own store
    EXPECT_EQ(write_io_register32(REG_POSTFLG, 0x8000), CPU_ALERT_HALT);
    EXPECT_EQ(reg[CPU_HALT_STATE], CPU_STOP);

    zelto_reset();
    EXPECT_TRUE(oam_update);
    EXPECT_EQ(io16(REG_DISPCNT), 0x0080);
    EXPECT_EQ(affine_reference_x[0], 0); // the next game's first frame starts at the origin
    EXPECT_EQ(affine_reference_y[1], 0);
}

TEST_F(GbaBus, KeysArriveAfterTheFrameWithTurboAndTheirInterrupt)
{
    const auto press = [](std::initializer_list<unsigned> ids) {
        buttons = 0;
        for (const unsigned id : ids)
            buttons |= 1u << id;
        io16(REG_IF) = 0;
        run(1);
        return (~io16(REG_KEYINPUT) & 0x3FF) | io16(REG_IF);
    };
    constexpr unsigned A = ZELTO_DEVICE_ID_JOYPAD_A, B = ZELTO_DEVICE_ID_JOYPAD_B;
    constexpr unsigned in_key_order[] = {A, B, 2, 3, 7, 6, 4, 5, 11, 10};
    for (int key = 0; key < 10; ++key)
        EXPECT_EQ(press({in_key_order[key]}), 1 << key);
    for (const int expected : {3, 0, 3, 0})
        EXPECT_EQ(press({ZELTO_DEVICE_ID_JOYPAD_X, ZELTO_DEVICE_ID_JOYPAD_Y, A}), expected);

    write_io(REG_KEYCNT, 0xC003); // both A and B
    EXPECT_EQ(press({A}), 0x0001);
    EXPECT_EQ(press({A, B}), 0x1003);
    EXPECT_EQ(press({A, B}), 0x0003);
}

TEST_F(GbaBus, ThePictureIsHandedOverAsRgb565)
{
    write_io(REG_DISPCNT, 0x0403);
    const uint16_t colours[] = {0x7FFF, 0x001F, 0x7C00, 0x03E0};
    for (uint32_t place = 0; place < 4; ++place)
        write_memory16(0x06000000 + 2 * (240 * 160 - 4 + place), colours[place]);
    run(1);
    ASSERT_EQ(picture.size(), 240u * 160);
    EXPECT_EQ(std::vector(picture.end() - 4, picture.end()),
              (std::vector<uint16_t>{0xFFDF, 0xF800, 0x001F, 0x07C0}));
}

} // namespace
