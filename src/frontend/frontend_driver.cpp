/*
 * Holds the one current platform driver and forwards the frontend's calls to it.
 * frontend_driver_init_first() sets it and frontend_driver_free() clears it; outside that span a
 * driver without operations answers, so calls do nothing or return a neutral value. Separately, it
 * compares the ELF header of a program with that of the running one, to tell beforehand whether it
 * can start.
 */
#include "frontend/frontend_driver.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

const frontend_ctx_driver_t frontend_ctx_null = {.ident = "null"};

namespace {

// Points to a constant with static lifetime, so freeing the driver only forgets the pointer.
const frontend_ctx_driver_t *current = nullptr;

// The null driver stands in while none is current, so that callers test only for the operation.
const frontend_ctx_driver_t &platform()
{
    return current ? *current : frontend_ctx_null;
}

// Drops the operation's result. Functions that return something, such as
// frontend_driver_set_fork(), therefore test for null themselves.
template <typename Operation, typename... Arguments>
void call_if_present(Operation operation, const Arguments &...arguments)
{
    if (operation)
        operation(arguments...);
}

} // namespace

void frontend_driver_init_first(void *args)
{
    current = &frontend_ctx_linux;
    call_if_present(current->init, args);
}

bool frontend_driver_is_inited()
{
    return current != nullptr;
}

const frontend_ctx_driver_t *frontend_get_ptr()
{
    return current;
}

void frontend_driver_deinit(void *args)
{
    call_if_present(platform().deinit, args);
}

void frontend_driver_free()
{
    current = nullptr;
}

environment_get_t frontend_driver_environment_get_ptr()
{
    return platform().environment_get;
}

void frontend_driver_process_args(int *argc, char *argv[])
{
    call_if_present(platform().process_args, argc, argv);
}

void frontend_driver_content_loaded()
{
    call_if_present(platform().content_loaded);
}

void frontend_driver_shutdown(bool unmount)
{
    call_if_present(platform().shutdown, unmount);
}

bool frontend_driver_has_fork()
{
    return platform().set_fork != nullptr;
}

// The check comes first because it guards the call through a pointer that may be null.
bool frontend_driver_set_fork(frontend_fork mode)
{
    return frontend_driver_has_fork() && platform().set_fork(mode);
}

namespace {

// The start of an ELF file that tells whether this machine runs it: class, byte order and
// processor.
struct elf_identity {
    // 20 bytes reach just past the processor field, which takes bytes 18 and 19.
    static constexpr size_t SIZE = 20;
    static constexpr size_t CLASS = 4, DATA = 5, MACHINE = 18;
    std::array<unsigned char, SIZE> bytes = {};
    bool read = false;

    explicit elf_identity(const char *path)
    {
        if (FILE *file = std::fopen(path, "rb")) {
            // A file shorter than 20 bytes leaves `read` false, and is then not taken for ELF.
            read = std::fread(bytes.data(), 1, SIZE, file) == SIZE;
            std::fclose(file);
        }
    }

    bool is_elf() const
    {
        // The literal is split because "E" is a hexadecimal digit and would otherwise be read as
        // part of the \x escape.
        return read && std::memcmp(bytes.data(),
                                   "\x7f"
                                   "ELF",
                                   4) == 0;
    }
    // The processor's two bytes are compared raw, which works because the byte order must match as
    // well. An x86-64 program has class 2 and processor bytes 3E 00; a 32-bit little-endian ARM
    // one has class 1 and 28 00, so they do not match. Both headers must have been read.
    bool runs_beside(const elf_identity &other) const
    {
        return bytes[CLASS] == other.bytes[CLASS] && bytes[DATA] == other.bytes[DATA] &&
               bytes[MACHINE] == other.bytes[MACHINE] &&
               bytes[MACHINE + 1] == other.bytes[MACHINE + 1];
    }
};

} // namespace

std::string frontend_driver_why_not_startable(const std::string &program)
{
    // errno is still that of access() here, which gives texts such as "Permission denied" or "No
    // such file or directory".
    if (access(program.c_str(), X_OK) != 0)
        return std::strerror(errno);
    const elf_identity wanted(program.c_str());
    if (!wanted.is_elf())
        return {}; // a script, or whatever the system makes of it
    // This link leads to the running program's own file, the sample of what the machine runs. If
    // it cannot be read, no objection is raised.
    const elf_identity own("/proc/self/exe");
    if (own.is_elf() && !wanted.runs_beside(own))
        return "it is built for another processor";
    return {};
}

void frontend_driver_exitspawn(const std::string &core_path)
{
    call_if_present(platform().exitspawn, core_path);
}

int frontend_driver_parse_drive_list(file_list_t *list)
{
    return platform().parse_drive_list ? platform().parse_drive_list(list) : -1;
}

bool frontend_driver_has_get_video_driver_func()
{
    return platform().get_video_driver != nullptr;
}

const video_driver_t *frontend_driver_get_video_driver()
{
    return frontend_driver_has_get_video_driver_func() ? platform().get_video_driver() : nullptr;
}
