// The options that a core announces, and the user's choice for each, kept in an options file.
//
// Which file that is, the run loop decides. With a null manager or an index outside the list, every
// function does nothing and returns null, false or 0. Main thread only.
#pragma once

#include "api/ruzidaze.h"

#include <cstddef>
#include <string>
#include <vector>

struct core_option_manager_t;

/// Builds a manager from an announcement, which ends at the first variable without key or value.
/// Each value reads "DESCRIPTION; FIRST|SECOND|..."; one that does not makes the result null.
/// Choices are restored from the file at `conf_path`, which may be empty or absent.
core_option_manager_t *core_option_new(const std::string &conf_path, const zelto_variable *vars);

void core_option_free(core_option_manager_t *options);

/// Answers a core's query: `var->value` becomes the choice for `var->key`, or null for an unknown
/// key. The text lives as long as the manager. Clears the updated flag.
void core_option_get(core_option_manager_t *options, zelto_variable *var);

/// Whether a choice has changed since the core's last query.
bool core_option_updated(const core_option_manager_t *options);

/// Write the choices, and the other keys of the file that was read, to that file or to `path`.
bool core_option_flush(core_option_manager_t *options);
bool core_option_flush_game_specific(core_option_manager_t *options, const std::string &path);

size_t core_option_size(const core_option_manager_t *options);
const char *core_option_get_desc(const core_option_manager_t *options, size_t index);
/// The chosen value.
const char *core_option_get_val(const core_option_manager_t *options, size_t index);
/// The allowed values, of which the first is the default.
const std::vector<std::string> *core_option_get_vals(const core_option_manager_t *options,
                                                     size_t index);

// Each of these changes a choice, wrapping at the ends, and sets the updated flag.
void core_option_set_val(core_option_manager_t *options, size_t index, size_t position);
void core_option_next(core_option_manager_t *options, size_t index);
void core_option_prev(core_option_manager_t *options, size_t index);
void core_option_set_default(core_option_manager_t *options, size_t index);
