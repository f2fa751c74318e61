/*
 * Supplies the `program_traits` of the other program, with `self` and `other` exchanged so that
 * each can name its counterpart.
 */
#include "frontend/program_traits.h"

// The size limit is 8388608 + 512 = 8389120 bytes, so a full 8 MiB image with its header in front
// still fits.
const program_traits_t program_traits = {
    .self = {"vispar", "Super Nintendo", "smc|fig|sfc|gd3|gd7|dx2|bsx|swc"},
    .other = {"sorvik", "Game Boy Advance", "gba|bin|agb|gbz"},
    .netplay_magic = 0x56495350, // "VISP"
    .has_hardcore_mode = false,
    .digests_nes_rom_chip = false,
    .has_screenshot_name_setting = false,
    .has_null_resampler = false,
    .has_network_information = false,
    .udev_reports_key_events = false,
    .saves_beside_content = false,
    .core_ignores_save_directory = false,
    .reports_refused_callbacks = true,
    .logs_reexecution = false,
    .largest_content = (8 << 20) + 512, // 8 MiB, and a copier's header
    .core_save_extensions = "cht",
    .core_applies_ips_beside_content = true,
};
