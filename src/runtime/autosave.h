// Writes a core's save memory to its files while the game runs, so that a power cut loses at most
// one interval of progress.
//
// One thread for each block of save memory looks for changes every interval. A core that keeps its
// own save files exposes no block, and then no thread starts.
#pragma once

#include <cstddef>
#include <string>

struct autosave;

/// Starts watching the `size` bytes at `data`, which must outlive the handle. Nothing is written
/// until they change; a failed write is repeated every `interval` seconds. Null on failure.
autosave *autosave_new(const std::string &path, const void *data, size_t size, unsigned interval);

/// Stops the thread, waiting only for a write in progress. Null is ignored.
void autosave_free(autosave *handle);

/// Starts watching every block in the run's save-file list, unless the interval setting is 0.
void autosave_event_init();
void autosave_event_deinit();

/// Bracket everything that changes save memory, so that no thread copies a half-done frame.
void lock_autosave();
void unlock_autosave();
