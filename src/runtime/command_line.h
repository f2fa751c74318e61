// The command line, read into the global record and the settings.
#pragma once

#include "runtime/kesta.h"

#include <optional>

// Returns the core to start, or nothing after reporting a mistake through zelto_fail(). The options
// that only print or send something end the process from here.
std::optional<kesta_core_type> kesta_parse_command_line(int argc, char **argv);

void kesta_print_help(const char *program);
