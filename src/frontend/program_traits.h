// Everything in which the two programs visibly differ. The frontend is compiled once; each
// program links its own definition of `program_traits`.
#pragma once

#include <cstdint>

// A program as a player knows it.
struct program_identity {
    const char *name;
    const char *console;
    const char *extensions; // of its games, as the core lists them
};

struct program_traits_t {
    program_identity self;
    // The other program, which a player may have meant: its games are refused with its name.
    program_identity other;
    // Keeps the two programs from accepting each other in netplay.
    uint32_t netplay_magic;

    // The achievements' hardcore mode exists, with its setting.
    bool has_hardcore_mode;
    // The achievements' digest of an NES file covers the whole program chip: a trainer is left out
    // and missing bytes count as blank.
    bool digests_nes_rom_chip;
    // A screenshot can be named after the content (the `auto_screenshot_filename` setting).
    bool has_screenshot_name_setting;
    // The resampler table ends with a null member.
    bool has_null_resampler;
    // The menu has a network information screen.
    bool has_network_information;
    // Keys typed on an evdev keyboard reach the core and the menu's text fields.
    bool udev_reports_key_events;
    // Without a save directory a core is answered the content's directory rather than none.
    bool saves_beside_content;
    // The core keeps its save file beside the file that it opens, whatever directory it is told,
    // unless that folder cannot be written.
    bool core_ignores_save_directory;
    // A core is told when its frame-time or audio callback was refused.
    bool reports_refused_callbacks;
    // Re-execution logs the program that it is about to start.
    bool logs_reexecution;

    // The largest file that the core takes as a whole cartridge. A member of an archive that is
    // larger is refused before it is unpacked.
    uint64_t largest_content;
    // What the core names after the game it opens to keep its saves, beyond the frontend's own
    // ".srm" and ".rtc" ("sav").
    const char *core_save_extensions;
    // The core applies the IPS patch that has the name of the file it opens, with ".ips".
    bool core_applies_ips_beside_content;
};

extern const program_traits_t program_traits;
