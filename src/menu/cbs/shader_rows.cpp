// The rows of the shader screens: the passes of the working preset, and the parameters of that
// preset and of the running shader.
#include "menu/cbs/value_rows.h"

#include "menu/menu_hash.h"
#include "menu/menu_shader.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"
#include "ui/ui_companion_driver.h"

#include <algorithm>

namespace {

// ---- Parameters

using shader_source = video_shader *(*)();

// Null when the shader has changed under its screen.
template <shader_source source> video_shader_parameter *parameter_of(const value_row &row)
{
    video_shader *shader = source();
    return shader && row.index < shader->parameters.size() ? &shader->parameters[row.index]
                                                           : nullptr;
}

// Not std::clamp: a shader may declare its minimum above its maximum.
void set_parameter(video_shader_parameter &parameter, float value)
{
    // The maximum is applied last, so it wins when the two limits are crossed: with a minimum of 2
    // and a maximum of 1, a value of 1.5 becomes 2 and then 1. std::clamp has undefined behaviour
    // for such limits.
    parameter.current = std::min(std::max(value, parameter.minimum), parameter.maximum);
}

template <shader_source source> int step_parameter(const value_row &row, int direction)
{
    const bool right = direction > 0;
    if (!source())
        return right ? -1 : 0;
    // The step is not checked here, because set_parameter holds the result within the limits. A
    // row whose index is past the parameters changes nothing and still answers 0.
    if (video_shader_parameter *parameter = parameter_of<source>(row))
        set_parameter(*parameter, parameter->current + direction * parameter->step);
    if (right && ui_companion_is_on_foreground())
        ui_companion_driver_notify_refresh();
    return 0;
}

template <shader_source source> int reset_parameter(const value_row &row)
{
    if (video_shader_parameter *parameter = parameter_of<source>(row))
        set_parameter(*parameter, parameter->initial);
    return 0;
}

template <shader_source source> std::string parameter_text(const value_row &row)
{
    const video_shader_parameter *parameter = parameter_of<source>(row);
    if (!parameter)
        return {};
    return string_format("%.2f [%.2f %.2f]", parameter->current, parameter->minimum,
                         parameter->maximum);
}

template <shader_source source>
constexpr value_row_kind PARAMETER_ROW = {step_parameter<source>, reset_parameter<source>,
                                          parameter_text<source>};

// ---- Passes

constexpr std::array FILTER_NAMES = {MENU_TEXT_DONT_CARE, MENU_TEXT_LINEAR, MENU_TEXT_NEAREST};
constexpr unsigned SCALE_CHOICES = 6; // none, and 1x to 5x

// Takes the stored choice into range first, so 7 out of 6 choices counts as 1. Adding `choices`
// keeps Left on 0 from dropping below zero in unsigned arithmetic: with 3 choices, (0 + 3 - 1) % 3
// is 2, whereas the wrapped value of 0 - 1 would give 0 again.
unsigned cycle(unsigned choice, int direction, unsigned choices)
{
    return (choice % choices + choices + direction) % choices;
}

// The index is not compared with shader->passes. The type table in value_rows.cpp keeps it below
// GFX_MAX_SHADERS, which is also the limit that step_pass_count clamps to.
video_shader_pass *pass_of(const value_row &row)
{
    video_shader *shader = menu_shader_get();
    return shader ? &shader->pass[row.index] : nullptr;
}

int reset_source(const value_row &row)
{
    if (video_shader_pass *pass = pass_of(row))
        pass->source.path.clear();
    return 0;
}

std::string source_text(const value_row &row)
{
    const video_shader_pass *pass = pass_of(row);
    if (!pass || pass->source.path.empty())
        return menu_hash_to_str(MENU_TEXT_NOT_AVAILABLE);
    return fill_pathname_base(pass->source.path);
}

int step_filter(const value_row &row, int direction)
{
    video_shader_pass *pass = pass_of(row);
    if (!pass)
        return -1;
    // The filter's value doubles as its place in FILTER_NAMES, so cycling through as many choices
    // as there are names keeps the two in step. Right on the last, (2 + 3 + 1) % 3, comes back to
    // 0.
    pass->filter = gfx_filter_type(cycle(pass->filter, direction, FILTER_NAMES.size()));
    return 0;
}

int reset_filter(const value_row &row)
{
    video_shader_pass *pass = pass_of(row);
    if (!pass)
        return -1;
    pass->filter = KESTA_FILTER_UNSPEC;
    return 0;
}

// A filter value outside the names gives an empty text instead of a read past the array.
std::string filter_text(const value_row &row)
{
    const video_shader_pass *pass = pass_of(row);
    return pass && pass->filter < FILTER_NAMES.size() ? menu_hash_to_str(FILTER_NAMES[pass->filter])
                                                      : "";
}

// A preset file may hold any factor at all.
unsigned whole_scale(const video_shader_pass &pass)
{
    const float factor = pass.fbo.scale_x;
    // Fractions are cut off, so 2.7 counts as 2, and anything below 1, as well as NaN, counts as
    // 0. The limit is applied as a double because a float cannot hold UINT32_MAX exactly and would
    // round it up to a value that does not fit in unsigned.
    return factor >= 1 ? static_cast<unsigned>(std::min<double>(factor, UINT32_MAX)) : 0;
}

// Both axes get the same factor, which is why whole_scale need only read scale_x. A factor of 0
// stands for no scale and also marks the fbo as not valid.
void set_scale(video_shader_pass &pass, unsigned factor)
{
    pass.fbo.scale_x = pass.fbo.scale_y = factor;
    pass.fbo.valid = factor != 0;
}

int step_scale(const value_row &row, int direction)
{
    video_shader_pass *pass = pass_of(row);
    if (!pass)
        return -1;
    // Right on 5x gives (5 + 6 + 1) % 6 = 0, which is no scale, and Left from there gives 5x. A
    // factor of 7.5 from a file is read as 7, counts as 1, and goes to 2x on Right.
    set_scale(*pass, cycle(whole_scale(*pass), direction, SCALE_CHOICES));
    return 0;
}

int reset_scale(const value_row &row)
{
    if (video_shader_pass *pass = pass_of(row))
        set_scale(*pass, 0);
    return 0;
}

std::string scale_text(const value_row &row)
{
    const video_shader_pass *pass = pass_of(row);
    const unsigned factor = pass ? whole_scale(*pass) : 0;
    return factor ? string_format("%ux", factor) : menu_hash_to_str(MENU_TEXT_DONT_CARE);
}

// ---- The number of passes

int step_pass_count(const value_row &, int passes)
{
    video_shader *shader = menu_shader_get();
    if (!shader)
        return -1;
    // The count is made signed before the sum, since a negative `passes` would otherwise wrap
    // round. The clamp also lets reset_pass_count ask for far more than one step.
    shader->passes = std::clamp<int>(static_cast<int>(shader->passes) + passes, 0, GFX_MAX_SHADERS);
    video_shader_resolve_parameters(nullptr, *shader);
    menu_value_row_count_changed();
    return 0;
}

int reset_pass_count(const value_row &row)
{
    // No count exceeds GFX_MAX_SHADERS after a step, so going down by that many ends at 0 through
    // the clamp. Going through step_pass_count also resolves the parameters and rebuilds the
    // screen.
    return step_pass_count(row, -static_cast<int>(GFX_MAX_SHADERS));
}

std::string pass_count_text(const value_row &)
{
    const video_shader *shader = menu_shader_get();
    return shader ? std::to_string(shader->passes) : "";
}

} // namespace

constinit const value_row_kind SHADER_PARAMETER_ROW = PARAMETER_ROW<menu_shader_get_running>;
constinit const value_row_kind SHADER_PRESET_PARAMETER_ROW = PARAMETER_ROW<menu_shader_get>;
constinit const value_row_kind SHADER_PASS_ROW = {.reset = reset_source, .text = source_text};
constinit const value_row_kind SHADER_FILTER_ROW = {step_filter, reset_filter, filter_text};
constinit const value_row_kind SHADER_SCALE_ROW = {step_scale, reset_scale, scale_text};
// KINDS_BY_LABEL in value_rows.cpp copies this kind while that table is being initialized. Since
// constinit gives the kind its value before any dynamic initialization, the order in which the two
// files are initialized does not matter.
constinit const value_row_kind SHADER_PASS_COUNT_ROW = {step_pass_count, reset_pass_count,
                                                        pass_count_text};
