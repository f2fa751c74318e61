/*
 * Puts a second thread between the main thread and a video driver. The main thread leaves work in
 * two places: a single slot each for a frame and a command, under `lock`, and settings for the
 * next frame, under `pending_lock`. The loop on the video thread takes the work, calls the inner
 * driver and leaves its answers in `status`. The inner driver is started, used and freed through
 * that loop, so the thread has to exist before the driver starts and outlast its release.
 */
#include "gfx/video_thread_wrapper.h"

#include "gfx/common/optional_call.h"
#include "gfx/video_driver.h"
#include "runtime/config/settings.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/vthreads/vthreads.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

using poke_t = video_poke_interface_t;
using overlay_t = video_overlay_interface_t;

// The frame that the main thread has handed over. It belongs to the video thread while `waiting`.
struct waiting_frame {
    // Kept from frame to frame: a frame that comes without pixels draws this picture again.
    std::vector<uint8_t> buffer;
    unsigned width = 0; // 0 until the first picture
    unsigned height = 0;
    size_t pitch = 0;
    uint64_t count = 0;
    std::array<char, 4096> msg{};
    bool waiting = false;
};

// What the main thread leaves for the inner driver, to be applied before its next frame.
struct pending_state {
    // A copy, because the caller's pixels need not last until the next frame is drawn.
    std::vector<uint8_t> menu_pixels;
    unsigned menu_width = 0;
    unsigned menu_height = 0;
    float menu_alpha = 1;
    bool menu_rgb32 = false;
    bool menu_updated = false;
    bool menu_enable = false;
    bool menu_full_screen = false;
    bool apply_state_changes = false;
    std::vector<float> overlay_alphas;
    bool alphas_updated = false;
};

// The inner driver's answers after its last frame.
struct driver_status {
    bool alive = true;
    bool focus = true;
    bool has_windowed = true;
    video_viewport_t vp;
};

// Lives from kesta_threaded_video_init to thread_free. The caller holds pointers to both this
// object and the table inside it, so neither may be used after the free.
struct thread_video {
    video_driver_t table; // the wrapper's own
    const video_driver_t *driver = nullptr;
    const overlay_t *overlay = nullptr;
    const poke_t *poke = nullptr;
    void *driver_data = nullptr;
    bool rgb32 = false;

    // The main thread's own.
    bool nonblock = false;
    // Taken after a dropped frame too, so the wait for the next one is counted from the end of the
    // last thread_frame call.
    int64_t last_time = 0; // of the last hand-over
    unsigned hit_count = 0;
    unsigned miss_count = 0;
    // Written by thread_viewport_info and compared in thread_read_viewport, so a read-back has to
    // follow a viewport query.
    video_viewport_t read_vp; // what the caller of a read-back has sized its buffer by

    slock_t lock; // guards the next four
    const std::function<void()> *command = nullptr;
    waiting_frame frame;
    driver_status status;
    bool stop = false;
    scond_t cond_thread; // there is a command or a frame
    scond_t cond_cmd;    // the command is done, or the frame drawn

    // The video thread holds it while it passes the settings to the inner driver, so a setter on
    // the main thread may have to wait that long.
    slock_t pending_lock; // never held together with `lock`
    pending_state pending;

    sthread_ptr thread;
};

// Set once, by thread_loop. It marks calls that come back into the wrapper from inside a frame or
// a command; those must run directly, because waiting would mean waiting for themselves.
thread_local bool on_video_thread = false;

thread_video &wrapper(void *data)
{
    return *static_cast<thread_video *>(data);
}

// The driver's data is a thread_video only when the threaded driver is running, so the check has
// to come before the cast.
thread_video *running_wrapper()
{
    return video_driver_is_threaded() ? &wrapper(video_driver_get_ptr(true)) : nullptr;
}

// The three tables of the inner driver, told apart by the operation that is wanted of them.
template <typename Table> const Table *inner_table(const thread_video &thr)
{
    // The branches have to be discarded at compile time, as the other two pointers would not
    // convert to the return type.
    if constexpr (std::is_same_v<Table, video_driver_t>)
        return thr.driver;
    else if constexpr (std::is_same_v<Table, poke_t>)
        return thr.poke;
    else
        return thr.overlay;
}

// The table type is deduced from the member pointer, so `&poke_t::set_filtering` goes to the poke
// table without being told. The inner driver's data is put in front of the arguments.
template <typename Table, typename Operation, typename... Arguments>
auto inner_call(thread_video &thr, Operation Table::*operation, Arguments... arguments)
{
    return optional_call(inner_table<Table>(thr), operation, thr.driver_data, arguments...);
}

// ---- The video thread

void thread_update_driver_state(thread_video &thr)
{
    // Held through the calls, not just while the flags are read: the driver reads `menu_pixels`
    // directly, and a new menu picture could otherwise move or overwrite the buffer under it.
    const slock_guard guard(thr.pending_lock);
    pending_state &pending = thr.pending;
    // The flag is cleared as it is read, so a picture is passed on once, however many frames
    // follow. Two pictures set between frames leave only the later one.
    if (std::exchange(pending.menu_updated, false))
        inner_call(thr, &poke_t::set_texture_frame, pending.menu_pixels.data(), pending.menu_rgb32,
                   pending.menu_width, pending.menu_height, pending.menu_alpha);
    inner_call(thr, &poke_t::set_texture_enable, pending.menu_enable, pending.menu_full_screen);
    // One changed alpha sends the whole list again.
    if (std::exchange(pending.alphas_updated, false)) {
        for (unsigned image = 0; image < pending.overlay_alphas.size(); image++)
            inner_call(thr, &overlay_t::set_alpha, image, pending.overlay_alphas[image]);
    }
    if (std::exchange(pending.apply_state_changes, false))
        inner_call(thr, &poke_t::apply_state_changes);
}

video_viewport_t inner_viewport(thread_video &thr)
{
    video_viewport_t vp;
    inner_call(thr, &video_driver_t::viewport_info, &vp);
    return vp;
}

// Runs without `lock`. That is allowed because the main thread leaves the frame's contents alone
// while `waiting` is set.
driver_status draw_waiting_frame(thread_video &thr)
{
    const waiting_frame &frame = thr.frame;
    thread_update_driver_state(thr);
    // Until a first picture has been copied the width is 0 and the driver gets null pixels; an
    // empty message becomes null as well.
    const bool drawn = inner_call(
        thr, &video_driver_t::frame, frame.width ? frame.buffer.data() : nullptr, frame.width,
        frame.height, frame.count, frame.pitch, frame.msg[0] ? frame.msg.data() : nullptr);
    // A frame that fails makes the first three answers false without asking the driver, so a
    // failed draw reaches the main loop as a driver that is no longer alive.
    return {
        .alive = drawn && inner_call(thr, &video_driver_t::alive),
        .focus = drawn && inner_call(thr, &video_driver_t::focus),
        .has_windowed = drawn && inner_call(thr, &video_driver_t::has_windowed),
        .vp = inner_viewport(thr),
    };
}

// The main thread waits for each command, so a waiting frame is always the older of the two. It is
// drawn first: a command then never runs beside a frame, and neither does what follows it.
void thread_loop(thread_video &thr)
{
    on_video_thread = true;
    const slock_guard guard(thr.lock);
    // `stop` is looked at between jobs only, so a frame or command that has begun is always
    // finished.
    while (!thr.stop) {
        if (thr.frame.waiting) {
            // The lock is released while drawing so that the main thread can go on, and because a
            // command may take the lock itself, as the one in thread_alive does.
            slock_unlock(thr.lock);
            const driver_status status = draw_waiting_frame(thr);
            slock_lock(thr.lock);
            // Stored before `waiting` is cleared and under the same lock, so whoever sees the
            // frame as done also sees its answers.
            thr.status = status;
            thr.frame.waiting = false;
        } else if (thr.command) {
            slock_unlock(thr.lock);
            (*thr.command)();
            slock_lock(thr.lock);
            // This lets the sender return, and the function lives on the sender's stack: the
            // pointer must not be used after this.
            thr.command = nullptr;
        } else {
            // Waiting releases the lock. A wake-up proves nothing by itself, so the loop looks at
            // all conditions again.
            scond_wait(thr.cond_thread, thr.lock);
            continue;
        }
        scond_signal(thr.cond_cmd);
    }
}

// ---- Commands

void thread_send_and_wait(thread_video &thr, const std::function<void()> &command)
{
    // Waiting here would never end, since the thread that has to run the command is this one.
    if (on_video_thread) { // the menu draws, and may load textures, from inside a frame
        command();
        return;
    }
    const slock_guard guard(thr.lock);
    // Only the address is stored. It stays valid because this call does not return before the
    // video thread has cleared it. There is one slot, so two threads must not send commands at the
    // same time.
    thr.command = &command;
    scond_signal(thr.cond_thread);
    // The same condition is signalled after a frame, so waking up does not mean that the command
    // has run.
    while (thr.command)
        scond_wait(thr.cond_cmd, thr.lock);
}

// `as_command<&table::operation>::call` is that operation of the inner driver, run as a command.
template <auto operation> struct as_command;

// Matches a pointer to a table member and takes the result and parameter types from it, so `call`
// has exactly the signature that the wrapper's table needs.
template <typename Table, typename Result, typename... Parameters,
          Result (*Table::*operation)(void *, Parameters...)>
struct as_command<operation> {
    static Result call(void *data, Parameters... arguments)
    {
        thread_video &thr = wrapper(data);
        // Declared out here because the lambda fills it in on the other thread; it and the
        // arguments can be captured by reference as the sender waits.
        decltype(inner_call(thr, operation, arguments...)) answer{};
        const auto command = [&] { answer = inner_call(thr, operation, arguments...); };
        thread_send_and_wait(thr, std::cref(command)); // by reference, nothing is allocated
        // The cast also serves operations that return void: it throws the answer away.
        return static_cast<Result>(answer);
    }
};

void stop_thread(thread_video &thr)
{
    {
        // The inner scope matters: the loop needs the lock to see `stop` and leave, so joining
        // with the lock still held would hang.
        const slock_guard guard(thr.lock);
        thr.stop = true;
        scond_signal(thr.cond_thread);
    }
    sthread_join(thr.thread);
}

// ---- Frames

// With the lock held: waits for the last frame to be drawn, for what is left of a refresh period.
void wait_for_last_frame(thread_video &thr)
{
    // At 60 Hz the period is 16667 microseconds. If 10000 have passed since the last call ended,
    // up to 6667 are left to wait.
    const float period = std::round(1e6f / config_get_ptr()->video.refresh_rate);
    const int64_t deadline = thr.last_time + video_pixels(period);
    while (thr.frame.waiting) {
        // Worked out anew each time round, so early wake-ups do not add up to more than one
        // period.
        const int64_t left = deadline - zelto_get_time_usec();
        if (left <= 0 || !scond_wait_timeout(thr.cond_cmd, thr.lock, left))
            return;
    }
}

// A picture that finds no room leaves the last one in place.
void copy_picture(waiting_frame &frame, const void *pixels, unsigned width, unsigned height,
                  size_t pitch, size_t row_size)
{
    // The size is checked before anything is changed, so on failure the old width, height and
    // pitch still describe the old pixels. The product is made in 64 bits so that it cannot wrap
    // where size_t has 32.
    if (!try_grow(frame.buffer, uint64_t{row_size} * height))
        return;
    // Rows are packed on the way: with 4-byte pixels, a picture 256 wide has 1024 bytes a row
    // afterwards, even if the source rows were 2048 apart. The stored pitch is therefore the row
    // size.
    video_copy_rows(frame.buffer.data(), pixels, row_size, height, pitch);
    frame.width = width;
    frame.height = height;
    frame.pitch = row_size;
}

bool menu_is_shown(thread_video &thr)
{
    const slock_guard guard(thr.pending_lock);
    return thr.pending.menu_enable;
}

bool thread_frame(void *data, const void *pixels, unsigned width, unsigned height,
                  uint64_t frame_count, size_t pitch, const char *msg)
{
    thread_video &thr = wrapper(data);
    // Already on the thread that draws, so the caller's pixels go straight to the inner driver.
    // The frame slot and its counters are not touched.
    if (on_video_thread) { // the redraw of a read-back
        thread_update_driver_state(thr);
        return inner_call(thr, &video_driver_t::frame, pixels, width, height, frame_count, pitch,
                          msg);
    }

    static zelto_perf_counter counter;
    const perf_scope timed(counter, "thr_frame");
    // The menu draws itself from inside the frame, so it has to stand still until that is over.
    const bool lockstep = menu_is_shown(thr);
    // The menu state was read above, before `lock` is taken, because the two locks must not be
    // held together.
    waiting_frame &frame = thr.frame;
    const slock_guard guard(thr.lock);
    if (!thr.nonblock)
        wait_for_last_frame(thr);
    // Has no deadline, unlike the wait above, so a frame is not dropped while the menu is shown.
    while (lockstep && frame.waiting)
        scond_wait(thr.cond_cmd, thr.lock);

    // Still being drawn or about to be: the buffer is the video thread's, so the new frame is
    // given up rather than written over it.
    if (frame.waiting) {
        thr.miss_count++;
    } else {
        // Without pixels the last picture stays, but the count and the message below are still
        // replaced.
        if (pixels)
            copy_picture(frame, pixels, width, height, pitch, width * video_pixel_size(thr.rgb32));
        frame.count = frame_count;
        // Copied because the caller's text need not last until the frame is drawn.
        string_copy(frame.msg, string_or_empty(msg));
        frame.waiting = true;
        scond_signal(thr.cond_thread);
        thr.hit_count++;
    }
    // Waits for the frame just handed over; the earlier loop waited for the one before it.
    while (lockstep && frame.waiting)
        scond_wait(thr.cond_cmd, thr.lock);
    thr.last_time = zelto_get_time_usec();
    return true;
}

// ---- The driver table

void *thread_init_never_call(const video_info_t *, const input_driver_t **, void **)
{
    KESTA_ERR("Sanity check fail! Threaded mustn't be reinit.\n");
    std::abort();
}

// Returns a copy made under the lock, so its fields belong together even if the next frame ends
// right after.
driver_status last_status(void *data)
{
    const slock_guard guard(wrapper(data).lock);
    return wrapper(data).status;
}

// No frames are drawn during a pause or, by a setting, without the focus; the answers of the last
// one would then stand for ever.
bool thread_alive(void *data)
{
    thread_video &thr = wrapper(data);
    if (runloop_ctl(RUNLOOP_CTL_IS_PAUSED) || !last_status(data).focus) {
        thread_send_and_wait(thr, [&thr] {
            const bool alive = inner_call(thr, &video_driver_t::alive);
            const bool focus = inner_call(thr, &video_driver_t::focus);
            const slock_guard guard(thr.lock);
            // A false from the last frame is kept even if the driver now says true; the focus is
            // simply replaced, so that regained focus is noticed.
            thr.status.alive = thr.status.alive && alive;
            thr.status.focus = focus;
        });
    }
    return last_status(data).alive;
}

void thread_viewport_info(void *data, video_viewport_t *vp)
{
    *vp = wrapper(data).read_vp = last_status(data).vp;
}

bool thread_read_viewport(void *data, uint8_t *buffer)
{
    thread_video &thr = wrapper(data);
    bool read = false;
    thread_send_and_wait(thr, [&] {
        // The caller's buffer fits the viewport it was last told about. If the viewport has
        // changed since, for example because the window was resized, nothing is written and the
        // read fails.
        read = inner_viewport(thr) == thr.read_vp &&
               inner_call(thr, &video_driver_t::read_viewport, buffer);
    });
    return read;
}

void thread_free(void *data)
{
    // Takes the object back from the caller and deletes it on return. The inner driver is freed
    // first, by a command that needs the thread; the thread is joined next, and only then are the
    // counters read.
    const std::unique_ptr<thread_video> thr(&wrapper(data));
    as_command<&video_driver_t::free>::call(data);
    stop_thread(*thr);
    KESTA_LOG("Threaded video stats: Frames pushed: %u, Frames dropped: %u.\n", thr->hit_count,
              thr->miss_count);
}

// ---- The overlay and poke tables

bool thread_overlay_load(void *data, const texture_image *images, unsigned count)
{
    // The command has to be over before `pending_lock` is taken. A waiting frame is drawn ahead of
    // it and needs that lock, so holding it here would block both threads.
    const bool loaded = as_command<&overlay_t::load>::call(data, images, count);
    const slock_guard guard(wrapper(data).pending_lock);
    // The new length is also the range that thread_overlay_set_alpha accepts: with a count of 2,
    // images 0 and 1.
    wrapper(data).pending.overlay_alphas.assign(count, 1.0f);
    return loaded;
}

// Called for every image in every frame, so it does not wait for the video thread.
void thread_overlay_set_alpha(void *data, unsigned image, float alpha)
{
    const slock_guard guard(wrapper(data).pending_lock);
    pending_state &pending = wrapper(data).pending;
    if (image < pending.overlay_alphas.size()) {
        pending.overlay_alphas[image] = alpha;
        pending.alphas_updated = true;
    }
}

void thread_set_texture_frame(void *data, const void *pixels, bool rgb32, unsigned width,
                              unsigned height, float alpha)
{
    const slock_guard guard(wrapper(data).pending_lock);
    pending_state &pending = wrapper(data).pending;
    // Rows are taken to be packed, as there is no pitch. A 256 by 240 picture of 4-byte pixels
    // takes 245760 bytes. Null pixels, an empty size or a lack of room leave the earlier menu
    // picture and its flag as they were.
    const uint64_t size = uint64_t{width} * height * video_pixel_size(rgb32);
    if (!pixels || !size || !try_grow(pending.menu_pixels, size))
        return;
    std::memcpy(pending.menu_pixels.data(), pixels, size);
    pending.menu_width = width;
    pending.menu_height = height;
    pending.menu_alpha = alpha;
    pending.menu_rgb32 = rgb32;
    pending.menu_updated = true;
}

// Has two effects: the next frame passes the state to the inner driver, and thread_frame reads it
// to decide whether to wait for each drawing.
void thread_set_texture_enable(void *data, bool enable, bool full_screen)
{
    const slock_guard guard(wrapper(data).pending_lock);
    wrapper(data).pending.menu_enable = enable;
    wrapper(data).pending.menu_full_screen = full_screen;
}

// Several requests before the next frame become one call.
void thread_apply_state_changes(void *data)
{
    const slock_guard guard(wrapper(data).pending_lock);
    wrapper(data).pending.apply_state_changes = true;
}

constexpr overlay_t thread_overlay = {
    .enable = as_command<&overlay_t::enable>::call,
    .load = thread_overlay_load,
    .tex_geom = as_command<&overlay_t::tex_geom>::call,
    .vertex_geom = as_command<&overlay_t::vertex_geom>::call,
    .full_screen = as_command<&overlay_t::full_screen>::call,
    .set_alpha = thread_overlay_set_alpha,
};

// The three entries with functions of their own only leave state for the next frame; the rest wait
// for the video thread.
constexpr poke_t thread_poke = {
    .load_texture = as_command<&poke_t::load_texture>::call,
    .unload_texture = as_command<&poke_t::unload_texture>::call,
    .set_video_mode = as_command<&poke_t::set_video_mode>::call,
    .set_filtering = as_command<&poke_t::set_filtering>::call,
    .get_video_output_size = as_command<&poke_t::get_video_output_size>::call,
    .get_video_output_prev = as_command<&poke_t::get_video_output_prev>::call,
    .get_video_output_next = as_command<&poke_t::get_video_output_next>::call,
    .set_aspect_ratio = as_command<&poke_t::set_aspect_ratio>::call,
    .apply_state_changes = thread_apply_state_changes,
    .set_texture_frame = thread_set_texture_frame,
    .set_texture_enable = thread_set_texture_enable,
    .set_osd_msg = as_command<&poke_t::set_osd_msg>::call,
    .get_current_shader = as_command<&poke_t::get_current_shader>::call,
};

void thread_overlay_interface(void *, const overlay_t **iface)
{
    *iface = &thread_overlay;
}

void thread_poke_interface(void *data, const poke_t **iface)
{
    *iface = wrapper(data).poke ? &thread_poke : nullptr;
}

// The wrapper offers an optional operation only when the inner driver does.
video_driver_t make_table(const video_driver_t &inner)
{
    // Built before the inner driver is started, so it can depend only on the inner table, not on
    // the driver's data. The nonblocking state stays in the wrapper, where it decides whether
    // thread_frame waits for the last frame.
    return {
        .init = thread_init_never_call,
        .frame = thread_frame,
        .set_nonblock_state = [](void *data, bool state) { wrapper(data).nonblock = state; },
        .alive = thread_alive,
        .focus = [](void *data) { return last_status(data).focus; },
        .suppress_screensaver = [](void *, bool) { return true; },
        .has_windowed = [](void *data) { return last_status(data).has_windowed; },
        .set_shader = inner.set_shader ? as_command<&video_driver_t::set_shader>::call : nullptr,
        .free = thread_free,
        .ident = "Thread wrapper",
        .set_viewport =
            inner.set_viewport ? as_command<&video_driver_t::set_viewport>::call : nullptr,
        .set_rotation =
            inner.set_rotation ? as_command<&video_driver_t::set_rotation>::call : nullptr,
        .viewport_info = thread_viewport_info,
        .read_viewport = inner.read_viewport ? thread_read_viewport : nullptr,
        .overlay_interface = inner.overlay_interface ? thread_overlay_interface : nullptr,
        .poke_interface = thread_poke_interface,
    };
}

void start_inner_driver(thread_video &thr, const video_info_t *info, const input_driver_t **input,
                        void **input_data)
{
    // Comes first because the calls below need the data it returns. `status` can be written
    // without the lock here, since the main thread is waiting for this command.
    thr.driver_data = thr.driver->init(info, input, input_data);
    inner_call(thr, &video_driver_t::overlay_interface, &thr.overlay);
    inner_call(thr, &video_driver_t::poke_interface, &thr.poke);
    thr.status.vp = inner_viewport(thr);
    thr.status.has_windowed = inner_call(thr, &video_driver_t::has_windowed);
}

} // namespace

bool kesta_threaded_video_init(const video_driver_t **out_driver, void **out_data,
                               const input_driver_t **input, void **input_data,
                               const video_driver_t *driver, const video_info_t *info)
{
    auto thr = std::make_unique<thread_video>();
    thr->table = make_table(*driver);
    thr->driver = driver;
    thr->rgb32 = info->rgb32;
    // The loop refers to the object itself, so every way out from here on must either join the
    // thread or leave the object alive.
    thr->thread = sthread_create([&started = *thr] { thread_loop(started); });
    if (!thr->thread)
        return false;

    thread_send_and_wait(*thr, [&] { start_inner_driver(*thr, info, input, input_data); });
    // Null data means that the inner driver did not start. The thread is joined before `thr` goes
    // out of scope, as its loop still uses the object.
    if (!thr->driver_data) {
        stop_thread(*thr);
        return false;
    }
    // The first frame measures its wait from here. After this the object is the caller's, until
    // thread_free takes it back.
    thr->last_time = zelto_get_time_usec();
    *out_driver = &thr->table;
    *out_data = thr.release();
    return true;
}

void *kesta_threaded_video_get_ptr(const video_driver_t **driver)
{
    const thread_video *thr = running_wrapper();
    if (thr && driver)
        *driver = thr->driver;
    return thr ? thr->driver_data : nullptr;
}

const char *kesta_threaded_video_get_ident()
{
    const thread_video *thr = running_wrapper();
    return thr ? thr->driver->ident : nullptr;
}

void kesta_threaded_video_run(const std::function<void()> &work)
{
    // From inside a frame or command the work runs at once, through the check in
    // thread_send_and_wait.
    if (thread_video *thr = running_wrapper())
        thread_send_and_wait(*thr, work);
    else
        work();
}
