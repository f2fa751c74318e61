/*
 * The push function vets the request and queues a task whose state holds the request and the place
 * in the archive. A pass of the handler advances the archive walk by one call, and the walk hands
 * the member it meets to extract_member, which writes it, skips it or sets the task's error. The
 * pass that ends the walk, fails or finds the task cancelled stops the walk and finishes the task.
 * An empty error at that point means success and brings the task data.
 */
#include "tasks/task_decompress.h"

#include "intl/msg_hash.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_archive.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

namespace {

struct decompress_state_t {
    const decompress_request request;
    file_archive_transfer_t zlib;
};

// Always false, which also ends the walk.
bool fail(zelto_task_t &task, const std::string &path)
{
    task.error = string_format("Failed to deflate %s.\n", path.c_str());
    return false;
}

// The member's name below the subdirectory; empty when it is not there.
std::string_view name_below(std::string_view subdir, std::string_view name)
{
    if (subdir.empty())
        return name;
    // The slash keeps "cores" from matching "cores2/a.bin", while "cores/a.bin" gives "a.bin" and
    // the entry "cores/" gives an empty name. The result views the caller's name, not the local
    // prefix, so it stays valid after the return.
    const std::string prefix = fill_pathname_slash(subdir);
    return name.starts_with(prefix) ? name.substr(prefix.size()) : "";
}

bool extract_member(zelto_task_t &task, const file_archive_member &member)
{
    const decompress_request &request = task_state<decompress_state_t>(task).request;
    // Checked before the subdirectory filter, so a bad name fails the task even when the member
    // would have been skipped.
    if (path_leads_outside(member.name))
        return fail(task, std::string(member.name));

    const std::string name(name_below(request.subdir, member.name));
    // True lets the walk go on. Directory entries are skipped because directories are made for the
    // files in them; an empty one is not created.
    if (name.empty() || file_archive_member_is_directory(member))
        return true;

    const bool whole = request.subdir.empty();
    const std::string path = fill_pathname_join(request.target_dir, name);
    if (path.empty())
        return fail(task, name);
    // Keeps the last slash: "out/a/b.bin" gives "out/a/".
    const std::string directory = path.substr(0, path.rfind('/') + 1);
    if (!path_mkdir(directory))
        return fail(task, whole ? directory : path);
    if (!file_archive_perform_mode(path, member))
        return fail(task, path);

    KESTA_LOG("[%s] Path: %s, CRC32: 0x%x\n", whole ? "deflate" : "deflate subdir", name.c_str(),
              member.crc32);
    return true;
}

// False once the walk is over.
bool extract_next_member(zelto_task_t &task, decompress_state_t &state)
{
    bool success = true;
    const int result = file_archive_parse_file_iterate(
        state.zlib, success, state.request.source_file,
        [&](const file_archive_member &member) { return extract_member(task, member); });
    task.progress = file_archive_parse_file_progress(state.zlib);
    return success ? result == 0 : fail(task, state.request.source_file);
}

void kesta_task_decompress_handler(zelto_task_t &task)
{
    decompress_state_t &state = task_state<decompress_state_t>(task);
    if (task.cancelled)
        task.error = "Task canceled";
    else if (extract_next_member(task, state))
        return;

    file_archive_parse_file_iterate_stop(state.zlib);
    if (task.error.empty()) {
        task.task_data = std::make_shared<decompress_task_data_t>(
            decompress_task_data_t{state.request.source_file});
    }
    task.finished = true;
}

bool kesta_task_decompress_finder(const zelto_task_t &task, void *source_file)
{
    // Must come first: the queue holds other kinds of tasks, whose state is no decompress_state_t.
    if (task.handler != kesta_task_decompress_handler)
        return false;
    const decompress_request &request = task_state<decompress_state_t>(task).request;
    // A running extraction of a subdirectory blocks no request, while one of the whole archive
    // blocks a later request for the same path, even one for a subdirectory.
    return request.subdir.empty() &&
           request.source_file == *static_cast<std::string *>(source_file);
}

bool accept_request(decompress_request &request)
{
    const char *source = request.source_file.c_str();
    if (request.source_file.empty() || request.target_dir.empty()) {
        KESTA_WARN("[decompress] Empty or null source file or target directory arguments.\n");
        return false;
    }

    const std::string extension = string_to_lower(path_get_extension(source));
    if ((extension != "zip" && extension != "apk") || !path_file_exists(source)) {
        KESTA_WARN("[decompress] File '%s' does not exist or is not a compressed file.\n", source);
        return false;
    }

    task_finder_data_t finder = {kesta_task_decompress_finder, &request.source_file};
    if (task_queue_ctl(TASK_QUEUE_CTL_FIND, &finder)) {
        KESTA_LOG("[decompress] File '%s' already being decompressed.\n", source);
        return false;
    }
    KESTA_LOG("[decompress] File '%s.\n", source);
    return true;
}

} // namespace

bool kesta_task_push_decompress(decompress_request request, zelto_task_callback_t callback,
                                void *user_data)
{
    if (!accept_request(request))
        return false;

    auto task = std::make_unique<zelto_task_t>();
    task->handler = kesta_task_decompress_handler;
    task->callback = callback;
    task->user_data = user_data;
    task->title = string_format("%s '%s'", msg_hash_to_str(MSG_EXTRACTING),
                                fill_pathname_base(request.source_file).c_str());
    // Comes after the title, which still reads the request that is moved away here.
    task->state = std::make_shared<decompress_state_t>(decompress_state_t{std::move(request)});
    task_queue_push(std::move(task));
    return true;
}
