// Walking the entries of one directory, "." and ".." included. For a filtered list see dir_list.h.
#pragma once

#include <dirent.h>
#include <memory>
#include <string_view>

struct directory_closer {
    void operator()(DIR *directory) const { closedir(directory); }
};

// Dropping the handle closes the directory.
struct VDIR {
    std::unique_ptr<DIR, directory_closer> directory;
    const dirent *entry = nullptr;
};

[[nodiscard]] VDIR zelto_opendir(std::string_view path);

// Whether the directory could not be opened.
bool zelto_dirent_error(const VDIR &dir);

// Moves to the next entry; false when there is none.
bool zelto_readdir(VDIR &dir);

// Valid until the next zelto_readdir.
const char *zelto_dirent_get_name(const VDIR &dir);

// Whether the current entry, whose full path is given, is a directory or a link to one.
bool zelto_dirent_is_dir(const VDIR &dir, std::string_view path);
