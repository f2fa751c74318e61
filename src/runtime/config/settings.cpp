/*
 * Owns the settings record through one pointer that `config_realloc` fills and `config_free`
 * empties, and gives the per-user input tables their starting values.
 */
#include "runtime/config/settings.h"

#include "input/input_remapping.h"
#include "runtime/special_paths.h"
#include "ruzidaze-common/file/config_file.h"

#include <memory>
#include <new>
#include <numeric>

namespace {

std::unique_ptr<settings_t> current;

} // namespace

input_settings::input_settings()
{
    binds.fill(zelto_keybinds_rest);
    binds[0] = zelto_keybinds_1;
    ruzidaze_device.fill(ZELTO_DEVICE_JOYPAD);
    std::iota(joypad_map.begin(), joypad_map.end(), 0u);
    for (auto &ids : remap_ids) {
        // The axes count from 0 again, so a slot maps to its own index within its group.
        const auto axes = ids.begin() + KESTA_JOYPAD_BUTTON_COUNT;
        std::iota(ids.begin(), axes, 0u);
        std::iota(axes, axes + INPUT_REMAP_AXIS_COUNT, 0u);
    }
}

settings_t *config_get_ptr()
{
    return current.get();
}

bool config_realloc()
{
    config_file_set_path_hooks({fill_pathname_expand_special, fill_pathname_abbreviate_special});
    // The old record goes even when the new allocation fails, and pointers to it dangle.
    current.reset(new (std::nothrow) settings_t);
    return current != nullptr;
}

void config_free()
{
    current.reset();
}

const settings_t &config_get_defaults()
{
    static const settings_t built_in;
    return built_in;
}
