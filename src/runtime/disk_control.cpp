/*
 * Works the core's virtual disk tray through the callbacks the core has registered, and reports
 * how each move went. Opening or closing the tray and selecting an image each have one helper,
 * which also words the message. Stepping to another image needs a tray that is already open,
 * whereas appending opens it, selects the new image and closes it again.
 */
#include "runtime/disk_control.h"

#include "intl/msg_hash.h"
#include "runtime/command_event.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/runloop_messages.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <climits>

namespace {

// Reads the record in the system info, which the core fills by
// ZELTO_ENVIRONMENT_SET_DISK_CONTROL_INTERFACE. Its members can be null, so callers test those
// they need first.
const zelto_disk_control_callback &tray()
{
    return runloop_system_info().disk_control_cb;
}

// Tells the user when there is none.
bool has_tray()
{
    // The three tested here are enough for ejecting; the index functions are tested where they are
    // used.
    constexpr unsigned FRAMES = 120;
    if (tray().get_num_images && tray().get_eject_state && tray().set_eject_state)
        return true;
    runloop_msg_queue_push("Core does not support disk control.", 1, FRAMES, true);
    return false;
}

// The caller must have checked that `set_eject_state` is there. With `show` false the result goes
// to the log alone, for moves that are a part of a larger step.
void set_eject(bool eject, bool show)
{
    const bool moved = tray().set_eject_state(eject);
    const char *subject = msg_hash_to_str(MSG_VIRTUAL_DISK_TRAY);
    const std::string text = moved ? string_format("%s %s", eject ? "Ejected" : "Closed", subject)
                                   : string_format("%s %s %s", msg_hash_to_str(MSG_FAILED_TO),
                                                   eject ? "eject" : "close", subject);
    if (show)
        runloop_announce(text, moved);
    else if (moved)
        KESTA_LOG("%s\n", text.c_str());
    else
        KESTA_ERR("%s\n", text.c_str());
}

// An index past the last image empties the tray.
void set_index(unsigned index)
{
    // With three images, index 2 is announced as disk 3 of 3, and index 3 takes the disk out.
    const unsigned count = tray().get_num_images();
    const bool done = tray().set_image_index(index);
    if (index >= count)
        runloop_announce(msg_hash_to_str(done ? MSG_REMOVED_DISK_FROM_TRAY
                                              : MSG_FAILED_TO_REMOVE_DISK_FROM_TRAY),
                         done);
    else if (done)
        runloop_announce(string_format("Setting disk %u of %u in tray.", index + 1, count));
    else
        runloop_announce(string_format("Failed to set disk %u of %u.", index + 1, count), false);
}

// False means a closed tray and nothing else. A core without the callbacks, or with an unusable
// image count, also gives true.
bool step(bool forward)
{
    if (!has_tray())
        return true;
    if (!tray().get_eject_state())
        return false;
    if (!tray().get_image_index || !tray().set_image_index)
        return true;

    // A count of 0 has to be caught here, since `count - 1` would wrap round. With three images,
    // going on from 1 gives 2, and 2 stays at 2. Going back from 0 stays at 0, and from an empty
    // tray at 3 it gives 2.
    const unsigned count = tray().get_num_images();
    const unsigned current = tray().get_image_index();
    if (count == 0 || count == UINT_MAX)
        KESTA_ERR("%s.\n", msg_hash_to_str(MSG_GOT_INVALID_DISK_INDEX));
    else if (forward)
        set_index(current < count - 1 ? current + 1 : current);
    else
        set_index(std::max(current, 1u) - 1);
    return true;
}

// Autosave stops before the paths change and starts again on the new ones, if saves are in use.
// Content of a subsystem keeps the paths it has.
void move_save_files_to(const std::string &image)
{
    event_cmd_ctl(EVENT_CMD_AUTOSAVE_DEINIT);
    if (global_get_ptr()->subsystem.empty()) {
        kesta_set_paths(image);
        kesta_fill_pathnames();
    }
    if (global_get_ptr()->sram.use)
        event_cmd_ctl(EVENT_CMD_AUTOSAVE_INIT);
}

} // namespace

void event_disk_control_toggle_eject()
{
    if (has_tray())
        set_eject(!tray().get_eject_state(), true);
}

bool event_disk_control_next()
{
    return step(true);
}

bool event_disk_control_prev()
{
    return step(false);
}

bool event_disk_control_append_image(const std::string &path)
{
    if (path.empty() || !tray().set_eject_state || !tray().add_image_index ||
        !tray().get_num_images || !tray().replace_image_index || !tray().set_image_index)
        return false;

    set_eject(true, false);
    // Without a new slot, the image would take the place of the last one.
    const unsigned count = tray().add_image_index() ? tray().get_num_images() : 0;
    if (count == 0)
        return false;
    // The record borrows the text of `path`. If the tray held two images, the count is now 3 and
    // the new image belongs at index 2.
    const zelto_game_info image = {.path = path.c_str()};
    tray().replace_image_index(count - 1, &image);
    runloop_announce(shortened_notice(msg_hash_to_str(MSG_APPENDED_DISK) + (": " + path)), true, 0);

    // The save paths change while the tray is still open, before the core is given the new image.
    move_save_files_to(path);
    set_index(count - 1);
    set_eject(false, false);
    return true;
}
