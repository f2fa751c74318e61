/*
 * Supplies the `program_traits` of one of the two programs; shared code reads these values at run
 * time, so exactly one such definition may be linked into a program.
 */
#include "frontend/program_traits.h"

// The size limit is 33554432 bytes, which still fits an int before it is widened to 64 bits.
const program_traits_t program_traits = {
    .self = {"sorvik", "Game Boy Advance", "gba|bin|agb|gbz"},
    .other = {"vispar", "Super Nintendo", "smc|fig|sfc|gd3|gd7|dx2|bsx|swc"},
    .netplay_magic = 0x534F5256, // "SORV"
    .has_hardcore_mode = true,
    .digests_nes_rom_chip = true,
    .has_screenshot_name_setting = true,
    .has_null_resampler = true,
    .has_network_information = true,
    .udev_reports_key_events = true,
    .saves_beside_content = true,
    .core_ignores_save_directory = true,
    .reports_refused_callbacks = false,
    .logs_reexecution = true,
    .largest_content = 32 << 20, // 32 MiB: the whole cartridge address space
    .core_save_extensions = "sav",
    .core_applies_ips_beside_content = false,
};
