// Settings for single games, from "game_config.txt" in the content's directory. A section starts
// with the three lines game_name, game_code and vender_code, which name a cartridge by its header.
#pragma once

#include <cstdint>
#include <string_view>

namespace gba {

// Whether stack transfers may go straight to IWRAM, wherever the stack pointer points.
extern bool iwram_stack_optimize;

// Whether the branch at this address only waits, so that taking it may end the time slice.
bool is_idle_loop_branch(uint32_t address);

// Restores the defaults and applies the cartridge's section. Returns 0, or -1 when it has none.
int load_game_config(std::string_view title, std::string_view code, std::string_view maker);

} // namespace gba
