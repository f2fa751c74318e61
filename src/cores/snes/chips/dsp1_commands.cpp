/*
 * Maps each command code to a function and to the number of words it takes and returns. The byte
 * protocol looks a code up, collects that many parameters, runs the function and sends the results
 * cut to words. Most of the functions here depend on their parameters alone, but the attitude
 * commands write matrixA, matrixB or matrixC, and the objective, subjective and scalar commands
 * read them, so an attitude has to be set first.
 */
#include "cores/snes/chips/dsp1_commands.h"

#include "cores/snes/chips/dsp1_maths.h"
#include "cores/snes/chips/dsp1_projection.h"

namespace snes {
namespace {

using Vector = std::array<int16_t, 3>;
using Matrix = std::array<Vector, 3>;

// All zero until an attitude command fills them, so transforms give 0 before that.
Matrix matrixA, matrixB, matrixC;

// Sums of products wrap at 32 bits.
int32_t dot(Vector a, Vector b)
{
    // Each product fits 32 bits but the sum may not: three times -32768 squared is 3221225472,
    // which wraps to -1073741824.
    return static_cast<int32_t>(int64_t{a[0] * b[0]} + a[1] * b[1] + a[2] * b[2]);
}

Vector vector_in(const Dsp1Parameters &p)
{
    return {p[0], p[1], p[2]};
}

int32_t squared_length(const Dsp1Parameters &p)
{
    return dot(vector_in(p), vector_in(p));
}

struct Pair {
    int16_t first, second;
};

Pair rotated(int16_t angle, int16_t first, int16_t second)
{
    // At a quarter turn, 0x4000, the sine is 32767 and the cosine 0, so (first, second) becomes
    // about (second, -first). Callers choose the direction of a turn by the order in which they
    // pass the two axes.
    const int16_t sin = DSP1_Sin(angle), cos = DSP1_Cos(angle);
    return {word(q15(second, sin) + q15(first, cos)), word(q15(second, cos) - q15(first, sin))};
}

template <int32_t plus> Dsp1Results multiply(const Dsp1Parameters &p)
{
    return {q15(p[0], p[1]) + plus};
}

Dsp1Results inverse(const Dsp1Parameters &p)
{
    const Dsp1Float result = DSP1_Inverse(p[0], p[1]);
    return {result.coefficient, result.exponent};
}

// (angle, radius)
Dsp1Results triangle(const Dsp1Parameters &p)
{
    return {q15(p[1], DSP1_Sin(p[0])), q15(p[1], DSP1_Cos(p[0]))};
}

Dsp1Results radius(const Dsp1Parameters &p)
{
    // Doubling turns 30 fractional bits into 31. For (0x4000, 0, 0) the square is 0x10000000 and
    // the double 0x20000000, sent low word first as 0 and 0x2000.
    const int32_t doubled = squared_length(p) << 1;
    return {doubled, doubled >> 16};
}

// (x, y, z, radius)
template <int32_t plus> Dsp1Results range(const Dsp1Parameters &p)
{
    // Negative when the point lies inside the radius. The difference is taken in 64 bits and then
    // wraps to 32.
    return {(static_cast<int32_t>(int64_t{squared_length(p)} - p[3] * p[3]) >> 15) + plus};
}

Dsp1Results distance(const Dsp1Parameters &p)
{
    return {dsp1_square_root(squared_length(p))};
}

// (angle, x, y)
Dsp1Results rotate(const Dsp1Parameters &p)
{
    const auto [x, y] = rotated(p[0], p[1], p[2]);
    return {x, y};
}

// (angles about z, y and x; x, y, z)
Dsp1Results polar(const Dsp1Parameters &p)
{
    // Each turn uses what the one before it left, so these three lines can't be reordered.
    const auto [x1, y1] = rotated(p[0], p[3], p[4]);
    const auto [z2, x2] = rotated(p[1], p[5], x1);
    const auto [y3, z3] = rotated(p[2], y1, z2);
    return {x2, y3, z3};
}

// (scale; angles about z, y and x)
template <Matrix &m> Dsp1Results attitude(const Dsp1Parameters &p)
{
    // Halved, so the matrix holds half the scale: with 0x7FFF and no turn the diagonal is close to
    // 0x4000, and a transformed vector comes out at about half its length.
    const int32_t scale = p[0] >> 1;
    const int32_t r = q15(scale, DSP1_Sin(p[1])), t = q15(scale, DSP1_Cos(p[1]));
    const int32_t sy = DSP1_Sin(p[2]), cy = DSP1_Cos(p[2]);
    const int32_t sx = DSP1_Sin(p[3]), cx = DSP1_Cos(p[3]);
    m[0] = {word(q15(t, cy)), word(-q15(r, cy)), word(q15(scale, sy))};
    m[1] = {word(q15(r, cx) + q15(sy, q15(t, sx))), word(q15(t, cx) - q15(sy, q15(r, sx))),
            word(-q15(cy, q15(scale, sx)))};
    m[2] = {word(q15(r, sx) - q15(sy, q15(t, cx))), word(q15(t, sx) + q15(sy, q15(r, cx))),
            word(q15(cy, q15(scale, cx)))};
    return {};
}

// From the world's axes to the object's, or with the transposed matrix back.
template <const Matrix &m, bool transposed> Dsp1Results transform(const Dsp1Parameters &p)
{
    Dsp1Results results{};
    // Each product loses its low bits before the sum, while scalar adds first and shifts once.
    // Three products of 0x4000 give 0 here and 1 there.
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
            results[row] += q15(p[column], transposed ? m[column][row] : m[row][column]);
    return results;
}

template <const Matrix &m> constexpr auto objective = transform<m, false>;
template <const Matrix &m> constexpr auto subjective = transform<m, true>;

template <const Matrix &m> Dsp1Results scalar(const Dsp1Parameters &p)
{
    return {dot(vector_in(p), m[0]) >> 15};
}

// (angles about z, x and y; turns about the object's up, forward and left axes)
Dsp1Results gyrate(const Dsp1Parameters &p)
{
    const int16_t up = p[3], forward = p[4], left = p[5];
    const int16_t sin_y = DSP1_Sin(p[2]), cos_y = DSP1_Cos(p[2]);
    const Dsp1Float secant = DSP1_Inverse(DSP1_Cos(p[1]));
    // Starting from the secant's exponent makes sine.exponent the exponent of the whole tangent,
    // which is why the last result adds only roll.exponent to it.
    const Dsp1Float sine = DSP1_Normalize(DSP1_Sin(p[1]), secant.exponent);
    const int32_t tangent = q15(secant.coefficient, sine.coefficient);

    // Kept normalised until the end, because the secant grows without limit as the cosine nears 0.
    // DSP1_Truncate then saturates what doesn't fit a word.
    const Dsp1Float yaw = DSP1_NormalizeDouble(up * cos_y - forward * sin_y);
    const Dsp1Float roll = DSP1_NormalizeDouble(forward * sin_y + up * cos_y);
    return {p[0] + DSP1_Truncate(DSP1_Normalize(q15(yaw.coefficient, secant.coefficient),
                                                secant.exponent + yaw.exponent)),
            p[1] + q15(up, sin_y) + q15(forward, cos_y),
            p[2] + left +
                DSP1_Truncate(DSP1_Normalize(-q15(roll.coefficient, tangent),
                                             sine.exponent + roll.exponent))};
}

template <int32_t value> Dsp1Results constant(const Dsp1Parameters &)
{
    return {value};
}

constexpr auto memory_test = constant<0>;
constexpr auto memory_size = constant<0x100>;

// Entries give parameter words, result words and the function. The lists cover all 64 codes; one
// left out would have a null `run` and so pass for the ROM dump.
constexpr auto COMMANDS = [] {
    std::array<Dsp1Command, DSP1_COMMAND_COUNT> table{};
    const auto add = [&](std::initializer_list<uint8_t> codes, Dsp1Command command) {
        for (const uint8_t code : codes)
            table[code] = command;
    };
    add({0x00}, {2, 1, multiply<0>});
    add({0x20}, {2, 1, multiply<1>});
    add({0x10, 0x30}, {2, 2, inverse});
    add({0x04, 0x24}, {2, 2, triangle});
    add({0x08}, {3, 2, radius});
    add({0x18}, {4, 1, range<0>});
    add({0x38}, {4, 1, range<1>});
    add({0x28}, {3, 1, distance});
    add({0x0C, 0x2C}, {3, 2, rotate});
    add({0x1C, 0x3C}, {6, 3, polar});
    add({0x02, 0x12, 0x22, 0x32}, {7, 4, DSP1_Parameter});
    add({0x0A, 0x1A, 0x2A, 0x3A}, {1, 4, DSP1_Raster});
    add({0x06, 0x16, 0x26, 0x36}, {3, 3, DSP1_Project});
    add({0x0E, 0x1E, 0x2E, 0x3E}, {2, 2, DSP1_Target});
    add({0x01, 0x05, 0x31, 0x35}, {4, 0, attitude<matrixA>});
    add({0x11, 0x15}, {4, 0, attitude<matrixB>});
    add({0x21, 0x25}, {4, 0, attitude<matrixC>});
    add({0x0D, 0x09, 0x39, 0x3D}, {3, 3, objective<matrixA>});
    add({0x1D, 0x19}, {3, 3, objective<matrixB>});
    add({0x2D, 0x29}, {3, 3, objective<matrixC>});
    add({0x03, 0x33}, {3, 3, subjective<matrixA>});
    add({0x13}, {3, 3, subjective<matrixB>});
    add({0x23}, {3, 3, subjective<matrixC>});
    add({0x0B, 0x3B}, {3, 1, scalar<matrixA>});
    add({0x1B}, {3, 1, scalar<matrixB>});
    add({0x2B}, {3, 1, scalar<matrixC>});
    add({0x14, 0x34}, {6, 3, gyrate});
    add({0x07, 0x0F}, {1, 1, memory_test});
    add({0x27, 0x2F}, {1, 1, memory_size});
    add({0x1F, 0x17, 0x37, 0x3F}, {1, 0, nullptr}); // the dump of the data ROM
    return table;
}();

} // namespace

const Dsp1Command &dsp1_command(uint8_t code)
{
    // No bounds check, so the caller has to test the code first.
    return COMMANDS[code];
}

bool dsp1_is_raster(uint8_t code)
{
    // Told by the function itself, so the codes are listed only in the table.
    return code < DSP1_COMMAND_COUNT && COMMANDS[code].run == DSP1_Raster;
}

bool dsp1_is_rom_dump(uint8_t code)
{
    // `run` is null for these, so they must be caught before anything calls it.
    return code < DSP1_COMMAND_COUNT && !COMMANDS[code].run;
}

} // namespace snes
