// The one way to write a file that a player would miss. The new contents go to a file beside the
// target and take its name only once they are complete, so a full card, a crash or a flat battery
// leaves either the old file or the new one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class file_durability {
    synced, // on the storage before the call returns
    cached, // left to the system, for bulk data that can be made again
};

enum class file_access {
    unchanged,  // an existing file keeps its mode, and a new one gets the usual
    owner_only, // mode 0600 from before the first byte, for a file that holds a secret
};

// Creates or replaces the file. An existing file keeps its mode, a symbolic link is followed, and a
// device or pipe is simply written to. On failure errno says why, the old file is untouched and
// nothing is left behind. What writers that were killed left in the folder is removed first. Safe
// to call from any thread.
[[nodiscard]] bool file_replace(std::string_view path, std::span<const uint8_t> contents,
                                file_durability durability = file_durability::synced,
                                file_access permissions = file_access::unchanged);

[[nodiscard]] bool file_replace(std::string_view path, std::string_view text,
                                file_access permissions = file_access::unchanged);

// Creates a file that must not exist yet, the way file_replace writes: it has its name only once
// it is whole, so that a kill leaves nothing under the name. Fails with EEXIST when the name is
// taken, which it never replaces.
[[nodiscard]] bool file_create(std::string_view path, std::span<const uint8_t> contents,
                               file_durability durability = file_durability::synced);

// The same under the first of `count` names, name(0) to name(count - 1), that is free, all in one
// folder: the contents are written once however many are taken, and the name that they got is
// returned. Fails with EEXIST when every one is taken.
[[nodiscard]] std::optional<std::string>
file_create_first_free(const std::function<std::string(unsigned)> &name, unsigned count,
                       std::span<const uint8_t> contents,
                       file_durability durability = file_durability::synced);
