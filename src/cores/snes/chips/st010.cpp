// The ST010, a racing game's maths chip. Parameters and results lie in the battery RAM.
#include "cores/snes/chips/chip_maths.h"
#include "cores/snes/chips/seta.h"
#include "cores/snes/system/memory.h"
#include "ruzidaze-common/utils/byte_order.h"

#include <utility>

namespace snes {
namespace {

// Runs each command to its end inside the register write that starts it, so the console sees the
// results as soon as that write returns. Writes outside the RAM banks arm the chip; after that,
// MvxSetST010 latches the command and control bytes, and a control byte with its top bit set sends
// the command through run_command. The commands share no state but the battery RAM, where they
// read operands and leave results at fixed offsets. Angles are 16-bit fractions of a turn.
constexpr uint32_t RAM_BANKS = 0x080000; // $68-$6F; a write to $60-$67 arms the chip
constexpr uint32_t REGISTER_MASK = 0xFFF;
constexpr uint32_t COMMAND = 0x020;
constexpr uint32_t CONTROL = 0x021;
constexpr uint8_t CONTROL_START = 0x80;
constexpr uint8_t STATUS_READY = 0x80;

// Where most commands find their operands and leave their results.
constexpr uint32_t IN_X = 0x00, IN_Y = 0x02, IN_THIRD = 0x04, RESULT = 0x10;

constexpr int32_t QUARTER_TURN = 0x4000;
constexpr int32_t HALF_TURN = 0x8000;

struct {
    bool armed;
    uint8_t command;
    uint8_t control;
} ST010;

const auto ST010_SinTable = [] {
    auto table = make_table<int16_t, 256>(
        [](int32_t i) { return std::lround(32767 * std::sin(2 * std::numbers::pi * i / 256)); });
    // These entries are one off the rounded sine and replace it: the formula gives 6393 for entry
    // 120, the table needs 6392.
    constexpr std::pair<uint8_t, int16_t> IRREGULAR[] = {
        {120, 6392},   {131, -2411},  {147, -14733}, {163, -24812}, {206, -30851}, {227, -21402},
        {231, -18867}, {234, -16845}, {238, -14009}, {239, -13278}, {241, -11792}, {244, -9511},
        {246, -7961},  {248, -6392},  {252, -3211},  {254, -1607}};
    for (const auto &[index, value] : IRREGULAR)
        table[index] = value;
    return table;
}();

constexpr int32_t ARCTAN_SIDE = 32;

// The angle whose tangent is column / row, with 128 to the half turn, plus 128: row 1, column 1
// gives 128 + 32 = 160. Row 0 would divide by zero, so it holds 128 and bearing_of adds the
// quarter turn.
const auto ST010_ArcTan = [] {
    auto table = make_table<uint8_t, ARCTAN_SIDE * ARCTAN_SIDE>([](int32_t i) {
        const double row = i / ARCTAN_SIDE, column = i % ARCTAN_SIDE;
        return 128 + (row == 0 ? 0 : std::lround(std::atan(column / row) * 128 / std::numbers::pi));
    });
    // The formula would give 182 and 162 for these two.
    table[8 * ARCTAN_SIDE + 31] = 181;
    table[9 * ARCTAN_SIDE + 10] = 160;
    return table;
}();

// One factor for each of 176 lines, falling from 39424 / 44 = 896 to 43.
const auto ST010_M7Scale =
    make_table<int16_t, 176>([](int32_t line) { return std::lround(39424.0 / (5 * line + 44)); });

int16_t ST010_Sin(int32_t angle)
{
    // Only the angle's high byte counts, and the mask wraps sums beyond a full turn: 0xC000 +
    // 0x4000 picks entry 0.
    return ST010_SinTable[angle >> 8 & 0xFF];
}

int16_t ST010_Cos(int32_t angle)
{
    return ST010_Sin(angle + QUARTER_TURN);
}

int16_t get_word(uint32_t offset)
{
    return load_le16(Memory.SaveRam + offset);
}

uint16_t get_unsigned(uint32_t offset)
{
    return get_word(offset);
}

void set_word(uint32_t offset, int32_t value)
{
    store_le16(Memory.SaveRam + offset, value);
}

void set_doubled_product(uint32_t offset, int16_t a, int16_t b)
{
    // Doubling gives the product of two 15-bit fractions 31 fractional bits: 0x4000 * 0x4000
    // becomes 0x20000000.
    store_le32(Memory.SaveRam + offset, (a * b) << 1);
}

// A vector folded into the first quadrant and shrunk to fit the table.
struct Bearing {
    int32_t column, row;
    int32_t quadrant;

    // The shift binds before the XOR. Table values are 128 to 191, so their low six bits never
    // meet the quadrant's two, and the XOR adds them modulo a turn. Needs row and column in 0 to
    // 31.
    uint16_t angle() const { return quadrant ^ ST010_ArcTan[row * ARCTAN_SIDE + column] << 8; }
};

Bearing bearing_of(int16_t x, int16_t y)
{
    // Each case turns the vector by whole quarters until neither part is negative. (40, -40)
    // becomes column 40, row 40, quadrant 0x4000, then 20 and 20, and its angle is 0x4000 ^ 0xA000
    // = 0xE000.
    Bearing bearing = x >= 0
                          ? (y >= 0 ? Bearing{x, y, 0} : Bearing{-y, x, QUARTER_TURN})
                          : (y < 0 ? Bearing{-x, -y, HALF_TURN} : Bearing{y, -x, 3 * QUARTER_TURN});
    while (bearing.column >= ARCTAN_SIDE || bearing.row >= ARCTAN_SIDE) {
        // A part stops shrinking at 1, so a small one never vanishes beside a large one: (1000, 3)
        // ends as (31, 1).
        bearing.column >>= bearing.column > 1;
        bearing.row >>= bearing.row > 1;
    }
    if (bearing.row == 0)
        bearing.quadrant += QUARTER_TURN;
    return bearing;
}

void find_angle()
{
    const Bearing bearing = bearing_of(get_word(IN_X), get_word(IN_Y));
    // Saves the original Y before the folded row overwrites it below.
    set_word(IN_THIRD + 2, get_word(IN_Y));
    set_word(IN_X, bearing.column);
    set_word(IN_Y, bearing.row);
    set_word(IN_THIRD, bearing.quadrant);
    set_word(RESULT, bearing.angle());
}

// By the distance covered, furthest first; equals keep their order.
void sort_drivers()
{
    constexpr uint32_t COUNT = 0x24, PLACES = 0x40, DRIVERS = 0x80, MOST_DRIVERS = 32;
    const auto swap_with_previous = [](uint32_t offset) {
        std::swap_ranges(Memory.SaveRam + offset - 2, Memory.SaveRam + offset,
                         Memory.SaveRam + offset);
    };
    // The cap also keeps the places, 64 bytes from 0x40, from running into the drivers at 0x80.
    const uint32_t bytes = 2 * std::min<uint32_t>(get_unsigned(COUNT), MOST_DRIVERS);
    for (uint32_t next = 2; next < bytes; next += 2) {
        // Insertion sort on unsigned distances. Both lists swap together, so a driver stays with
        // its distance; the strict comparison keeps equals in order.
        for (uint32_t i = next; i > 0 && get_unsigned(PLACES + i - 2) < get_unsigned(PLACES + i);
             i -= 2) {
            swap_with_previous(PLACES + i);
            swap_with_previous(DRIVERS + i);
        }
    }
}

void scale_vector()
{
    set_doubled_product(RESULT, get_word(IN_X), get_word(IN_THIRD));
    set_doubled_product(RESULT + 4, get_word(IN_Y), get_word(IN_THIRD));
}

void find_distance()
{
    // Doubles, because the squares of two words can add up to 2^31, too much for an int32_t.
    const double x = get_word(IN_X), y = get_word(IN_Y);
    set_word(RESULT, word_from_real(std::sqrt(x * x + y * y)));
}

void multiply()
{
    set_doubled_product(RESULT, get_word(IN_X), get_word(IN_Y));
}

// The four HDMA tables of a Mode 7 road seen at an angle.
void make_road_tables()
{
    // Each table takes 2 * 176 = 0x160 bytes, so they lie end to end.
    constexpr uint32_t TABLE_A = 0x0F0, TABLE_B = 0x250, TABLE_C = 0x3B0, TABLE_D = 0x510;
    const uint16_t angle = get_word(IN_X);
    for (uint32_t line = 0; line < ST010_M7Scale.size(); ++line) {
        const int32_t cosine = q15(ST010_M7Scale[line], ST010_Cos(angle));
        const int32_t sine = q15(ST010_M7Scale[line], ST010_Sin(angle));
        set_word(TABLE_A + 2 * line, cosine);
        set_word(TABLE_B + 2 * line, sine);
        // The complement is one below the negative, so 100 gives -101; zero is kept apart, as it
        // would give -1.
        set_word(TABLE_C + 2 * line, sine != 0 ? ~sine : 0);
        set_word(TABLE_D + 2 * line, cosine);
    }
    set_word(IN_X, angle >> 8);
}

void rotate_vector()
{
    const int16_t x = get_word(IN_X), y = get_word(IN_Y), angle = get_word(IN_THIRD);
    set_word(RESULT, q15(x, ST010_Cos(angle)) + q15(y, ST010_Sin(angle)));
    set_word(RESULT + 2, q15(y, ST010_Cos(angle)) - q15(x, ST010_Sin(angle)));
}

// ---- A computer-driven car. Its position has 16 fractional bits.

enum Car : uint32_t {
    TARGET_X = 0xC0,
    TARGET_Y = 0xC2,
    POSITION_X = 0xC4,
    POSITION_Y = 0xC8,
    HEADING = 0xCC,
    MARKER = 0xD2,
    SPEED = 0xD4,
    ACCELERATION = 0xD6,
    TOP_SPEED = 0xD8,
    GATE_AXIS = 0xDA,
    FLAGS = 0xDC,
    NEXT_TARGET_X = 0xDE,
    NEXT_TARGET_Y = 0xE0,
};

// Speeds up while the target lies ahead, and brakes for a turn.
uint16_t next_speed(int32_t turn)
{
    const uint16_t speed = get_word(SPEED);
    // `turn` is a magnitude up to HALF_TURN. A turn of 0x2000 costs 0x200 of speed.
    uint16_t next = speed - turn / 16;
    if (turn == HALF_TURN)
        next = 0x0100;
    else if (turn < 0x1000)
        next = std::min<uint16_t>(speed + get_word(ACCELERATION), get_word(TOP_SPEED));

    // A jump this large is taken as 16-bit wrap-around and pinned to the end that was passed:
    // 0x0100 less 0x0200 gives 0xFF00, which becomes 0.
    const bool wrapped = std::abs(next - speed) > 0x8000;
    return !wrapped ? next : speed < next ? 0x0000 : 0xFF00;
}

// A target is a gate: narrow along one axis, wide along the other.
bool has_reached_target()
{
    const auto gap = [](Car target, Car position) {
        // The position's fraction takes part, so the gap rounds down: target 10 less position 10.5
        // gives -1.
        return word(((get_unsigned(target) << 16) - load_le32(Memory.SaveRam + position)) >> 16);
    };
    int16_t narrow = gap(TARGET_Y, POSITION_Y), wide = gap(TARGET_X, POSITION_X);
    if (get_word(GATE_AXIS) != 0)
        std::swap(narrow, wide);
    return narrow >= -8 && narrow <= 6 && wide >= -128 && wide <= 126;
}

void move_car(Car position, int16_t direction)
{
    // Only the speed's high byte moves the car, so below 0x0100 it stands still. The mask below
    // wraps positions at 0x2000 whole units.
    const int32_t step = (direction >> 5) * (get_unsigned(SPEED) >> 8) * 2;
    store_le32(Memory.SaveRam + position,
               (load_le32(Memory.SaveRam + position) - step) & 0x1FFFFFFF);
}

void drive()
{
    constexpr int32_t STEERING_STEP = 0x280;
    constexpr int32_t FLAG_ARRIVED = 0x0008;

    // The + 2 skips the fractional bits to read the position's whole part.
    const uint16_t wanted = bearing_of(word(get_word(TARGET_X) - get_word(POSITION_X + 2)),
                                       word(get_word(TARGET_Y) - get_word(POSITION_Y + 2)))
                                .angle();
    int32_t turn = wanted - get_unsigned(HEADING);
    if (std::abs(turn) > HALF_TURN)
        turn = word(turn); // the other way round is shorter
    set_word(SPEED, next_speed(std::abs(turn)));
    // Turns by a fixed step, and holds the heading while the error is within -127 to 128.
    set_word(HEADING, get_word(HEADING) + (turn > 128     ? STEERING_STEP
                                           : turn <= -128 ? -STEERING_STEP
                                                          : 0));

    // Tested before the car moves, and after steering, so a new target first steers the next
    // command.
    if (has_reached_target()) {
        set_word(FLAGS, get_word(FLAGS) | FLAG_ARRIVED);
        set_word(TARGET_X, get_word(NEXT_TARGET_X));
        set_word(TARGET_Y, get_word(NEXT_TARGET_Y) & 0x7FFF);
    }
    // Cleared only after has_reached_target has read it; a gate along the other axis needs it set
    // again before the next command.
    set_word(GATE_AXIS, 0);
    set_word(MARKER, 0xFFFF);
    move_car(POSITION_X, ST010_Sin(get_word(HEADING)));
    move_car(POSITION_Y, ST010_Cos(get_word(HEADING)));
}

void run_command(uint8_t command)
{
    constexpr void (*COMMANDS[])() = {find_angle, sort_drivers, scale_vector,     find_distance,
                                      drive,      multiply,     make_road_tables, rotate_vector};
    // Commands count from 1, so 5 is drive; other numbers do nothing.
    if (command >= 1 && command <= std::size(COMMANDS))
        COMMANDS[command - 1]();
}

} // namespace

uint8_t MvxGetST010(uint32_t address)
{
    if (!(address & RAM_BANKS))
        return STATUS_READY;
    if ((address & REGISTER_MASK) == COMMAND)
        return ST010.command;
    if ((address & REGISTER_MASK) == CONTROL)
        return ST010.control;
    return Memory.SaveRam[address & Memory.SaveRamMask];
}

void MvxResetST010()
{
    ST010 = {};
}

void MvxSetST010(uint32_t address, uint8_t byte)
{
    if (!(address & RAM_BANKS)) {
        ST010.armed = true;
        return;
    }
    if (ST010.armed && (address & REGISTER_MASK) == COMMAND)
        ST010.command = byte;
    // The `else` belongs to this test alone: a command byte is latched and also stored in RAM,
    // while an armed control byte is only latched.
    if (ST010.armed && (address & REGISTER_MASK) == CONTROL)
        ST010.control = byte;
    else
        Memory.SaveRam[address & Memory.SaveRamMask] = byte;

    if (ST010.control & CONTROL_START) {
        run_command(ST010.command);
        // Reads of both registers then give 0, and the next RAM write does not run the command
        // again.
        ST010.command = ST010.control = 0;
    }
}

} // namespace snes
