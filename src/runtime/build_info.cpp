/*
 * Answers what this build is, from compiler macros, constants and a fixed table. The accessors
 * return single facts, and the print functions write them to standard output, while the banner
 * sends them to the log. Nothing here keeps changing state, so the calls need no order among
 * themselves.
 */
#include "runtime/build_info.h"

#include "intl/msg_hash.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "ruzidaze-common/string/string_format.h"

#include <climits>
#include <cstdio>

namespace {

// The flags are constants written by hand and are not derived from build options, so a change to
// the drivers or libraries of the build needs a matching change here. The order is the order in
// which the features are printed.
constexpr build_feature FEATURES[] = {
    {"RurorureZA", "RurorureZA support", true},
    {"Command", "Command interface support", true},
    {"Network Command", "Network Command interface support", true},
    {"SDL", "SDL input/audio/video drivers", false},
    {"SDL2", "SDL2 input/audio/video drivers", true},
    {"X11", "X11 input/video drivers", false},
    {"wayland", "Wayland input/video drivers", false},
    {"Threads", "Threading support", true},
    {"Vulkan", "Vulkan driver", false},
    {"OpenGL", "OpenGL driver", true},
    {"OpenGL ES", "OpenGL ES driver", true},
    {"XVideo", "Video driver", false},
    {"UDEV", "UDEV/EVDEV input driver support", true},
    {"EGL", "video context driver", true},
    {"KMS", "video context driver", false},
    {"OpenVG", "video context driver", false},
    {"CoreAudio", "Audio driver", false},
    {"ALSA", "Audio driver", true},
    {"OSS", "Audio driver", true},
    {"Jack", "Audio driver", false},
    {"RSound", "Audio driver", false},
    {"RoarAudio", "Audio driver", false},
    {"PulseAudio", "Audio driver", false},
    {"DirectSound", "Audio driver", false},
    {"XAudio2", "Audio driver", false},
    {"OpenAL", "Audio driver", true},
    {"OpenSL", "Audio driver", false},
    {"7zip", "7zip support", true},
    {"zlib", ".zip extraction", true},
    {"External", "External filter and plugin support", true},
    {"Cg", "Fragment/vertex shader driver", false},
    {"GLSL", "Fragment/vertex shader driver", true},
    {"HLSL", "Fragment/vertex shader driver", false},
    {"libxml2", "libxml2 XML parsing", false},
    {"SDL_image", "SDL_image image loading", false},
    {"vpng", "PNG image loading/encoding", true},
    {"FBO", "OpenGL render-to-texture (multi-pass shaders)", true},
    {"Dynamic", "Dynamic run-time loading of libzelto library", false},
    {"FFmpeg", "On-the-fly recording of gameplay with libavcodec", false},
    {"FreeType", "TTF font rendering driver", false},
    {"CoreText", "TTF font rendering driver (for OSX and/or iOS)", false},
    {"Netplay", "Peer-to-peer netplay", true},
    {"Python", "Script support in shaders", false},
    {"Libusb", "Libusb support", false},
    {"Cocoa", "Cocoa UI companion support (for OSX and/or iOS)", false},
    {"QT", "QT UI companion support", false},
    {"AVFoundation", "Camera driver", false},
    {"Video4Linux2", "Camera driver", false},
};

} // namespace

std::string kesta_info_get_capabilities(kesta_capabilities type)
{
    // The switch names every enumerator, and a value that returns nothing of its own falls out to
    // the empty string below.
    switch (type) {
    case KESTA_CAPABILITIES_CPU:
        // Of the features that have a name, the platform can report only this one.
        return zelto_get_cpu_features() & ZELTO_SIMD_NEON ? "NEON " : "";
    case KESTA_CAPABILITIES_COMPILER:
        // The width comes from the size of a pointer: 8 bytes of 8 bits print as "64-bit". The
        // braces around the width turn it into the unsigned that %u expects, and would reject a
        // constant that did not fit.
        return string_format("Compiler: GCC (%d.%d.%d) %u-bit", __GNUC__, __GNUC_MINOR__,
                             __GNUC_PATCHLEVEL__, unsigned{CHAR_BIT * sizeof(void *)});
    case KESTA_CAPABILITIES_NONE:
        break;
    }
    return {};
}

std::span<const build_feature> kesta_build_features()
{
    // The span refers to the static table, so it stays valid for as long as the program runs and
    // callers need not copy it.
    return FEATURES;
}

const char *kesta_build_date()
{
    // The preprocessor fills this in when this source is compiled. A build that recompiles only
    // other sources keeps the earlier date.
    return __DATE__;
}

const char *kesta_build_revision()
{
    // The macro must expand to a string that lives as long as the program, since callers get the
    // bare pointer.
    return KESTAVANE_REVISION;
}

void kesta_print_version()
{
    // Goes to standard output rather than through the log macros, so it does not depend on the
    // log's verbosity.
    std::printf("%s: Frontend for libzelto -- v%s -- %s --\n", msg_hash_to_str(MSG_KESTAVANE),
                KESTAVANE_VERSION, kesta_build_revision());
    // The temporary string lives until the end of the whole call, so its c_str() is valid while
    // printf reads it.
    std::printf("%s\nBuilt: %s\n", kesta_info_get_capabilities(KESTA_CAPABILITIES_COMPILER).c_str(),
                kesta_build_date());
}

void kesta_print_features()
{
    std::puts("\nFeatures:");
    // Absent features are listed too, with "no", so the output always has one entry for each row
    // of the table.
    for (const build_feature &feature : FEATURES)
        std::printf("  %s:\n\t\t%s: %s\n", feature.name, feature.description,
                    feature.present ? "yes" : "no");
}

void kesta_log_build_banner()
{
    // Leaves before any of the strings are built when verbose logging is off.
    if (!*zelto_main_verbosity())
        return;
    KESTA_LOG_OUTPUT("=== Build =======================================");
    // The feature text brings its own trailing space, giving "NEON Built: ..." with the feature
    // and plain "Built: ..." without it.
    KESTA_LOG_OUTPUT("%sBuilt: %s\n", kesta_info_get_capabilities(KESTA_CAPABILITIES_CPU).c_str(),
                     kesta_build_date());
    KESTA_LOG_OUTPUT("Version: %s\n", KESTAVANE_VERSION);
    KESTA_LOG_OUTPUT("Git: %s\n", kesta_build_revision());
    KESTA_LOG_OUTPUT("=================================================\n");
}
