// What a start of the frontend is made from: either a command line, or a record from which the
// content loader builds one (the way the menu starts content).
#pragma once

#include <string>

struct kesta_main_wrap {
    int argc = 0;
    char **argv = nullptr;
    // An empty path is not passed on.
    std::string content_path;
    std::string sram_path;
    std::string state_path;
    std::string config_path;
    std::string ruzidaze_path;
    bool verbose = false;
    bool no_content = false;
    bool touched = false; // the fields above were filled, and replace the command line
};

// Prepares a start. It may fill `params`, and then sets its `touched` flag.
using environment_get_t = void (*)(int *argc, char **argv, void *args, kesta_main_wrap *params);

struct content_ctx_info_t {
    int argc = 0;
    char **argv = nullptr;
    void *args = nullptr; // the platform's own start argument
    environment_get_t environ_get = nullptr;
};
