// The C4's triggers and its arithmetic. A command is done within the write that starts it.
#include "cores/snes/chips/c4.h"

#include "cores/snes/chips/c4_window.h"
#include "cores/snes/system/bus.h"

#include <cstring>
#include <numeric>

namespace snes {
namespace c4 {
namespace {

// A byte written through MvxSetC4 goes into the window first, and at COPY_TRIGGER or COMMAND it
// then starts a block copy or a command. Both read their operands from the window, so these must
// be in place before the trigger is written, and results go back into the window. Graphics
// commands take a second dispatch on SUB_COMMAND. The trigonometry of all commands rests on one
// sine table, which wraps at a full turn.
constexpr uint32_t COPY_SOURCE = 0x7F40;
constexpr uint32_t COPY_COUNT = 0x7F43;
constexpr uint32_t COPY_DESTINATION = 0x7F45;
constexpr uint32_t COPY_TRIGGER = 0x7F47;
constexpr uint32_t SUB_COMMAND = 0x7F4D;
constexpr uint32_t COMMAND = 0x7F4F;

const auto C4SinTable = make_sine_table<FULL_TURN>();

constexpr uint8_t C4TestPattern[] = {
    0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
    0xFF, 0xFF, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x00, 0xFF, 0x7F, 0x00, 0xFF, 0x7F,
    0xFF, 0x7F, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFE, 0x00, 0x01, 0x00, 0xFF, 0xFE, 0x00};

void copy_block()
{
    const uint8_t *source = MvxGetMemPointer(get_24(COPY_SOURCE));
    if (!source)
        return;
    // The remainder turns a bus address into a window offset: 0x6800 becomes 0x800.
    const uint32_t offset = get_unsigned(COPY_DESTINATION) % CHIP_WINDOW_SIZE;
    // The length asked for is cut at the end of the window and at the end of the source's memory,
    // whichever comes first.
    const size_t count = std::min<size_t>(
        {get_unsigned(COPY_COUNT), CHIP_WINDOW_SIZE - offset, rest_of_memory(source).size()});
    std::memmove(Memory.C4WorkRam + offset, source, count);
}

void propulsion()
{
    const uint32_t divisor = get_unsigned(reg(1));
    // The division comes first and drops its remainder: divisor 768 and factor 1536 give 85 * 1536
    // >> 8 = 510, not 512. A zero divisor gives 0.
    set_word(reg(0), divisor ? 0x10000 / divisor * get_unsigned(reg(0) + 1) >> 8 : 0);
}

double vector_length()
{
    // Doubles, because the squares of two words of -32768 add up to 2^31, too much for an int32_t.
    const double x = get_word(reg(0)), y = get_word(reg(1));
    return std::sqrt(x * x + y * y);
}

void set_vector_length()
{
    // The results fall slightly short of the length asked for: (300, 400) brought to 1000 has a
    // factor of 2 and gives about (588, 792).
    const double factor = get_word(reg(2)) / vector_length();
    set_word(reg(3), word_from_real(get_word(reg(0)) * 0.98 * factor));
    set_word(reg(4), word_from_real(get_word(reg(1)) * 0.99 * factor));
}

// The radius times the sine or cosine of the angle, with 16 fractional bits.
int32_t polar_term(int16_t (*function)(int32_t))
{
    // The table has 15 fractional bits and the shift adds the sixteenth: radius 100 times 0x4000,
    // doubled, is 50 * 0x10000.
    return (get_unsigned(reg(1)) * function(get_word(reg(0)))) << 1;
}

void polar_to_whole_units()
{
    const int32_t y = polar_term(sine);
    set_24(reg(2), polar_term(cosine) >> 16);
    // The vertical result loses a 64th of itself: 128 becomes 126.
    set_24(reg(3), (y >> 16) - (y >> 22));
}

void polar_to_fractions()
{
    set_24(reg(2), polar_term(cosine) >> 8);
    set_24(reg(3), polar_term(sine) >> 8);
}

void arctangent()
{
    constexpr double STEPS_PER_RADIAN = 81.4873303077077;
    const double x = get_word(reg(0)), y = get_word(reg(1));
    // Stands only where x is 0, which the division below can't take; y = 0 then counts as
    // negative.
    int32_t angle = y > 0 ? FULL_TURN / 4 : FULL_TURN * 3 / 4;
    // atan covers just the right half of the circle, so a negative x adds half a turn. The mask
    // below wraps the negative angles of the last quadrant.
    if (x != 0)
        angle = word_from_real(std::atan(y / x) * STEPS_PER_RADIAN) + (x < 0 ? FULL_TURN / 2 : 0);
    set_word(reg(2), angle & (FULL_TURN - 1));
}

// With 16 fractional bits.
int64_t tangent(int32_t angle)
{
    return cosine(angle) != 0 ? sine(angle) * 0x10000 / cosine(angle) : INT32_MIN;
}

struct WindowEdges {
    uint8_t left, right;
};

// A left edge beyond the right one makes the window empty.
constexpr WindowEdges CLOSED_WINDOW = {1, 0};

WindowEdges window_between(int16_t left, int16_t right)
{
    // With both edges off the same side the line stays empty; clamping alone would leave a window
    // one pixel wide. With one edge outside, as in -20 to 100, it becomes 0 to 100.
    if (left < 0 && right < 0)
        return CLOSED_WINDOW;
    if (left > 255 && right > 255)
        return {255, 254};
    return {uint8_t(std::clamp<int16_t>(left, 0, 255)),
            uint8_t(std::clamp<int16_t>(right, 0, 255))};
}

// A trapezoid as the edges of a window on each screen line.
void trapezoid()
{
    constexpr uint32_t LEFT_EDGES = 0x6800, RIGHT_EDGES = 0x6900, LINES = 225;
    const int32_t x = get_word(reg(2)) - get_word(reg(0));
    const int32_t top = get_word(reg(1)) - get_word(reg(3));
    const int32_t width = get_word(reg(6) + 1);
    const int64_t left_slope = tangent(get_word(reg(4))), right_slope = tangent(get_word(reg(5)));

    for (uint32_t line = 0; line < LINES; ++line) {
        const int16_t y = word(top + line);
        const WindowEdges edges = y < 0 ? CLOSED_WINDOW
                                        : window_between(word(x + (left_slope * y >> 16)),
                                                         word(x + width + (right_slope * y >> 16)));
        set_byte(LEFT_EDGES + line, edges.left);
        set_byte(RIGHT_EDGES + line, edges.right);
    }
}

void square()
{
    // Shifting up and back extends the sign of the 24-bit value: 0xFFFFFE becomes -2. The square
    // is then split, so 0x1000 leaves 0 in the low part and 1 in the high part.
    const int64_t value = static_cast<int32_t>(get_24(reg(0)) << 8) >> 8;
    set_24(reg(1), value * value);
    set_24(reg(2), value * value >> 24);
}

void run_graphics_command(uint8_t sub_command)
{
    switch (sub_command) {
    case 0x00:
        return build_sprite_list();
    case 0x03:
        return scale_and_rotate(0);
    case 0x05:
        return transform_lines();
    case 0x07:
        return scale_and_rotate(64);
    case 0x08:
        return draw_wireframe();
    case 0x0B:
        return disintegrate();
    case 0x0C:
        return wave();
    }
}

// The self-test is checked before the switch and hides real commands: with sub-command 0x0E,
// command 0x10 stores 4 and converts nothing. Unlisted commands do nothing.
void run_command(uint8_t command)
{
    // The game's self-test, in which these commands answer their own number.
    if (get_byte(SUB_COMMAND) == 0x0E && command < 0x40 && command % 4 == 0)
        return set_byte(reg(0), command / 4);

    switch (command) {
    case 0x00:
        return run_graphics_command(get_byte(SUB_COMMAND));
    case 0x01:
        return clear_and_draw_wireframe();
    case 0x05:
        return propulsion();
    case 0x0D:
        return set_vector_length();
    case 0x10:
        return polar_to_whole_units();
    case 0x13:
        return polar_to_fractions();
    case 0x15:
        return set_word(reg(0), word_from_real(vector_length()));
    case 0x1F:
        return arctangent();
    case 0x22:
        return trapezoid();
    case 0x25:
        return set_24(reg(0), get_24(reg(0)) * get_24(reg(1)));
    case 0x2D:
        return transform_point();
    case 0x40: // the checksum of the first 2 KiB
        return set_word(reg(0), std::accumulate(Memory.C4WorkRam, Memory.C4WorkRam + 0x800, 0));
    case 0x54:
        return square();
    case 0x5C:
        std::ranges::copy(C4TestPattern, Memory.C4WorkRam);
        return;
    case 0x89: // identification
        return set_24(reg(0), 0x054336);
    }
}

} // namespace

int16_t sine(int32_t angle)
{
    // The mask wraps negative angles and those past a full turn, which needs FULL_TURN to be a
    // power of two.
    return C4SinTable[angle & (FULL_TURN - 1)];
}

int16_t cosine(int32_t angle)
{
    return sine(angle + FULL_TURN / 4);
}

} // namespace c4

void MvxInitC4()
{
    c4::clear_bytes(CHIP_WINDOW_START, CHIP_WINDOW_SIZE);
}

uint8_t MvxGetC4(uint16_t address)
{
    return c4::get_byte(address);
}

void MvxSetC4(uint8_t byte, uint16_t address)
{
    // Stored before the dispatch, so that a result written by the command isn't overwritten by the
    // trigger byte.
    c4::set_byte(address, byte);
    if (address == c4::COPY_TRIGGER)
        c4::copy_block();
    else if (address == c4::COMMAND)
        c4::run_command(byte);
}

} // namespace snes
