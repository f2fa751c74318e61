/*
 * Turns a camera placement into the numbers for drawing and probing a ground plane in perspective.
 * DSP1_Parameter has to run first: it rewrites both file-wide cameras, and the other commands only
 * read them. DSP1_Raster and DSP1_Target go through scale_at_line with the fixed-point camera,
 * while DSP1_Project uses the floating-point one. A zenith angle that is too steep for the height
 * is clipped to find the ground centre, then made up for in the horizon and in the secant that
 * rasters use.
 */
#include "cores/snes/chips/dsp1_projection.h"

#include "cores/snes/chips/dsp1_maths.h"

namespace snes {
namespace {

// The steepest zenith angle, by the leading zero bits of the camera's height.
constexpr int16_t MaxAZS_Exp[16] = {0x38B4, 0x38B7, 0x38BA, 0x38BE, 0x38C0, 0x38C4, 0x38C7, 0x38CA,
                                    0x38CE, 0x38D0, 0x38D4, 0x38D7, 0x38DA, 0x38DD, 0x38E0, 0x38E4};

// The fixed-point camera, for raster lines and targets.
struct {
    int16_t SinAas, CosAas; // of the azimuth
    int16_t SinAzs;         // of the zenith angle as given
    int16_t CentreX, CentreY;
    int16_t VOffset;
    Dsp1Float VPlane;           // the height above the ground
    Dsp1Float secant;           // of the zenith angle, clipped
    Dsp1Float corrected_secant; // and with the horizon corrected
} camera;

struct Turn {
    double sin, cos;
};

// The same camera in floating point, for projecting points. Its angles have 2048 steps a turn.
struct {
    int32_t x, y, z;
    int32_t focus_to_eye, eye_to_screen;
    Turn azimuth = {0, -1};
    Turn zenith = {0, 1};
} eye;

// The mask wraps any count into one turn: 512 steps are a quarter turn, and -512 become 1536,
// three quarters.
Turn turn_of(int32_t steps)
{
    const double angle = (steps & 0x7FF) * (std::numbers::pi / 1024);
    return {std::sin(angle), std::cos(angle)};
}

struct Horizon {
    int16_t offset;
    int16_t cosine;
};

// Makes up for a clipped zenith angle, by series for the tangent and secant of the excess.
Horizon correct_horizon(int16_t zenith, int32_t limit, int16_t eye_to_screen, int16_t cosine)
{
    const int16_t excess = word(std::max<int32_t>(zenith, -INT16_MAX) - limit);
    // About four times the excess with its sign turned: 2 gives -5 and -2 gives 7, while 0 gives
    // 3, as -1 does.
    const int16_t angle = word(~((excess >= 0 ? excess - 1 : excess) << 2));
    const int32_t tangent = q15(q15(q15(angle, 5292), angle) + 25736, angle);
    const int32_t square = q15(angle, angle);
    const int32_t secant_less_one = q15(square, q15(square, 2598) + 10106);
    return {word(-q15(tangent, eye_to_screen)), word(cosine + q15(secant_less_one, cosine))};
}

// Minus the vertical offset divided by the sine. It reads camera.VOffset, so DSP1_Parameter must
// set that first.
int16_t vanishing_line(int16_t zenith_sine)
{
    const Dsp1Float cosecant = DSP1_Inverse(zenith_sine);
    const Dsp1Float offset = DSP1_Normalize(camera.VOffset, cosecant.exponent);
    Dsp1Float line = DSP1_Normalize(q15(offset.coefficient, cosecant.coefficient), offset.exponent);
    // Negated, this coefficient would be 32768, which does not fit in 16 bits. Half of it with the
    // exponent one higher is the same value and can be negated.
    if (line.coefficient == INT16_MIN)
        line = {INT16_MIN / 2, line.exponent + 1};
    return DSP1_Truncate({word(-line.coefficient), line.exponent});
}

int16_t product(Dsp1Float a, Dsp1Float b)
{
    return DSP1_Truncate(
        DSP1_Normalize(q15(a.coefficient, b.coefficient), a.exponent + b.exponent));
}

// The ground covered by a step across the screen and by a step down it.
struct GroundScale {
    int16_t across, down;
};

// The height divided by the depth of the line, so the scale grows as the divisor nears zero at the
// horizon. The step down uses the product before truncation, so the rounding of the step across
// does not carry over.
GroundScale scale_at_line(int16_t line, int32_t exponent, Dsp1Float secant)
{
    const Dsp1Float nearness = DSP1_Inverse(q15(line, camera.SinAzs) + camera.VOffset, exponent);
    const Dsp1Float scale = {word(q15(nearness.coefficient, camera.VPlane.coefficient)),
                             nearness.exponent + camera.VPlane.exponent};
    return {product(nearness, camera.VPlane), product(scale, secant)};
}

} // namespace

Dsp1Results DSP1_Parameter(const Dsp1Parameters &parameters)
{
    const auto [x, y, z, focus_to_eye, eye_to_screen, azimuth, zenith] = parameters;
    // An azimuth of 0 gives 0x8000 >> 5 = 1024 steps, half a turn, hence the sine of 0 and cosine
    // of -1 that `eye` starts with.
    eye = {x,
           y,
           z,
           focus_to_eye,
           eye_to_screen,
           turn_of((0x8000 - azimuth) >> 5),
           turn_of(-zenith / 32)};

    camera.SinAas = DSP1_Sin(azimuth);
    camera.CosAas = DSP1_Cos(azimuth);
    camera.SinAzs = DSP1_Sin(zenith);
    const int32_t eye_x = x + q15(focus_to_eye, q15(camera.SinAzs, -camera.SinAas));
    const int32_t eye_y = y + q15(focus_to_eye, q15(camera.SinAzs, camera.CosAas));
    camera.VPlane = DSP1_Normalize(z + q15(focus_to_eye, q15(DSP1_Cos(zenith), INT16_MAX)));

    // The exponent must lie between -15 and 0 to stay inside the table.
    const int32_t steepest = MaxAZS_Exp[-camera.VPlane.exponent];
    const int32_t limit = zenith < 0 ? -steepest : steepest;
    // The lower bound is one step further in: a steepest angle of 14516 allows -14515 to 14516.
    // The clamp leaves +14516 unchanged, so the test against `limit` below is what sends it
    // through the correction.
    const int16_t clipped = std::clamp<int32_t>(zenith, 1 - steepest, steepest);
    const int16_t sine = DSP1_Sin(clipped);
    Horizon horizon = {0, DSP1_Cos(clipped)};
    // Taken before the correction replaces the cosine, since the centre and DSP1_Target use the
    // secant of the clipped angle.
    camera.secant = DSP1_Inverse(horizon.cosine);

    // Height times tangent: the distance along the ground from below the eye to the screen centre.
    // For a focus at z = 0 and no clipping it cancels the eye's offset, up to rounding, and the
    // centre is the focus.
    const int16_t reach = q15(product(camera.VPlane, camera.secant), sine);
    camera.CentreX = word(eye_x + q15(reach, camera.SinAas));
    camera.CentreY = word(eye_y - q15(reach, camera.CosAas));

    if (zenith != clipped || zenith == limit)
        horizon = correct_horizon(zenith, limit, eye_to_screen, horizon.cosine);
    camera.VOffset = word(q15(eye_to_screen, horizon.cosine));
    camera.corrected_secant = DSP1_Inverse(horizon.cosine);
    return {horizon.offset, vanishing_line(sine), camera.CentreX, camera.CentreY};
}

Dsp1Results DSP1_Raster(const Dsp1Parameters &parameters)
{
    const auto [across, down] = scale_at_line(parameters[0], 7, camera.corrected_secant);
    return {q15(across, camera.CosAas), q15(down, -camera.SinAas), q15(across, camera.SinAas),
            q15(down, camera.CosAas)};
}

Dsp1Results DSP1_Target(const Dsp1Parameters &parameters)
{
    const GroundScale scale = scale_at_line(parameters[1], 8, camera.secant);
    // The shift keeps only the low byte, as a signed fraction: 127 becomes 0x7F00, but 128 wraps
    // to -32768.
    const int16_t across = q15(scale.across, word(parameters[0] << 8));
    const int16_t down = q15(scale.down, word(parameters[1] << 8));
    return {camera.CentreX + q15(across, camera.CosAas) + q15(down, -camera.SinAas),
            camera.CentreY - q15(across, camera.SinAas) + q15(down, camera.CosAas)};
}

Dsp1Results DSP1_Project(const Dsp1Parameters &parameters)
{
    constexpr Dsp1Results BEHIND_THE_EYE = {0, 224, UINT16_MAX};

    const double x = parameters[0] - eye.x;
    const double y = parameters[1] - eye.y;
    const double z = parameters[2] - eye.z;
    const double right = eye.azimuth.cos * x - eye.azimuth.sin * y;
    const double ahead = eye.azimuth.cos * y + eye.azimuth.sin * x;
    // Measured from the eye, and negative for what lies in front of it. The test below also keeps
    // zero out of the divisions.
    const double depth = (eye.zenith.cos * z - eye.focus_to_eye) + eye.zenith.sin * ahead;
    const double up = eye.zenith.cos * ahead - eye.zenith.sin * z;
    if (depth >= 0)
        return BEHIND_THE_EYE;
    // With both angles 0, the eye 100 from the focus and the screen 50 from the eye, a point 10
    // along x from the focus has right = -10 and depth = -100, so it lands at 5 with a scale of
    // 128, where 256 is full size.
    return {word_from_real(right * eye.eye_to_screen / depth),
            word_from_real(up * eye.eye_to_screen / depth),
            word_from_real(std::clamp<double>(eye.eye_to_screen * 256 / -depth, 0, UINT16_MAX))};
}

} // namespace snes
