/*
 * Watches blocks of core memory and writes each to its file after a change. Every block has its
 * own thread, which compares the memory with a private copy under `lock`, then writes from the
 * copy with the lock released, so a slow disk does not hold up the game. The event functions build
 * and drop the list of blocks, and the lock pair stops all threads from reading while the core
 * runs.
 */
#include "runtime/autosave.h"

#include "intl/msg_hash.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/save_memory.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/utils/allocation.h"
#include "ruzidaze-common/vthreads/vthreads.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

struct autosave {
    std::string path;
    unsigned interval = 0;

    slock_t lock; // guards the core's memory
    std::span<const uint8_t> memory;
    std::vector<uint8_t> copy; // the memory as last seen; the thread's own

    slock_t cond_lock; // guards `quit`; never held together with `lock`
    scond_t cond;
    bool quit = false;

    sthread_ptr thread;
};

namespace {

constexpr int64_t MICROSECONDS_PER_SECOND = 1'000'000;

// Owns its blocks: each pointer comes from autosave_new and is given back through autosave_free.
std::vector<autosave *> watched_blocks;

bool copy_if_changed(autosave &block)
{
    const slock_guard guard(block.lock);
    // Comparing first means that unchanged memory causes no write. Both sides have the same
    // length, since the copy was sized from the memory.
    if (std::ranges::equal(block.memory, block.copy))
        return false;
    std::ranges::copy(block.memory, block.copy.begin());
    return true;
}

bool write_copy(const autosave &block, bool first_write)
{
    if (first_write)
        KESTA_LOG("Autosaving SRAM to \"%s\", will continue to check every %u seconds ...\n",
                  block.path.c_str(), block.interval);
    else
        KESTA_LOG("SRAM changed ... autosaving ...\n");

    const bool written = write_save_memory(block.path, block.copy);
    if (!written)
        KESTA_WARN("Failed to autosave SRAM to \"%s\": %s.\n", block.path.c_str(),
                   std::strerror(errno));
    return written;
}

// False when the thread is to end.
bool wait_for_next_round(autosave &block)
{
    const slock_guard guard(block.cond_lock);
    // `quit` is tested under its lock before the wait, so a stop requested during a write is not
    // missed. An early wake-up merely starts the next round sooner. An interval of 10 waits
    // 10,000,000 microseconds.
    if (!block.quit)
        scond_wait_timeout(block.cond, block.cond_lock, block.interval * MICROSECONDS_PER_SECOND);
    return !block.quit;
}

void autosave_thread(autosave &block)
{
    // Stays set after a failed write, so the next round tries again even if the memory has not
    // changed since. The thread ends without a last round, so changes made after its latest check
    // are not written here.
    bool unsaved = false;
    bool first_write = true;
    do {
        unsaved |= copy_if_changed(block);
        if (unsaved && write_copy(block, first_write))
            unsaved = first_write = false;
    } while (wait_for_next_round(block));
}

} // namespace

autosave *autosave_new(const std::string &path, const void *data, size_t size, unsigned interval)
{
    auto block = std::make_unique<autosave>();
    block->path = path;
    block->interval = interval;
    block->memory = {static_cast<const uint8_t *>(data), size};
    if (!try_resize(block->copy, size))
        return nullptr;
    // The starting contents are the baseline for later comparisons. This must happen before the
    // thread starts, as the thread uses the copy without a lock.
    std::ranges::copy(block->memory, block->copy.begin());

    block->thread = sthread_create([&watched = *block] { autosave_thread(watched); });
    return block->thread ? block.release() : nullptr;
}

void autosave_free(autosave *handle)
{
    if (!handle)
        return;
    slock_lock(handle->cond_lock);
    handle->quit = true;
    slock_unlock(handle->cond_lock);
    scond_signal(handle->cond);
    sthread_join(handle->thread);
    delete handle;
}

void autosave_event_init()
{
    // Dropping the old blocks first lets this be called again after the settings or save files
    // have changed.
    autosave_event_deinit();
    const unsigned interval = config_get_ptr()->autosave_interval;
    if (interval == 0)
        return;

    for (const ram_type &file : global_get_ptr()->savefiles) {
        const std::span<const uint8_t> memory = core_memory(file.type);
        if (memory.empty())
            continue;
        if (autosave *block = autosave_new(file.path, memory.data(), memory.size(), interval))
            watched_blocks.push_back(block);
        else
            KESTA_WARN("%s\n", msg_hash_to_str(MSG_AUTOSAVE_INIT_FAILED));
    }
}

void autosave_event_deinit()
{
    for (autosave *block : watched_blocks)
        autosave_free(block);
    watched_blocks.clear();
}

void lock_autosave()
{
    // The list must stay the same until unlock_autosave. Ending the blocks in between could hang,
    // as a thread waiting for its lock could not be joined.
    for (autosave *block : watched_blocks)
        slock_lock(block->lock);
}

void unlock_autosave()
{
    for (autosave *block : watched_blocks)
        slock_unlock(block->lock);
}
