/*
 * Wraps the system's dynamic loader in owning handles.
 */
#include "ruzidaze-common/dynamic/dylib.h"

#include <dlfcn.h>
#include <string>

dylib_t dylib_load(std::string_view path)
{
    // The loader would take an empty path for the program itself.
    return dylib_t(path.empty() ? nullptr : dlopen(std::string(path).c_str(), RTLD_LAZY));
}

function_t dylib_proc(const dylib_t &library, const char *name)
{
    if (library)
        return reinterpret_cast<function_t>(dlsym(library.get(), name));
    // This handle to the running program is released on return, but the program stays loaded.
    const dylib_t program(dlopen(nullptr, RTLD_LAZY));
    return program ? dylib_proc(program, name) : nullptr;
}

const char *dylib_error()
{
    // Reading the text clears it, so a second call gives null.
    return dlerror();
}

int dylib_close(void *library)
{
    return dlclose(library);
}
