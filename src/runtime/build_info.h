// What this build is: its version, compiler and features, as the command line and the menu show
// them.
#pragma once

#include <span>
#include <string>

// The frontend's, and so both programs' alike.
inline constexpr char KESTAVANE_VERSION[] = "1.3.2";

enum kesta_capabilities {
    KESTA_CAPABILITIES_NONE,
    KESTA_CAPABILITIES_CPU,      // the processor's features, each followed by a space
    KESTA_CAPABILITIES_COMPILER, // the compiler's version and the pointer width
};

std::string kesta_info_get_capabilities(kesta_capabilities type);

struct build_feature {
    const char *name;
    const char *description;
    bool present;
};

std::span<const build_feature> kesta_build_features();
const char *kesta_build_date();
const char *kesta_build_revision();

void kesta_print_version();
void kesta_print_features();
void kesta_log_build_banner();
