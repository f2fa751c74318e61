// What one screen remembers for the next, beyond the fields of the menu handle.
#pragma once

#include <cstddef>
#include <string>

struct menu_screen_state_t {
    std::string detect_content_path;               // the content for which a core is being chosen
    std::string core_buf;                          // the index that the update server sent last
    std::string collection_directory;              // where the collection that was opened last is
    size_t rdb_entry_start_game_selection_ptr = 0; // the playlist entry to start or to give a core
    size_t rpl_entry_selection_ptr = 0;            // the playlist entry whose actions are shown
    size_t hack_shader_pass = 0;                   // the shader pass whose file is being chosen
};

inline menu_screen_state_t menu_screen_state;
