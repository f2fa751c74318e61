// Loading plug-ins.
#pragma once

#include <memory>
#include <string_view>

using function_t = void (*)();

// Returns the loader's result, 0 on success.
int dylib_close(void *library);

struct dylib_closer {
    void operator()(void *library) const { dylib_close(library); }
};

// The library stays loaded as long as its handle lives.
using dylib_t = std::unique_ptr<void, dylib_closer>;

// Binds lazily. Null on failure.
[[nodiscard]] dylib_t dylib_load(std::string_view path);

// A symbol of the library or, for a null handle, one that the program exports. Null when absent.
function_t dylib_proc(const dylib_t &library, const char *name);

// The loader's text for its last failure; null when there was none.
const char *dylib_error();
