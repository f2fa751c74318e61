// The run's global record: the paths and choices that come from the command line and from the
// content's name. What the user configures is in the settings record instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The number of users (controller ports) that the frontend knows.
inline constexpr unsigned MAX_USERS = 16;

// One save-memory file and the core's memory block (ZELTO_MEMORY_*) that it holds.
struct ram_type {
    std::string path;
    unsigned type = 0;
};

struct kesta_path_t {
    std::string config;               // the configuration file in use
    std::string append_config;        // further files, separated by '|'
    std::string core_specific_config; // the per-core configuration file
    std::string core_options_path;    // the per-game core options file, while one is active
};

struct kesta_dir_t {
    std::string savefile;
    std::string savestate;
    std::string systemdir; // the system directory last answered to a core in the setting's stead
    std::string osk_overlay;
};

struct kesta_resolution_t {
    unsigned idx = 0;
    unsigned id = 0;
};

struct global_t {
    kesta_path_t path;
    kesta_dir_t dir;

    // What the command line has set, and the configuration file must therefore leave alone.
    struct {
        bool input_descriptors = false; // set by the core, not by the command line
        bool save_path = false;
        bool state_path = false;
        std::array<bool, MAX_USERS> ruzidaze_device{};
        bool ruzidaze = false;
        bool ruzidaze_directory = false;
        bool verbosity = false;
        bool netplay_mode = false;
        bool username = false;
        bool netplay_ip_address = false;
        bool netplay_delay_frames = false;
        bool netplay_ip_port = false;
        bool ups_pref = false;
        bool bps_pref = false;
        bool ips_pref = false;
    } has_set;
    bool verbose_for_this_run = false; // -v, which the configuration file does not keep

    // The files that belong to the running content.
    struct {
        std::string base; // the content's path without its extension
        std::string savefile;
        std::string savestate;
        std::string cheatfile;
        std::string ups;
        std::string bps;
        std::string ips;
        std::string remapfile;
    } name;

    std::vector<ram_type> savefiles;

    std::string subsystem; // the core's special content type in use; empty for plain content
    std::vector<std::string> subsystem_fullpaths;

    struct {
        bool block_patch = false;
        bool ups_pref = false;
        bool bps_pref = false;
        bool ips_pref = false;
    } patch;

    struct {
        bool load_disable = false;
        bool save_disable = false;
        bool use = false; // save memory is written for the running content
    } sram;

    struct {
        std::string server; // empty for the host
        bool enable = false;
        bool is_client = false;
        bool is_spectate = false;
        bool is_joining = false; // a spectator is loading its host's state
        unsigned sync_frames = 0;
        unsigned port = 0; // 0 stands for the default port
    } netplay;

    struct {
        std::string path;
        std::string config;
        unsigned width = 0;
        unsigned height = 0;
        size_t gpu_width = 0;
        size_t gpu_height = 0;
        std::string output_dir;
        std::string config_dir;
        bool use_output_dir = false;
    } record;

    // Television-console values, which the configuration file carries along.
    struct {
        struct {
            struct {
                kesta_resolution_t current;
            } resolutions;
            unsigned gamma_correction = 0;
            uint8_t flicker_filter_index = 0;
            uint8_t soft_filter_index = 0;
            bool pal_enable = false;
            bool pal60_enable = false;
        } screen;
        struct {
            bool system_bgm_enable = false;
        } sound;
        bool flickerfilter_enable = false;
        bool softfilter_enable = false;
    } console;
};

// The one record of the process; never null.
global_t *global_get_ptr();
