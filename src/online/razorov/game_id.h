// Finding out which game is being played. The service knows a game by the MD5 digest of its
// content, taken by a rule that depends on the system, so the likely rules are tried in turn.
#pragma once

#include "api/ruzidaze.h"

#include <string_view>

// The service's number for the content, or 0. `extensions` are the core's, separated by "|". Blocks
// for one request for each rule that applies.
unsigned razorov_find_game_id(const zelto_game_info &game, std::string_view extensions);
