/*
 * Maps a file read-only and hands it out in an owning pointer whose deleter carries the length
 * that munmap needs.
 */
#include "ruzidaze-common/file/mapped_file.h"

#include "ruzidaze-common/file/vfile.h"

#include <sys/mman.h>
#include <sys/stat.h>

void file_unmapper::operator()(const uint8_t *start) const
{
    munmap(const_cast<uint8_t *>(start), size);
}

mapped_file mapped_file_open(std::string_view path)
{
    const unique_fd file = zelto_open_for_reading(path);
    struct stat status;
    if (!file || fstat(file.get(), &status) != 0 || !std::in_range<size_t>(status.st_size))
        return nullptr;

    const auto size = static_cast<size_t>(status.st_size);
    // A length of zero makes mmap fail, which gives null for an empty file. The mapping outlives
    // the descriptor.
    void *start = mmap(nullptr, size, PROT_READ, MAP_SHARED, file.get(), 0);
    if (start == MAP_FAILED)
        return nullptr;
    return mapped_file(static_cast<const uint8_t *>(start), file_unmapper{size});
}
