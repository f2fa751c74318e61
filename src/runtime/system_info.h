// What the running core has reported about itself. The texts belong to the core.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "api/ruzidaze.h"
#include "runtime/global.h"

struct core_option_manager_t;

// The binds that a core can name: 16 buttons, 8 stick directions and turbo.
inline constexpr unsigned DESCRIBED_BIND_COUNT = 25;

struct kesta_system_info_t {
    zelto_system_info info{};
    unsigned rotation = 0; // in quarter turns
    unsigned performance_level = 0;
    // By user and bind number; null where the core gave no name.
    std::array<std::array<const char *, DESCRIBED_BIND_COUNT>, MAX_USERS> input_desc_btn{};
    std::string valid_extensions;
    zelto_disk_control_callback disk_control_cb{};
    zelto_location_callback location_cb{};
    core_option_manager_t *core_options = nullptr; // owned by the run loop; null without options
    std::vector<zelto_subsystem_info> subsystem;
    std::vector<zelto_controller_info> ports;
};

// The one record of the process, which RUNLOOP_CTL_SYSTEM_INFO_GET also hands out.
kesta_system_info_t &runloop_system_info();

// The SYSTEM_INFO and CORE_OPTION requests of runloop_ctl(), which answer as runloop.h says.
void system_info_init();
void system_info_free();
void system_info_init_options(const zelto_variable &announcement);
bool system_info_free_options();
bool system_info_get_option(zelto_variable &variable);
void system_info_next_option(unsigned index);
void system_info_prev_option(unsigned index);
