/*
 * Converts paths between their full form and the stored form with a marker, and finds the running
 * program through /proc. The program's directory is worked out again whenever it is needed, and
 * when it is unknown, abbreviating goes on to the home directory.
 */
#include "runtime/special_paths.h"

#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <array>
#include <cstdlib>
#include <unistd.h>

namespace {

std::string application_directory()
{
    const std::string program = fill_pathname_application_path();
    if (program.empty()) {
        KESTA_ERR("Cannot resolve application path! This should not happen.");
        return {};
    }
    return fill_pathname_basedir(program);
}

// Takes `directory` off the front of `path`, leaving the '/' that follows it. A directory whose
// name merely begins another's does not match.
bool strip_directory(std::string_view &path, std::string_view directory)
{
    // An empty directory is a prefix of everything, so without this test an unknown one would put
    // its marker on any absolute path.
    if (directory.empty() || !path.starts_with(directory))
        return false;
    // A trailing '/' on the directory is given back to the rest: both "/home/u" and "/home/u/"
    // turn "/home/u/roms" into "/roms".
    const std::string_view rest = path.substr(directory.size() - directory.ends_with('/'));
    if (!rest.empty() && !rest.starts_with('/'))
        return false;
    path = rest;
    return true;
}

} // namespace

std::string fill_pathname_expand_special(std::string_view path)
{
    const char *home = std::getenv("HOME");
    if (home && path.starts_with('~')) {
        // With HOME as "/home/u/", "~/roms" loses two characters, not one, so that only one slash
        // remains.
        const bool doubled_slash = std::string_view(home).ends_with('/') && path.starts_with("~/");
        return fill_pathname_noext(home, path.substr(doubled_slash ? 2 : 1));
    }
    if (path.starts_with(":/"))
        return fill_pathname_noext(application_directory(), path.substr(2));
    return fill_pathname_noext(path, "");
}

std::string fill_pathname_abbreviate_special(std::string_view path)
{
    // The program's directory goes first, so a program kept under the home directory still gets
    // ":".
    if (strip_directory(path, application_directory()))
        return fill_pathname_noext(":", path);
    if (strip_directory(path, string_or_empty(std::getenv("HOME"))))
        return fill_pathname_noext("~", path);
    return fill_pathname_noext(path, "");
}

std::string fill_pathname_application_path()
{
    std::array<char, PATH_MAX_LENGTH - 1> target;
    // The link's name depends on the system: Linux has "exe", some BSDs "file" and Solaris
    // "path/a.out".
    for (const char *name : {"exe", "file", "path/a.out"}) {
        const std::string link = string_format("/proc/%u/%s", unsigned(getpid()), name);
        const ssize_t length = readlink(link.c_str(), target.data(), target.size());
        // readlink writes no terminating null, so the returned length sets the string's end; -1
        // leads on to the next name.
        if (length > 0)
            return {target.data(), size_t(length)};
    }
    return {};
}
