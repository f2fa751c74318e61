/*
 * Walks a zip's members: a directory answers true unread, any other whether its contents could be
 * read.
 */
#include "fuzz.h"
#include "ruzidaze-common/file/file_archive.h"

void fuzz(fuzz_input input)
{
    file_archive_parse_file(as_file(input, "input.zip"), [](const file_archive_member &member) {
        std::vector<uint8_t> contents;
        return file_archive_member_is_directory(member) ||
               file_archive_read_member(member, contents);
    });
}
