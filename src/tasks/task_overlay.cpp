/*
 * The push function opens the description and reads how many overlays it has; the task handler
 * does the rest, one call of step for each pass. A step looks at what is loaded so far to choose
 * its work: more descriptors for the last overlay, the next overlay, or, once the list is
 * complete, the links between overlays. An overlay's place in the list is also the number in its
 * keys, so overlays must be appended in order. The first failure ends the task; on success the
 * list moves into the task data.
 */
#include "tasks/task_overlay.h"

#include "gfx/video_texture_image.h"
#include "input/input_config.h"
#include "input/input_driver.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Of overlays in a set and of descriptors in an overlay. Lists grow only by what is really there.
constexpr unsigned MAX_COUNT = 0xFFFF;
constexpr unsigned DESCS_PER_STEP = 8;

constexpr std::string_view SEPARATORS = ", ";
constexpr std::string_view KEYBOARD_PREFIX = "zeltok_";

// The values of a descriptor's entry.
enum {
    // The order is that of the text, since these values index the split entry.
    TOKEN_KEY,
    TOKEN_X,
    TOKEN_Y,
    TOKEN_HITBOX,
    TOKEN_RANGE_X,
    TOKEN_RANGE_Y,
    TOKEN_COUNT
};

// What an overlay's own entries say about its descriptors.
struct desc_defaults {
    // The last overlay is complete once it has this many descriptors.
    unsigned count = 0;
    bool normalized = false;
    float alpha_mod = 1;
    float range_mod = 1;
};

// The lists double as the record of progress: there is no separate counter, so what is appended
// decides what the next step does.
struct overlay_loader_t {
    std::unique_ptr<config_file_t> conf;
    unsigned size = 0;
    std::vector<overlay> overlays;
    desc_defaults descs; // of the last overlay in the list
};

enum overlay_status {
    OVERLAY_STATUS_DEFERRED_LOADING,
    OVERLAY_STATUS_DEFERRED_DONE,
    OVERLAY_STATUS_DEFERRED_ERROR,
};

// Text that does not start with a number gives 0 and is not reported.
float number(const string_list_elem &token)
{
    return std::strtof(token.data.c_str(), nullptr);
}

// Empty when the entry is missing.
std::string image_path(const config_file_t &conf, const std::string &prefix)
{
    std::string path;
    if (!config_get_path(conf, prefix + "_overlay", path) || path.empty())
        return {};
    return fill_pathname_resolve_relative(conf.path, path);
}

// Returns the image's index.
std::optional<unsigned> append_image(overlay &target, const std::string &path)
{
    texture_image image;
    // A missing entry and an image that fails to load both give no index; begin_overlay tells them
    // apart by the path.
    if (path.empty() || !video_texture_image_load(&image, path))
        return std::nullopt;
    // The first image gets index 0. begin_overlay appends the overlay's own image before any
    // descriptor's, so where there is one it is the front of the list.
    target.load_images.push_back(std::move(image));
    return target.load_images.size() - 1;
}

// ---- Descriptors

void parse_action(std::string_view token, overlay_desc &desc)
{
    if (token == "analog_left") {
        desc.type = OVERLAY_TYPE_ANALOG_LEFT;
    } else if (token == "analog_right") {
        desc.type = OVERLAY_TYPE_ANALOG_RIGHT;
    } else if (token.starts_with(KEYBOARD_PREFIX)) {
        desc.type = OVERLAY_TYPE_KEYBOARD;
        desc.key = input_config_translate_str_to_zk(token.substr(KEYBOARD_PREFIX.size()));
    } else {
        // Several actions can share an area: "a|b" sets two bits in the mask. "nul" sets none.
        for (const string_list_elem &name : string_split(token, "|")) {
            if (name.data != "nul")
                desc.key_mask |= input_bit(input_config_translate_str_to_bind_id(name.data));
        }
    }
}

bool is_stick(const overlay_desc &desc)
{
    return desc.type == OVERLAY_TYPE_ANALOG_LEFT || desc.type == OVERLAY_TYPE_ANALOG_RIGHT;
}

bool parse_hitbox(const std::string &token, overlay_desc &desc)
{
    if (token != "radial" && token != "rect") {
        KESTA_ERR("[Overlay]: Hitbox type (%s) is invalid. Use \"radial\" or \"rect\".\n",
                  token.c_str());
        return false;
    }
    desc.hitbox = token == "rect" ? OVERLAY_HITBOX_RECT : OVERLAY_HITBOX_RADIAL;
    // Reads the type that parse_action has set, so the action must be parsed before the hitbox. A
    // stick takes no "rect".
    if (is_stick(desc) && desc.hitbox != OVERLAY_HITBOX_RADIAL) {
        KESTA_ERR("[Overlay]: Analog hitbox type must be \"radial\".\n");
        return false;
    }
    return true;
}

// `unit` is the size of the overlay in the entry's units.
bool parse_area(const config_file_t &conf, const std::string &key, const overlay_rect &unit,
                overlay_desc &desc)
{
    std::string text;
    if (!config_get_string(conf, key, text)) {
        KESTA_ERR("[Overlay]: Didn't find key: %s.\n", key.c_str());
        return false;
    }
    const string_list tokens = string_split(text, SEPARATORS);
    // Fewer than six tokens are an error; further ones are ignored.
    if (tokens.size() < TOKEN_COUNT) {
        KESTA_ERR("[Overlay]: Overlay desc is invalid. Requires at least 6 tokens.\n");
        return false;
    }
    parse_action(tokens[TOKEN_KEY].data, desc);
    // Turns pixels into fractions of the overlay: on an image 600 wide and 400 high, "300, 200"
    // gives 0.5 and 0.5, and a horizontal range of 30 gives 0.05.
    desc.x = number(tokens[TOKEN_X]) / unit.w;
    desc.y = number(tokens[TOKEN_Y]) / unit.h;
    desc.range_x = number(tokens[TOKEN_RANGE_X]) / unit.w;
    desc.range_y = number(tokens[TOKEN_RANGE_Y]) / unit.h;
    return parse_hitbox(tokens[TOKEN_HITBOX].data, desc);
}

bool load_desc(const config_file_t &conf, const std::string &key, const desc_defaults &defaults,
               overlay &target)
{
    // The overlay's setting is the default, which the descriptor's own entry may replace.
    bool normalized = defaults.normalized;
    config_get_bool(conf, key + "_normalized", normalized);
    // Pixel coordinates need the size of the overlay's own image to be divided by, so without that
    // image a descriptor must be normalized.
    if (!normalized && !target.has_image) {
        KESTA_ERR("[Overlay]: Base overlay is not set and not using normalized coordinates.\n");
        return false;
    }
    overlay_rect unit;
    if (!normalized) {
        // The front image is the overlay's own, as has_image was checked above; images of earlier
        // descriptors lie behind it. A normalized entry leaves the unit at its default size.
        unit.w = target.load_images.front().width;
        unit.h = target.load_images.front().height;
    }

    // Designated initializers must keep the order in which the struct declares its fields.
    overlay_desc desc = {.range_mod = defaults.range_mod, .alpha_mod = defaults.alpha_mod};
    if (!parse_area(conf, key, unit, desc))
        return false;
    // Without this action the name stays empty, and resolve_target then picks the overlay that
    // follows.
    if (input_has(desc.key_mask, KESTA_OVERLAY_NEXT))
        config_get_string(conf, key + "_next_target", desc.next_index_name);
    if (is_stick(desc))
        config_get_float(conf, key + "_saturate_pct", desc.analog_saturate_pct);
    config_get_float(conf, key + "_alpha_mod", desc.alpha_mod);
    config_get_float(conf, key + "_range_mod", desc.range_mod);
    config_get_bool(conf, key + "_movable", desc.movable);
    // An area whose image is missing still works, so that is no error.
    desc.image_index = append_image(target, image_path(conf, key));

    // A success must append exactly one descriptor, because the next key and the end of the
    // overlay are both worked out from the size of this list.
    target.descs.push_back(std::move(desc));
    return true;
}

bool load_some_descs(overlay_loader_t &loader)
{
    overlay &target = loader.overlays.back();
    const unsigned index = loader.overlays.size() - 1;
    // Taken before the loop, because load_desc makes the list grow and a moving bound would run
    // through to the count in one step. With 20 descriptors the steps load 0 to 7, 8 to 15 and 16
    // to 19, the last one bounded by the count.
    const unsigned first = target.descs.size();
    for (unsigned i = first; i < std::min(first + DESCS_PER_STEP, loader.descs.count); i++) {
        const std::string key = string_format("overlay%u_desc%u", index, i);
        if (!load_desc(*loader.conf, key, loader.descs, target)) {
            KESTA_ERR("[Overlay]: Failed to load overlay descs for overlay #%u.\n", index);
            return false;
        }
    }
    return true;
}

// ---- Overlays

bool parse_desc_defaults(const config_file_t &conf, const std::string &prefix, desc_defaults &descs)
{
    // The loader uses the same object for one overlay after another, so without the reset a
    // missing entry would keep the value of the overlay before.
    descs = {};
    const std::string count_key = prefix + "_descs";
    if (!config_get_uint(conf, count_key, descs.count)) {
        KESTA_ERR("[Overlay]: Failed to read number of descs from config key: %s.\n",
                  count_key.c_str());
        return false;
    }
    if (descs.count > MAX_COUNT) {
        KESTA_ERR("[Overlay]: Failed to allocate descs.\n");
        return false;
    }
    config_get_bool(conf, prefix + "_normalized", descs.normalized);
    config_get_float(conf, prefix + "_alpha_mod", descs.alpha_mod);
    config_get_float(conf, prefix + "_range_mod", descs.range_mod);
    return true;
}

bool parse_rect(const config_file_t &conf, const std::string &prefix, overlay_rect &rect)
{
    std::string text;
    // A missing rect is no error and leaves the default in place, while one that is there must
    // have four values.
    if (!config_get_string(conf, prefix + "_rect", text))
        return true;
    const string_list tokens = string_split(text, SEPARATORS);
    if (tokens.size() < 4) {
        KESTA_ERR("[Overlay]: Failed to split rect \"%s\" into at least four tokens.\n",
                  text.c_str());
        return false;
    }
    rect = {number(tokens[0]), number(tokens[1]), number(tokens[2]), number(tokens[3])};
    return true;
}

// Appends the next overlay, as yet without descriptors.
bool begin_overlay(overlay_loader_t &loader)
{
    const config_file_t &conf = *loader.conf;
    // The size before the append is the new overlay's number, so the first one reads its entries
    // from "overlay0".
    const std::string prefix = "overlay" + std::to_string(loader.overlays.size());
    if (!parse_desc_defaults(conf, prefix, loader.descs))
        return false;

    overlay &added = loader.overlays.emplace_back();
    const std::string path = image_path(conf, prefix);
    added.has_image = append_image(added, path).has_value();
    // An overlay may do without an image of its own, but one that it names must load.
    if (!added.has_image && !path.empty()) {
        KESTA_ERR("[Overlay]: Failed to load image: %s.\n", path.c_str());
        return false;
    }
    config_get_bool(conf, prefix + "_full_screen", added.full_screen);
    config_get_string(conf, prefix + "_name", added.name);
    return parse_rect(conf, prefix, added.rect);
}

bool resolve_target(const std::vector<overlay> &overlays, size_t own_index, overlay_desc &desc)
{
    if (desc.next_index_name.empty()) {
        // Leads to the following overlay and from the last back to the first: with three overlays,
        // 0 goes to 1, 1 to 2 and 2 to 0. A single overlay leads to itself.
        desc.next_index = (own_index + 1) % overlays.size();
        return true;
    }
    // When several overlays share the name, the first one is taken.
    const auto target = std::ranges::find(overlays, desc.next_index_name, &overlay::name);
    if (target == overlays.end()) {
        KESTA_ERR("[Overlay]: Couldn't find overlay called: \"%s\".\n",
                  desc.next_index_name.c_str());
        KESTA_ERR("[Overlay]: Failed to resolve next targets.\n");
        return false;
    }
    desc.next_index = target - overlays.begin();
    return true;
}

// Must wait until the whole list is loaded: a name may belong to a later overlay, and the wrap to
// the first one depends on the final number.
bool resolve_targets(std::vector<overlay> &overlays)
{
    for (size_t index = 0; index < overlays.size(); index++) {
        for (overlay_desc &desc : overlays[index].descs) {
            if (!resolve_target(overlays, index, desc))
                return false;
        }
    }
    return true;
}

// ---- The task

// Steps are short, because without threaded tasks they run between two frames.
overlay_status step(overlay_loader_t &loader)
{
    const auto go_on_if = [](bool succeeded) {
        return succeeded ? OVERLAY_STATUS_DEFERRED_LOADING : OVERLAY_STATUS_DEFERRED_ERROR;
    };
    // Open descriptors come before a new overlay, because begin_overlay overwrites the count and
    // defaults that they still need.
    if (!loader.overlays.empty() && loader.overlays.back().descs.size() < loader.descs.count)
        return go_on_if(load_some_descs(loader));
    if (loader.overlays.size() < loader.size)
        return go_on_if(begin_overlay(loader));

    // A description with "overlays = 0" passes the push function and fails here, which keeps an
    // empty list out of the task data.
    const bool usable = !loader.overlays.empty() && resolve_targets(loader.overlays);
    return usable ? OVERLAY_STATUS_DEFERRED_DONE : OVERLAY_STATUS_DEFERRED_ERROR;
}

void kesta_task_overlay_handler(zelto_task_t &task)
{
    auto &loader = task_state<overlay_loader_t>(task);
    // The step runs before the cancel is looked at, and cancelling then takes precedence over
    // whatever the step returned.
    const overlay_status status = step(loader);
    if (task.cancelled)
        task.error = "Task cancelled.";
    else if (status == OVERLAY_STATUS_DEFERRED_ERROR)
        task.error = "Failed to load the overlay.";
    else if (status == OVERLAY_STATUS_DEFERRED_DONE)
        task.task_data =
            std::make_shared<overlay_task_data_t>(overlay_task_data_t{std::move(loader.overlays)});
    else
        return;
    task.finished = true;
}

} // namespace

bool kesta_task_push_overlay_load_default(zelto_task_callback_t callback, void *user_data)
{
    const settings_t &settings = *config_get_ptr();
    const std::string &path = input_driver_ctl(KESTA_INPUT_CTL_IS_OSK_ENABLED)
                                  ? settings.osk.overlay
                                  : settings.input.overlay;
    if (path.empty())
        return false;

    auto loader = std::make_shared<overlay_loader_t>();
    loader->conf = config_file_new(path);
    if (!loader->conf)
        return false;
    // The count is read before a task exists, so a description without it is refused at once and
    // the callback is not called.
    if (!config_get_uint(*loader->conf, "overlays", loader->size)) {
        KESTA_ERR("overlays variable not defined in config.\n");
        return false;
    }
    if (loader->size > MAX_COUNT)
        return false;

    auto task = std::make_unique<zelto_task_t>();
    task->handler = kesta_task_overlay_handler;
    task->callback = callback;
    task->user_data = user_data;
    task->state = std::move(loader);
    task_queue_push(std::move(task));
    return true;
}
