/*
 * Runs a software filter from a shared library over video frames, splitting each frame among
 * worker threads. Creation reads a config, loads the libraries in its directory, picks the one the
 * config names, settles the pixel formats, makes the filter's instance and starts one worker per
 * work packet. For a frame, the calling thread has the filter fill the packets, wakes the workers
 * and blocks until they are done. The handover goes through two flags under each worker's lock.
 */
#include "gfx/video_filter.h"

#include "frontend/frontend_driver.h"
#include "gfx/softfilter.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "ruzidaze-common/dynamic/dylib.h"
#include "ruzidaze-common/file/config_file_userdata.h"
#include "ruzidaze-common/file/dir_list.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/vthreads/vthreads.h"

#include <vector>

namespace {

struct kesta_soft_plug {
    dylib_t lib;
    const softfilter_implementation *impl;
};

// Runs one packet of every frame.
struct filter_worker {
    slock_t lock;
    // Serves both directions: the worker waits on it while `done` is true, the caller while `done`
    // is false, so one signal reaches the right side.
    scond_t changed;
    // Starts true so that a new worker sleeps until its packet has been filled.
    bool done = true;
    bool die = false;
    // Last member, hence destroyed first, while the lock and condition that its loop uses still
    // exist.
    sthread_ptr thread;
};

} // namespace

struct kesta_softfilter_t {
    std::unique_ptr<config_file_t> conf;
    config_file_userdata parameters;
    std::vector<kesta_soft_plug> plugs;
    const softfilter_implementation *impl = nullptr;
    void *impl_data = nullptr;
    unsigned max_width = 0;
    unsigned max_height = 0;
    zelto_pixel_format out_pix_fmt = ZELTO_PIXEL_FORMAT_UNKNOWN;
    // Sized once, before the first worker starts: each worker keeps a reference to its element,
    // which a later resize could leave dangling.
    std::vector<softfilter_work_packet> packets;
    // Held by pointer so that a worker keeps its address when the vector grows; its thread refers
    // to it.
    std::vector<std::unique_ptr<filter_worker>> workers;
};

namespace {

void filter_thread_loop(filter_worker &worker, const softfilter_work_packet &packet, void *instance)
{
    const slock_guard guard(worker.lock);
    // `die` is tested before `done`, so a worker woken with `die` true and `done` false leaves
    // without running its packet again.
    while (!worker.die) {
        if (worker.done) {
            // Gives up the lock while asleep. The flags are tested before and after each wait,
            // which covers spurious wakeups and a signal sent before the wait began.
            scond_wait(worker.changed, worker.lock);
            continue;
        }
        if (packet.work) // the lock may stay held: whoever wants it is waiting for this work
            packet.work(instance, packet.thread_data);
        // Set even when the packet had no work, or the caller would wait forever.
        worker.done = true;
        scond_signal(worker.changed);
    }
}

void wake_worker(filter_worker &worker, bool die)
{
    const slock_guard guard(worker.lock);
    worker.done = false;
    worker.die = die;
    scond_signal(worker.changed);
}

// Libraries that are no filters of this interface version are passed over.
void append_softfilter_plugs(kesta_softfilter_t &filter, const string_list &files,
                             unsigned cpu_features)
{
    for (const string_list_elem &file : files) {
        dylib_t lib = dylib_load(file.data);
        if (!lib)
            continue;
        const auto entry = reinterpret_cast<decltype(&softfilter_get_implementation)>(
            dylib_proc(lib, "softfilter_get_implementation"));
        const softfilter_implementation *impl = entry ? entry(cpu_features) : nullptr;
        if (!impl || impl->api_version != SOFTFILTER_API_VERSION)
            continue;
        KESTA_LOG("[SoftFilter]: Found plug: %s (%s).\n", impl->ident, impl->short_ident);
        filter.plugs.push_back({std::move(lib), impl});
    }
}

bool report(const char *reason)
{
    KESTA_ERR("%s", reason);
    return false;
}

bool choose_implementation(kesta_softfilter_t &filter)
{
    std::string name;
    if (!config_get_string(*filter.conf, "filter", name))
        return report("Could not find 'filter' array in config.\n");
    if (filter.plugs.empty())
        return report("No filter plugs found. Exiting...\n");
    for (const kesta_soft_plug &plug : filter.plugs) {
        if (string_is_equal(plug.impl->short_ident, name.c_str())) {
            filter.impl = plug.impl;
            filter.parameters = {filter.conf.get(), {"filter", name}};
            return true;
        }
    }
    return report("Could not find implementation.\n");
}

unsigned format_bit(zelto_pixel_format format)
{
    if (format == ZELTO_PIXEL_FORMAT_XRGB8888)
        return SOFTFILTER_FMT_XRGB8888;
    return format == ZELTO_PIXEL_FORMAT_RGB565 ? SOFTFILTER_FMT_RGB565 : 0;
}

bool choose_output_format(kesta_softfilter_t &filter, zelto_pixel_format in_format)
{
    if (!format_bit(in_format))
        return false;
    if (!(filter.impl->query_input_formats() & format_bit(in_format)))
        return report("Softfilter does not support input format.\n");

    const unsigned offered = filter.impl->query_output_formats(format_bit(in_format));
    // The input format comes first, so a filter that can keep it does. With RGB565 input and only
    // XRGB8888 offered, the first pass fails, the second matches and `out_pix_fmt` becomes
    // XRGB8888.
    for (const auto format : {in_format, ZELTO_PIXEL_FORMAT_XRGB8888, ZELTO_PIXEL_FORMAT_RGB565}) {
        if (offered & format_bit(format)) {
            filter.out_pix_fmt = format;
            return true;
        }
    }
    return report("Did not find suitable output format for softfilter.\n");
}

bool start_workers(kesta_softfilter_t &filter)
{
    // The instance decides the count, which may differ from the number requested at its creation,
    // so it has to exist by now.
    const unsigned threads = filter.impl->query_num_threads(filter.impl_data);
    if (threads == 0)
        return report("Invalid number of threads.\n");
    KESTA_LOG("Using %u threads for softfilter.\n", threads);
    if (!try_resize(filter.packets, threads))
        return report("Failed to allocate softfilter packets.\n");

    for (const softfilter_work_packet &packet : filter.packets) {
        filter_worker &worker = *filter.workers.emplace_back(std::make_unique<filter_worker>());
        worker.thread = sthread_create([&worker, &packet, instance = filter.impl_data] {
            filter_thread_loop(worker, packet, instance);
        });
        if (!worker.thread)
            return false;
    }
    return true;
}

bool create_softfilter_graph(kesta_softfilter_t &filter, zelto_pixel_format in_format,
                             unsigned threads, unsigned cpu_features)
{
    if (!choose_implementation(filter) || !choose_output_format(filter, in_format))
        return false;
    if (threads == KESTA_SOFTFILTER_THREADS_AUTO)
        threads = zelto_get_cpu_cores();
    filter.impl_data = filter.impl->create(
        &CONFIG_USERDATA_LOOKUPS, format_bit(in_format), format_bit(filter.out_pix_fmt),
        filter.max_width, filter.max_height, threads, cpu_features, &filter.parameters);
    if (!filter.impl_data)
        return report("Failed to create softfilter state.\n");
    return start_workers(filter);
}

} // namespace

// The workers end before the instance goes, and the instance before the code of its library.
void kesta_softfilter_deleter::operator()(kesta_softfilter_t *filter) const
{
    // Every worker is told to stop before the first is destroyed, so they can wind down together.
    for (const auto &worker : filter->workers)
        wake_worker(*worker, true);
    filter->workers.clear();
    if (filter->impl_data)
        filter->impl->destroy(filter->impl_data);
    delete filter;
}

kesta_softfilter_ptr kesta_softfilter_new(const std::string &filter_config, unsigned threads,
                                          zelto_pixel_format in_pixel_format, unsigned max_width,
                                          unsigned max_height)
{
    const auto cpu_features = static_cast<unsigned>(zelto_get_cpu_features());
    // From here on, each early return hands a partly built filter to the deleter, which copes with
    // having no workers and no instance.
    kesta_softfilter_ptr filter(new kesta_softfilter_t);
    filter->max_width = max_width;
    filter->max_height = max_height;
    filter->conf = config_file_new(filter_config);
    if (!filter->conf) {
        KESTA_ERR("[SoftFilter]: Did not find config: %s\n", filter_config.c_str());
        return nullptr;
    }

    const auto files = dir_list_new(fill_pathname_basedir(filter_config),
                                    frontend_driver_get_core_extension(), false, false);
    if (!files) {
        KESTA_ERR("[SoftFilter]: Could not build up string list...\n");
        return nullptr;
    }
    append_softfilter_plugs(*filter, *files, cpu_features);

    if (!create_softfilter_graph(*filter, in_pixel_format, threads, cpu_features)) {
        KESTA_ERR("[SoftFitler]: Failed to create softfilter graph...\n");
        return nullptr;
    }
    return filter;
}

void kesta_softfilter_get_max_output_size(kesta_softfilter_t *filter, unsigned *width,
                                          unsigned *height)
{
    if (filter)
        kesta_softfilter_get_output_size(filter, width, height, filter->max_width,
                                         filter->max_height);
}

void kesta_softfilter_get_output_size(kesta_softfilter_t *filter, unsigned *out_width,
                                      unsigned *out_height, unsigned width, unsigned height)
{
    // Without a filter or this query the outputs keep their old values, so the caller should have
    // set them.
    if (filter && filter->impl->query_output_size)
        filter->impl->query_output_size(filter->impl_data, out_width, out_height, width, height);
}

zelto_pixel_format kesta_softfilter_get_output_format(const kesta_softfilter_t *filter)
{
    return filter->out_pix_fmt;
}

void kesta_softfilter_process(kesta_softfilter_t *filter, void *output, size_t output_stride,
                              const void *input, unsigned width, unsigned height,
                              size_t input_stride)
{
    // The workers are idle here, since the previous call waited for all of them, so the packets
    // are written without a lock. Two calls for one filter must therefore not overlap.
    if (filter->impl->get_work_packets)
        filter->impl->get_work_packets(filter->impl_data, filter->packets.data(), output,
                                       output_stride, input, width, height, input_stride);
    // All are woken before the first wait, so the packets can run side by side; waiting inside
    // this loop would run them one after another.
    for (const auto &worker : filter->workers)
        wake_worker(*worker, false);
    // The order of waiting does not matter: a worker that has already finished has `done` set and
    // is passed at once.
    for (const auto &worker : filter->workers) {
        const slock_guard guard(worker->lock);
        while (!worker->done)
            scond_wait(worker->changed, worker->lock);
    }
}
