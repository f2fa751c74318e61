/*
 * Scans one file or a directory for known games and enters each match in the playlist named after
 * its database. The push lists the files and databases and queues a task, whose handler does one
 * step per call. A file goes from `begin` through reading its archive or its contents to the
 * lookup, or straight there with a disc's serial. What must last between calls is in db_handle_t:
 * `current` is renewed for each file, while databases once read stay for the files after it. The
 * call after the last file reports the outcome and finishes the task.
 */
#include "tasks/task_database.h"

#include "intl/msg_hash.h"
#include "library/database_lookup.h"
#include "library/disc_image.h"
#include "library/playlist.h"
#include "runtime/config/settings.h"
#include "runtime/runloop.h"
#include "runtime/special_lists.h"
#include "ruzidaze-common/file/file_archive.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/hash/vhash.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <array>

namespace {

constexpr unsigned MESSAGE_FRAMES = 180;
constexpr size_t MESSAGE_SIZE = 128;

// How much of a file one step sums.
constexpr size_t CRC_STEP_SIZE = 1024 * 1024;

// What the current file needs next.
enum class scan_step {
    begin,
    read_archive,
    read_file,
    look_up,
    done,
};

// Has to start out fresh for each file: a leftover serial would choose the wrong lookup, and a
// leftover database_index would skip databases.
struct scanned_file {
    scan_step step = scan_step::begin;
    std::string path; // as the collection will hold it
    file_archive_transfer_t archive;
    std::unique_ptr<VFILE> file;
    // 0 counts as no checksum, and a file that ends up with it is not looked up by it.
    uint32_t crc = 0;
    std::string serial;
    size_t database_index = 0;
};

// The settings are copied in at the push, because the steps may run on the worker thread.
struct db_handle_t {
    std::string path; // what the player asked to have scanned
    string_list files;
    string_list databases;
    std::string playlist_directory;

    // lookups[i] belongs to databases[i], so new ones may only be appended in that order.
    std::vector<database_lookup> lookups; // of the first databases, as far as they were needed
    // Lies outside `current` so that one buffer serves all files.
    std::vector<uint8_t> buffer = std::vector<uint8_t>(CRC_STEP_SIZE);
    size_t list_ptr = 0;
    scanned_file current;
};

// ---- Identifying

void announce_file(const db_handle_t &scan)
{
    std::array<char, MESSAGE_SIZE> message;
    runloop_msg_queue_push(string_format_to(message, "%zu/%zu: %s %s...\n", scan.list_ptr,
                                            scan.files.size(), msg_hash_to_str(MSG_SCANNING),
                                            scan.current.path.c_str()),
                           1, MESSAGE_FRAMES, true);
}

scan_step begin_file(db_handle_t &scan)
{
    scanned_file &current = scan.current;
    current.path = scan.files[scan.list_ptr].data;
    announce_file(scan);

    const std::string extension = string_to_lower(path_get_extension(current.path));
    if (extension == "zip")
        return scan_step::read_archive;
    if (extension == "cue" || extension == "iso") {
        current.serial = extension == "cue" ? disc_cue_get_serial(current.path)
                                            : disc_image_get_serial(current.path);
        // A disc image without a serial is passed over; its checksum is not tried instead.
        return current.serial.empty() ? scan_step::done : scan_step::look_up;
    }
    current.file = zelto_fopen(current.path, VFILE_MODE_READ);
    // A file that cannot be opened is passed over without setting the task's error.
    return current.file ? scan_step::read_file : scan_step::done;
}

scan_step read_archive(scanned_file &current)
{
    std::string name;
    const auto take_member = [&](const file_archive_member &member) {
        current.crc = member.crc32;
        name = member.name;
        // True while the checksum is 0, as it is for an empty member; the first other checksum
        // settles which member stands for the archive.
        return current.crc == 0;
    };
    bool success = true;
    // On 0 the same step comes again, which is why the transfer is kept in `current` and not in a
    // local variable.
    if (file_archive_parse_file_iterate(current.archive, success, current.path, take_member) == 0)
        return scan_step::read_archive;

    // The entry names the archive and the member together: a.zip with a.bin gives a.zip#a.bin.
    current.path = fill_pathname_join_delim(current.path, name, '#');
    return current.crc != 0 && !current.path.empty() ? scan_step::look_up : scan_step::done;
}

scan_step read_file(scanned_file &current, std::span<uint8_t> buffer)
{
    const ssize_t count = zelto_fread(*current.file, buffer.data(), buffer.size());
    if (count < 0)
        return scan_step::done;
    // Each block continues the sum of those before it, so the blocks must come in file order and
    // the sum must start at 0.
    current.crc = crc32_calculate(current.crc, buffer.first(count));
    // A full buffer means that there may be more. A file of 2.5 MiB takes three steps, and so does
    // one of exactly 2 MiB, whose third read gives 0 bytes.
    if (size_t(count) == buffer.size())
        return scan_step::read_file;
    return current.crc != 0 ? scan_step::look_up : scan_step::done;
}

// ---- Filing

// The collection is read anew for each game, since the menu may have changed it meanwhile.
void add_to_collection(zelto_task_t &task, const std::string &database, const database_info_t &game)
{
    const db_handle_t &scan = task_state<db_handle_t>(task);
    const std::string name = fill_short_pathname_representation(database) + ".lpl";
    const auto playlist =
        content_playlist_init(fill_pathname_join(scan.playlist_directory, name), COLLECTION_SIZE);
    // Scanning the same path again adds no duplicate and leaves the existing entry as it is.
    if (content_playlist_entry_exists(*playlist, scan.current.path))
        return;

    // The checksum comes from the database, since a disc found by its serial has none of its own
    // here. It is padded to eight digits: 0x1A2B becomes 00001A2B|crc.
    content_playlist_push(*playlist, {
                                         .path = scan.current.path,
                                         .label = game.name,
                                         .core_path = PLAYLIST_DETECT_CORE,
                                         .core_name = PLAYLIST_DETECT_CORE,
                                         .crc32 = string_format("%08X|crc", game.crc32),
                                         .db_name = name,
                                     });
    // A failed write does not stop the scan. The error is shown at the end, and a later one
    // replaces it.
    if (!content_playlist_write_file(*playlist))
        task.error = string_format("Failed to write %s.", playlist->conf_path.c_str());
}

// A step ends once it has had to read a database; those already read cost next to nothing.
scan_step look_up(zelto_task_t &task)
{
    db_handle_t &scan = task_state<db_handle_t>(task);
    scanned_file &current = scan.current;
    // The index outlasts the step, so after another database has been read, only that one is
    // searched for this file.
    for (; current.database_index < scan.lookups.size(); current.database_index++) {
        const database_lookup &lookup = scan.lookups[current.database_index];
        const auto game = current.serial.empty() ? database_lookup_crc(lookup, current.crc)
                                                 : database_lookup_serial(lookup, current.serial);
        // The first match wins, so a file is entered for one database only, the earliest in the
        // list.
        if (game) {
            add_to_collection(task, lookup.path, *game);
            return scan_step::done;
        }
    }

    // With three databases, an unknown first file takes four lookup steps: three that end by
    // reading a database, and one that searches the last and gives up. Later files search all
    // three in one step. Without databases the first lookup ends here.
    if (scan.lookups.size() == scan.databases.size())
        return scan_step::done;
    scan.lookups.push_back(database_lookup_new(scan.databases[scan.lookups.size()].data));
    return scan_step::look_up;
}

// ---- The task

scan_step run_step(zelto_task_t &task)
{
    db_handle_t &scan = task_state<db_handle_t>(task);
    switch (scan.current.step) {
    case scan_step::begin:
        return begin_file(scan);
    case scan_step::read_archive:
        return read_archive(scan.current);
    case scan_step::read_file:
        return read_file(scan.current, scan.buffer);
    // Only `look_up` gets here, because the handler replaces a finished file's state before the
    // next step.
    default:
        return look_up(task);
    }
}

// The queue shows a task's failure under its title. A running scan has none, or the queue's
// progress line would replace the scan's own.
void show_failure(zelto_task_t &task, const std::string &path)
{
    task.title = string_format("%s '%s'", msg_hash_to_str(MSG_SCANNING), path.c_str());
}

void kesta_dbscan_task_handler(zelto_task_t &task)
{
    // The state is missing when the push could not list the files; error and title were set there.
    // A cancelled scan ends without a message, and entries already written stay.
    if (task.cancelled || !task.state) {
        task.finished = true;
        return;
    }

    db_handle_t &scan = task_state<db_handle_t>(task);
    // Tested before the step, so an empty list finishes at once and begin_file never indexes past
    // the end.
    if (scan.list_ptr == scan.files.size()) {
        if (task.error.empty())
            runloop_msg_queue_push(msg_hash_to_str(MSG_SCANNING_OF_DIRECTORY_FINISHED), 0,
                                   MESSAGE_FRAMES, true);
        else
            show_failure(task, scan.path);
        task.finished = true;
        return;
    }

    scan.current.step = run_step(task);
    if (scan.current.step == scan_step::done) {
        // Also closes the file, which `current` owns, and sets the step back to `begin`.
        scan.current = {};
        scan.list_ptr++;
    }
}

} // namespace

bool kesta_task_push_dbscan(std::string_view path, bool directory, zelto_task_callback_t callback)
{
    auto task = std::make_unique<zelto_task_t>();
    task->handler = kesta_dbscan_task_handler;
    task->callback = callback;

    std::optional<string_list> files = directory ? dir_list_new_special(path, DIR_LIST_CORE_INFO)
                                                 : string_list{{std::string(path)}};
    // A failed listing is queued as well, so that its error gets shown; the result is true either
    // way.
    if (files) {
        // If the databases cannot be listed, the scan still runs but identifies nothing.
        task->state = std::make_shared<db_handle_t>(db_handle_t{
            .path = std::string(path),
            .files = std::move(*files),
            .databases = dir_list_new_special({}, DIR_LIST_DATABASES).value_or(string_list()),
            .playlist_directory = config_get_ptr()->playlist_directory,
        });
    } else {
        task->error = string_format("Failed to list %s.", std::string(path).c_str());
        show_failure(*task, std::string(path));
    }
    task_queue_push(std::move(task));
    return true;
}
