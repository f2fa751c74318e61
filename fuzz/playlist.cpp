// A playlist, which keeps its length when it is written and read again.
#include "library/playlist.h"
#include "fuzz.h"

#include <cstdlib>

void fuzz(fuzz_input input)
{
    const std::string path = as_file(input, "input.lpl");
    const auto playlist = content_playlist_init(path, COLLECTION_SIZE);
    content_playlist_qsort(*playlist, content_playlist_compare_labels);
    if (!content_playlist_write_file(*playlist) ||
        content_playlist_init(path, COLLECTION_SIZE)->entries.size() != playlist->entries.size())
        std::abort();
}
