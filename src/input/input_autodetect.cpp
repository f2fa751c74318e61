/*
 * Picks the profile that fits a pad best and turns it into the binds of the pad's slot.
 * input_config_autoconfigure_joypad clears the slot, scores the listed profiles by USB ids and
 * name, loads the winner and shows a message. The results live in the settings record, where
 * input_get_auto_bind looks them up through the pad that a user has. Call
 * input_config_set_device_name first, because the numbering of equal names at the end counts the
 * names stored there.
 */
#include "input/input_autodetect.h"

#include "input/input_config.h"
#include "input/input_driver.h"
#include "input/input_joypad.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <utility>

namespace {

constexpr unsigned NOTICE_FRAMES = 60;
constexpr size_t MAX_DEVICE_NAME_LENGTH = 63;

// Matching ids outweigh even an exact name, 3 to 2. Ids with a name prefix make 4, and ids with
// the exact name 5.
constexpr int SCORE_FOR_IDS = 3;
constexpr int SCORE_FOR_NAME = 2;
constexpr int SCORE_FOR_NAME_PREFIX = 1;

// Never goes back to false here, so the message for a remote is shown once per run.
bool remote_is_bound = false;

void show(const std::string &text)
{
    runloop_msg_queue_push(text, 0, NOTICE_FRAMES, false);
}

std::string text_entry(const config_file_t &profile, std::string_view key)
{
    std::string value;
    config_get_string(profile, key, value);
    return value;
}

bool id_matches(const config_file_t &profile, std::string_view key, int32_t id)
{
    int stored = 0;
    // An unknown id of 0 matches nothing, not even a profile that stores 0.
    return id != 0 && config_get_int(profile, key, stored) && stored == id;
}

int score_profile(const config_file_t &profile, const autoconfig_params_t &pad)
{
    int score = 0;
    // Both ids must match; the vendor alone earns nothing.
    if (id_matches(profile, "input_vendor_id", pad.vid) &&
        id_matches(profile, "input_product_id", pad.pid))
        score += SCORE_FOR_IDS;

    const std::string name = text_entry(profile, "input_device");
    // A profile for "Pad" scores 1 for "Pad Pro" and 2 for "Pad". Without the test for an empty
    // name, a profile that names no device would match every pad, as any text starts with an empty
    // one.
    if (!name.empty() && pad.name.starts_with(name))
        score += pad.name == name ? SCORE_FOR_NAME : SCORE_FOR_NAME_PREFIX;
    return score;
}

// Drivers number buttons differently, so each may have a folder of its own.
std::optional<string_list> list_profiles(const input_settings &input)
{
    const std::string own_folder = fill_pathname_join(input.autoconfig_dir, input.joypad_driver);
    auto files = dir_list_new(own_folder, "cfg", false, false);
    // The common folder is used only when the driver's own is missing or has no profiles; the two
    // are never merged.
    if (!files || files->empty())
        files = dir_list_new(input.autoconfig_dir, "cfg", false, false);
    return files;
}

// Of two equally good profiles the one listed later wins. Null when none matches at all.
std::unique_ptr<config_file_t> find_best_profile(const input_settings &input,
                                                 const autoconfig_params_t &pad)
{
    const auto files = list_profiles(input);
    if (!files)
        return nullptr;
    KESTA_LOG("Autodetect: %d profiles found\n", static_cast<int>(files->size()));

    std::unique_ptr<config_file_t> best;
    // Starting at 1 keeps out profiles that score 0, while >= lets a later equal replace the best.
    // Scores of 2, 0 and 2 select the third file.
    int best_score = 1;
    for (const string_list_elem &file : *files) {
        auto profile = config_file_new(file.data);
        // A file that cannot be loaded scores 0 and is passed over.
        const int score = profile ? score_profile(*profile, pad) : 0;
        if (score >= best_score) {
            best = std::move(profile);
            best_score = score;
        }
    }
    return best;
}

// Covers every bind id, hotkeys included, and takes a button and an axis for each.
void load_binds(const config_file_t &profile, input_bind_table &binds)
{
    for (unsigned id = 0; id < binds.size(); id++) {
        const char *base = input_config_bind_map_get_base(id);
        input_config_parse_joy_button(profile, "input", base, binds[id]);
        input_config_parse_joy_axis(profile, "input", base, binds[id]);
    }
}

void announce_profile(const config_file_t &profile, const autoconfig_params_t &pad)
{
    // The pad's own name stands unless the profile has a display name.
    std::string name(pad.name);
    config_get_string(profile, "input_device_display_name", name);
    if (text_entry(profile, "input_device_type") != "remote")
        show(string_format("%s configured in port #%u.", name.c_str(), pad.idx));
    else if (!std::exchange(remote_is_bound, true))
        show(name + " configured");
}

// Numbers pads of the same name from 1, so that the menu can tell them apart.
void input_reindex_devices(input_settings &input)
{
    const auto &names = input.device_names;
    // Counts the same name in the slots before this one: the names A, B, A get 1, 1, 2.
    for (unsigned i = 0; i < input_user_count(); i++)
        input.device_name_index[i] = 1 + std::count(names.begin(), names.begin() + i, names[i]);
}

std::string pad_notice(unsigned idx, std::string_view name, const char *event)
{
    // Copied because %s needs terminated text, which a view does not promise.
    return string_format("Device #%u (%s) %s.", idx, std::string(name).c_str(), event);
}

} // namespace

void input_config_set_device_name(unsigned idx, std::string_view name)
{
    config_get_ptr()->input.device_names[idx] = name.substr(0, MAX_DEVICE_NAME_LENGTH);
}

bool input_config_autoconfigure_joypad(const autoconfig_params_t &params)
{
    input_settings &input = config_get_ptr()->input;
    if (!input.autodetect_enable)
        return false;
    // Cleared before the name is looked at, so an empty name just empties the slot, and a pad
    // without a profile does not inherit the binds of the one before it.
    input.autoconf_binds[params.idx].fill({});
    input.autoconfigured[params.idx] = false;
    if (params.name.empty())
        return false;

    const auto profile = find_best_profile(input, params);
    if (!profile) {
        const std::string pad =
            string_format("%s (%d/%d)", std::string(params.name).c_str(), params.vid, params.pid);
        KESTA_LOG("Autodetect: no profiles found for %s\n", pad.c_str());
        show(pad + " not configured");
        return false;
    }

    KESTA_LOG("Autodetect: selected configuration: %s\n", profile->path.c_str());
    input.autoconfigured[params.idx] = true;
    load_binds(*profile, input.autoconf_binds[params.idx]);
    announce_profile(*profile, params);
    input_reindex_devices(input);
    return true;
}

std::string input_config_announce_pad(unsigned idx, std::string_view name)
{
    std::string text = pad_notice(idx, name, "connected");
    show(text);
    return text;
}

void input_config_autoconfigure_disconnect(unsigned idx, std::string_view name)
{
    const std::string text = pad_notice(idx, name, "disconnected");
    show(text);
    KESTA_LOG("Autodetect: %s\n", text.c_str());
}

// The port is a user, not a slot. The pointer leads into the live table, so what it shows changes
// with the next autoconfiguration and while a stick stands in for the D-pad.
const zelto_keybind *input_get_auto_bind(unsigned port, unsigned id)
{
    const auto pad = input_joypad_of_user(port);
    if (!pad || id >= KESTA_BIND_LIST_END)
        return nullptr;
    return &config_get_ptr()->input.autoconf_binds[*pad][id];
}
