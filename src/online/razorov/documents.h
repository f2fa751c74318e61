// Reading the JSON documents with which the achievements service answers. Any bytes may be given;
// nothing here knows of the network. Texts are kept as written, escapes included.
#pragma once

#include "online/razorov/conditions.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct razorov_entry_t {
    unsigned id = 0;
    std::string title;
    std::string description;
    std::string author;
    std::string badge;
    unsigned points = 0;
    bool active = true; // still locked, and so still tested
    razorov_condsets_t condsets;
};

using razorov_set_t = std::vector<razorov_entry_t>;

struct razorov_sets_t {
    razorov_set_t core; // the official achievements
    razorov_set_t unofficial;
};

// The objects in the array "Achievements" that have an "ID", a "MemAddr" and the "Flags" of one of
// the two sets. Nothing for a broken document or when memory runs out.
[[nodiscard]] std::optional<razorov_sets_t> razorov_parse_sets(std::string_view json);

// Every number that is an element of an array unlocks the first achievement with that id. False for
// a broken document, of which what came before the fault has been applied.
bool razorov_deactivate_unlocks(razorov_sets_t &sets, std::string_view json);

struct razorov_value_t {
    std::string_view text; // within the document, or "true", "false" or "null"
    bool is_string = false;
};

// The last plain value of this key, at any depth. Nothing without one or for a broken document.
std::optional<razorov_value_t> razorov_get_value(std::string_view json, std::string_view key);
