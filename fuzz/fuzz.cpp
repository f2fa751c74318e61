/*
 * Connects libFuzzer to the target's `fuzz` and keeps the scratch folder, which is made before the
 * first input and removed at normal exit.
 */
#include "fuzz.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct scratch_folder {
    std::string path = std::filesystem::temp_directory_path() / "kestavane-fuzz-XXXXXX";

    scratch_folder()
    {
        // mkdtemp replaces the X's in place, so `path` then names the real folder.
        if (!mkdtemp(path.data()))
            std::abort();
        setenv("HOME", path.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
    }

    ~scratch_folder() { std::filesystem::remove_all(path); }
} scratch;

} // namespace

std::string as_file(fuzz_input input, std::string_view name)
{
    const std::string path = scratch.path + "/" + std::string(name);
    std::ofstream(path, std::ios::binary) << as_text(input);
    return path;
}

uint32_t take(fuzz_input &input, size_t bytes)
{
    bytes = std::min(bytes, input.size());
    uint32_t number = 0;
    // Bytes 34 12 give 0x1234. `bytes` must be at most 4 to fit the result.
    for (size_t i = 0; i < bytes; ++i)
        number |= uint32_t{input[i]} << 8 * i;
    input = input.subspan(bytes);
    return number;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz({data, size});
    return 0;
}
