// The main configuration, and the cheat and remap files that share its syntax.
#include "runtime/config/configuration.h"
#include "fuzz.h"
#include "input/input_remapping.h"
#include "runtime/cheats.h"
#include "runtime/config/settings.h"

void fuzz(fuzz_input input)
{
    config_realloc();
    const std::string path = as_file(input, "input.cfg");
    config_load_file(path.c_str(), true);
    config_save_file(as_file({}, "output.cfg"));
    input_remapping_load_file(*config_file_new_from_string(as_text(input)), path);
    cheat_manager_load(path);
}
