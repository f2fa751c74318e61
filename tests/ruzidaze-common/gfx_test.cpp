/*
 * Checks pixel conversion, scaling, matrices and the loading of GL symbols against values worked
 * out independently of the library. Conversions go through a helper that handles one pixel at a
 * time, which makes it cheap to try each 16-bit value. Scaler tests mostly share a helper that
 * sets up a context, generates its filter and only then scales, the order that the scaler needs.
 * Matrix tests fix the conventions, such as which factor applies first, that a caller can easily
 * get backwards.
 */
#include "ruzidaze-common/gfx/math/matrix_3x3.h"
#include "ruzidaze-common/gfx/math/matrix_4x4.h"
#include "ruzidaze-common/gfx/scaler/scaler.h"
#include "ruzidaze-common/glsym/glsym.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <numbers>
#include <numeric>

namespace {

using pixels = std::vector<uint32_t>;

// One pixel of any format, held in the low bytes of a word.
uint32_t convert(pixconv_function &converter, uint32_t pixel)
{
    // Aligned as a word, because converters may read or write whole pixels. The output starts as
    // zero, so a format narrower than four bytes leaves the upper ones at zero and the word can be
    // compared directly.
    alignas(4) std::array<uint8_t, 4> in;
    alignas(4) std::array<uint8_t, 4> out = {};
    std::memcpy(in.data(), &pixel, sizeof pixel);
    converter(out.data(), in.data(), 1, 1, 4, 4);
    return std::bit_cast<uint32_t>(out);
}

uint32_t widen5(uint32_t value)
{
    // Repeats the top three bits below the five, so that the full range is reached: 31 becomes 248
    // + 7 = 255 and 16 becomes 128 + 4 = 132. The mask lets callers shift a field down without
    // clearing what lies above it.
    return (value & 31) << 3 | (value & 31) >> 2;
}

TEST(PixelConversion, Every16BitValueWidensAndComesBack)
{
    for (uint32_t c = 0; c <= 0xFFFF; c++) {
        const uint32_t green6 = c >> 5 & 63;
        const uint32_t from565 =
            widen5(c >> 11) << 16 | (green6 << 2 | green6 >> 4) << 8 | widen5(c);
        const uint32_t from1555 = widen5(c >> 10) << 16 | widen5(c >> 5) << 8 | widen5(c);
        // Puts each 4-bit channel into a byte of its own; multiplying by 17 then doubles the
        // digit. 0x1234, read as red, green, blue and alpha, becomes 0x04010203 and then
        // 0x44112233.
        const uint32_t from4444 =
            ((c & 15) << 24 | (c >> 12) << 16 | (c & 0xF00) | (c >> 4 & 15)) * 17;

        // Green grows from five bits to six by repeating its top bit at the bottom. The conversion
        // from RGBA4444 below differs: it fills the new low bits with zeros, so white gives 0xF79E
        // and not 0xFFFF.
        ASSERT_EQ(convert(conv_0rgb1555_rgb565, c),
                  (c << 1 & 0xFFC0) | (c >> 4 & 0x20) | (c & 0x1F));
        ASSERT_EQ(convert(conv_rgb565_0rgb1555, c), (c >> 1 & 0x7FE0) | (c & 0x1F));
        ASSERT_EQ(convert(conv_rgba4444_rgb565, c),
                  (c & 0xF000) | (c >> 1 & 0x780) | (c >> 3 & 0x1E));
        ASSERT_EQ(convert(conv_rgb565_argb8888, c), 0xFF000000 | from565);
        ASSERT_EQ(convert(conv_rgb565_bgr24, c), from565);
        ASSERT_EQ(convert(conv_0rgb1555_argb8888, c), 0xFF000000 | from1555);
        ASSERT_EQ(convert(conv_0rgb1555_bgr24, c), from1555);
        ASSERT_EQ(convert(conv_rgba4444_argb8888, c), from4444);
        // Going back must restore the value. The top bit of the 1555 format carries nothing, so it
        // comes back as zero.
        ASSERT_EQ(convert(conv_argb8888_0rgb1555, from1555), c & 0x7FFF);
        ASSERT_EQ(convert(conv_argb8888_rgba4444, from4444), c);
    }
}

TEST(PixelConversion, WideFormats)
{
    EXPECT_EQ(convert(conv_argb8888_abgr8888, 0x11223344), 0x11443322u);
    EXPECT_EQ(convert(conv_argb8888_bgr24, 0x11223344), 0x223344u);
    EXPECT_EQ(convert(conv_bgr24_argb8888, 0x223344), 0xFF223344u);

    // Two pixels share one pair of colour values, and 128 means no colour, so the first pair is
    // plain grey. In the second pair red comes to more than 255 and blue to less than 0, which
    // tests the clamping.
    const uint8_t yuyv[] = {128, 128, 16, 128, 100, 0, 100, 255};
    pixels out(4);
    conv_yuyv_argb8888(out.data(), yuyv, 4, 1, 16, 8);
    EXPECT_EQ(out, (pixels{0xFF808080, 0xFF101010, 0xFFFF3500, 0xFFFF3500}));
}

// Empty when the scaler refuses.
pixels scale(const pixels &in, int width, int out_width, int out_height, scaler_type type)
{
    scaler_ctx ctx = {.in_width = width,
                      .in_height = int(in.size()) / width,
                      .in_stride = width * 4,
                      .out_width = out_width,
                      .out_height = out_height,
                      .out_stride = out_width * 4,
                      .scaler_type = type};
    // The filter has to be generated before scaling and is also where bad settings are refused. An
    // empty result can stand for that, since a picture that was scaled has pixels.
    if (!scaler_ctx_gen_filter(ctx))
        return {};
    pixels out(out_width * out_height);
    scaler_ctx_scale(ctx, out.data(), in.data());
    return out;
}

TEST(Scaler, PointSamplingPicksPixelCentres)
{
    // Each pixel holds its own index, so the output names the pixels picked. Output 3 has its
    // centre at 3.5 * 320 / 240 - 0.5 = 4.17 and takes 4; output 1 lies at 1.5 and takes 1.
    pixels row(320);
    std::iota(row.begin(), row.end(), 0);
    const pixels out = scale(row, 320, 240, 1, SCALER_TYPE_POINT);
    EXPECT_EQ(pixels(out.begin(), out.begin() + 7), (pixels{0, 1, 2, 4, 5, 6, 8}));
}

TEST(Scaler, BilinearBlendsNeighboursAndLosesAQuarterAtTheEdges)
{
    // The output centres fall at -0.25, 0.25, 0.75 and 1.25. The second gives 64 * 0.75 + 192 *
    // 0.25 = 96. At the first, a quarter of the weight falls outside the picture and counts as
    // nothing: 64 * 0.75 = 48.
    EXPECT_EQ(scale({64, 192, 64, 192}, 2, 4, 2, SCALER_TYPE_BILINEAR),
              (pixels{48, 96, 160, 144, 48, 96, 160, 144}));
}

TEST(Scaler, SincFollowsARampBothWays)
{
    constexpr int size = 64;
    pixels ramp(size * size);
    // The low byte rises with the column and the next one with the row, so a single picture tests
    // both directions. The largest value is 63 * 4 = 252, which still fits into a byte.
    for (int i = 0; i < size * size; i++)
        ramp[i] = (i % size * 4) | (i / size * 4) << 8;

    for (const int out_size : {size / 2, size * 2}) {
        const pixels out = scale(ramp, size, out_size, out_size, SCALER_TYPE_SINC);
        // Only the middle half is compared, as the filter reaches past the picture near the edges.
        for (int i = out_size / 4; i < out_size * 3 / 4; i++) {
            const double expected = ((i + 0.5) * size / out_size - 0.5) * 4;
            EXPECT_NEAR(out[out_size / 2 * out_size + i] & 0xFF, expected, 3);
            EXPECT_NEAR(out[i * out_size + out_size / 2] >> 8, expected, 3);
        }
    }
}

TEST(Scaler, ConvertsOnTheWayInAndOutAndWalksUpwards)
{
    const uint16_t red_over_blue[] = {0xF800, 0x001F};
    // The source pointer is at the last row and the stride is -2, so blue is read first and comes
    // out on top. An output row is two BGR pixels of three bytes, hence the stride of 6.
    scaler_ctx ctx = {1, 2, -2, 2, 2, 6, SCALER_FMT_RGB565, SCALER_FMT_BGR24, SCALER_TYPE_POINT};
    ASSERT_TRUE(scaler_ctx_gen_filter(ctx));
    std::vector<uint8_t> out(12);
    scaler_ctx_scale(ctx, out.data(), &red_over_blue[1]);
    EXPECT_EQ(out, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255}));

    // RGB565 is accepted as a source, as above, but not as an output format.
    ctx.out_fmt = SCALER_FMT_RGB565;
    EXPECT_FALSE(scaler_ctx_gen_filter(ctx));
}

TEST(Scaler, RefusesWhatItCannotDo)
{
    const pixels in(4);
    EXPECT_EQ(scale(in, 2, 4, 4, SCALER_TYPE_UNKNOWN), pixels{});
    EXPECT_EQ(scale(in, 2, 0, 4, SCALER_TYPE_POINT), pixels{});
    testing::internal::CaptureStderr();
    EXPECT_EQ(scale(in, 2, 4, 4, SCALER_TYPE_SINC), pixels{});
    EXPECT_TRUE(testing::internal::GetCapturedStderr().starts_with("Out X = 0 => In X = "));
}

TEST(Matrices, TransformColumnVectorsFromRightToLeft)
{
    // The values are stored column by column, so the last four are the shift: x in 0 to 1 becomes
    // 2x - 1.
    EXPECT_EQ(matrix_4x4_ortho(0, 1, 0, 1, -1, 1).data,
              (std::array<float, 16>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1}));

    // The last column is where the origin goes: to (3, 0), then a quarter turn.
    const auto turned = matrix_4x4_multiply(matrix_4x4_rotate_z(std::numbers::pi_v<float> / 2),
                                            matrix_4x4_translate(3, 0, 0));
    EXPECT_NEAR(turned.at(0, 3), 0, 1e-6);
    EXPECT_NEAR(turned.at(1, 3), 3, 1e-6);
    EXPECT_GT(matrix_4x4_rotate_y(1).at(2, 0), 0);
    EXPECT_GT(matrix_4x4_rotate_x(1).at(2, 1), 0);
}

TEST(Matrices, InvertUnlessNearlySingular)
{
    // The determinant is 1, so the inverse consists of whole numbers and can be compared exactly.
    EXPECT_EQ(matrix_3x3_invert({{1, 2, 3, 0, 1, 4, 5, 6, 0}}).value().data,
              (std::array<float, 9>{-24, 18, 5, 20, -15, -4, -5, 4, 1}));
    // This matrix has an inverse, with 100 on the diagonal, but its determinant is only 0.000001
    // and it is refused. The quadrilateral after it has three corners on one line.
    EXPECT_FALSE(matrix_3x3_invert({{0.01f, 0, 0, 0, 0.01f, 0, 0, 0, 0.01f}}));
    EXPECT_FALSE(matrix_3x3_square_to_quad({{{0, 1}, {1, 0}, {2, 0}, {0, 0}}}));
}

TEST(Matrices, MapEachCornerOfAQuadrilateralToItsPartner)
{
    const math_quad parallelogram = {{{1, 1}, {3, 1}, {2, 4}, {4, 4}}};
    const math_quad irregular = {{{0, 1}, {5, 0}, {1, 3}, {4, 6}}};
    // The target comes first: the result takes the parallelogram's corners to the irregular ones.
    // The point is multiplied from the left, as a row, and the third component has to be divided
    // out because the mapping is a perspective one.
    const math_matrix_3x3 m = matrix_3x3_quad_to_quad(irregular, parallelogram).value();
    for (size_t i = 0; i < irregular.size(); i++) {
        const auto component = [&](int c) {
            return parallelogram[i].x * m.at(0, c) + parallelogram[i].y * m.at(1, c) + m.at(2, c);
        };
        EXPECT_NEAR(component(0) / component(2), irregular[i].x, 1e-4);
        EXPECT_NEAR(component(1) / component(2), irregular[i].y, 1e-4);
    }
}

TEST(GlSymbols, EachRunOverwritesThePointers)
{
    vglgen_resolve_symbols([](const char *name) -> vglgen_func_t {
        // std::abort serves only as some address that is not null; it is never called.
        return name == std::string_view("glEGLImageTargetTexture2DOES") ? std::abort : nullptr;
    });
    EXPECT_NE(vglgen_glEGLImageTargetTexture2DOES, nullptr);
    EXPECT_EQ(vglgen_glMapBufferOES, nullptr);

    // A resolver that finds nothing must clear what the first run stored, or a pointer from an
    // earlier context would stay in use.
    vglgen_resolve_symbols([](const char *) -> vglgen_func_t { return nullptr; });
    EXPECT_EQ(vglgen_glEGLImageTargetTexture2DOES, nullptr);
}

} // namespace
