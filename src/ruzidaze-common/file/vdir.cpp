/*
 * Wraps opendir and readdir around a VDIR; the questions about an entry's name and type need a
 * zelto_readdir that returned true before them.
 */
#include "ruzidaze-common/file/vdir.h"

#include "ruzidaze-common/file/file_path.h"

VDIR zelto_opendir(std::string_view path)
{
    VDIR dir;
    dir.directory.reset(opendir(std::string(path).c_str()));
    return dir;
}

bool zelto_dirent_error(const VDIR &dir)
{
    return !dir.directory;
}

bool zelto_readdir(VDIR &dir)
{
    dir.entry = dir.directory ? readdir(dir.directory.get()) : nullptr;
    return dir.entry != nullptr;
}

const char *zelto_dirent_get_name(const VDIR &dir)
{
    return dir.entry->d_name;
}

bool zelto_dirent_is_dir(const VDIR &dir, std::string_view path)
{
    const auto type = dir.entry->d_type;
    // Some file systems leave the type unknown, and a link does not tell its target's, so both ask
    // by path.
    if (type == DT_UNKNOWN || type == DT_LNK)
        return path_is_directory(path);
    return type == DT_DIR;
}
