/*
 * A load is a chain of stage functions, of which the handler runs the current one once in each
 * pass: read_file, start_decoder, walk_chunks and decode_pixels. A stage hands over by storing its
 * successor in the load, or keeps its place when its steps for the pass are used up. finish ends
 * the chain, with an error or with an empty one for success, and deliver adds the converted image
 * before that.
 */
#include "tasks/task_image.h"

#include "gfx/video_texture_image.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/nbio/nbio.h"
#include "ruzidaze-common/formats/image.h"
#include "ruzidaze-common/formats/png/vpng.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr unsigned READ_STEPS_PER_PASS = 5;
constexpr unsigned DECODE_STEPS_PER_PASS = 64; // chunks, or rows

// Declared ahead because stage_t takes the struct that itself holds a stage_t.
struct nbio_handle_t;

// A stage takes one pass, and names the stage that follows when it is done.
using stage_t = void (*)(zelto_task_t &task, nbio_handle_t &load);

struct nbio_handle_t {
    stage_t stage;
    bool is_picture;
    nbio_ptr file;
    // Set by start_decoder; the two later stages use it without a check.
    vpng_ptr png = nullptr;
};

void finish(zelto_task_t &task, const char *error = "")
{
    task.error = error;
    task.finished = true;
}

void deliver(zelto_task_t &task, texture_image &&image)
{
    unsigned r = 0, g = 0, b = 0, a = 0;
    video_texture_image_set_color_shifts(&r, &g, &b, &a);
    video_texture_image_color_convert(r, g, b, a, &image);
    task.task_data = std::make_shared<texture_image>(std::move(image));
    finish(task);
}

void decode_pixels(zelto_task_t &task, nbio_handle_t &load)
{
    texture_image image;
    for (unsigned step = 0; step < DECODE_STEPS_PER_PASS; step++) {
        const png_process_code result = vpng_nbio_load_image_argb_process(*load.png, image);
        if (result == PNG_PROCESS_END)
            return deliver(task, std::move(image));
        // PNG_PROCESS_NEXT asks for another step; what is neither that nor the end is a failure.
        if (result != PNG_PROCESS_NEXT)
            return finish(task, "The image is damaged.");
    }
}

void walk_chunks(zelto_task_t &task, nbio_handle_t &load)
{
    for (unsigned step = 0; step < DECODE_STEPS_PER_PASS; step++) {
        // False stands for the end of the chunks as well as for a broken one, so the validity
        // check below tells them apart.
        if (vpng_nbio_load_image_argb_iterate(*load.png))
            continue;
        if (!vpng_is_valid(*load.png))
            finish(task, "The image is damaged.");
        load.stage = decode_pixels;
        return;
    }
}

void start_decoder(zelto_task_t &task, nbio_handle_t &load)
{
    size_t length = 0;
    const uint8_t *bytes = nbio_get_ptr(*load.file, &length);
    if (!bytes)
        return finish(task, "The image could not be read.");
    // Comes after the check of the bytes, so a file of another type still reports a failed read,
    // but ends without task data when it succeeds.
    if (!load.is_picture)
        return finish(task);

    load.png = vpng_alloc();
    vpng_set_buf_ptr(*load.png, {bytes, length});
    if (!vpng_nbio_load_image_argb_start(*load.png))
        finish(task, "The image is no PNG file.");
    load.stage = walk_chunks;
}

void read_file(zelto_task_t &, nbio_handle_t &load)
{
    // The stage is tested as well, so that no further step is made on a reader that is done.
    for (unsigned step = 0; step < READ_STEPS_PER_PASS && load.stage == read_file; step++) {
        if (nbio_iterate(*load.file))
            load.stage = start_decoder;
    }
}

void kesta_task_file_load_handler(zelto_task_t &task)
{
    auto &load = task_state<nbio_handle_t>(task);
    if (task.cancelled)
        finish(task, "Task canceled.");
    else
        load.stage(task, load);
}

// A reader cannot be freed in the middle of its work, which is where a cancelled task leaves it.
void release(nbio_handle_t *load)
{
    nbio_cancel(*load->file);
    delete load;
}

} // namespace

bool kesta_task_push_image_load(const std::string &fullpath, std::string_view type,
                                zelto_task_callback_t callback, void *user_data)
{
    nbio_ptr file = nbio_open(fullpath, NBIO_READ);
    if (!file) {
        KESTA_ERR("[image load] Failed to open '%s': %s.\n", fullpath.c_str(), strerror(errno));
        return false;
    }
    nbio_begin_read(*file);
    const bool is_picture = type == "cb_menu_wallpaper" || type == "cb_menu_boxart";

    auto task = std::make_unique<zelto_task_t>();
    task->handler = kesta_task_file_load_handler;
    task->callback = callback;
    task->user_data = user_data;
    // The deleter is release, because a plain delete would free the reader without cancelling it
    // first.
    task->state = {new nbio_handle_t{read_file, is_picture, std::move(file)}, release};
    task_queue_push(std::move(task));
    return true;
}
