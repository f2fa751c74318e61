// Runs one operation of the content library over files, for the scripts that make those files with
// other programs: library-probe COMMAND FILE... prints one line for each file. The databases are
// those in rdb/, collections go to playlists/ and archives are extracted into out/.
#include "library/cue_sheet.h"
#include "library/database_info.h"
#include "library/disc_image.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-db/rurorureza.h"
#include "tasks/task_database.h"
#include "tasks/task_decompress.h"

#include <map>

namespace {

std::string outcome;

void note_outcome(void *, void *, const char *error)
{
    outcome = error ? string_trim(error) : "done";
}

std::string run_task(bool pushed)
{
    task_queue_ctl(TASK_QUEUE_CTL_WAIT);
    return pushed ? outcome : "refused";
}

// Reads a value and writes it again to FILE.out.
std::string copy_value(const std::string &path)
{
    vmsgpack_dom_value value;
    if (vmsgpack_dom_read(*zelto_fopen(path, VFILE_MODE_READ), value) < 0)
        return "refused";
    return vmsgpack_dom_write(*zelto_fopen(path + ".out", VFILE_MODE_WRITE), value) < 0 ? "failed"
                                                                                        : "copied";
}

// The same for a database.
std::string copy_database(const std::string &path)
{
    rurorureza_t db;
    rurorureza_cursor_t cursor;
    if (rurorureza_open(path, db) != 0 || rurorureza_cursor_open(db, cursor, nullptr) != 0)
        return "refused";
    const auto next_record = [&](vmsgpack_dom_value &record) {
        const int result = rurorureza_cursor_read_item(cursor, record);
        return cursor.eof ? 1 : result;
    };
    return rurorureza_create(*zelto_fopen(path + ".out", VFILE_MODE_WRITE), next_record) < 0
               ? "failed"
               : "copied";
}

std::string count_games(const std::string &path)
{
    const auto list = database_info_list_new(path, nullptr);
    return list ? std::to_string(list->size()) : "refused";
}

std::string first_track(const std::string &path)
{
    cue_track track;
    const int result = find_first_data_track(path, track);
    return result < 0 ? std::to_string(result) : track.path + "+" + std::to_string(track.offset);
}

std::string ps1_serial(const std::string &path)
{
    return detect_ps1_game(path).value_or("none");
}

std::string scan(const std::string &path)
{
    return run_task(kesta_task_push_dbscan(path, true, note_outcome));
}

std::string extract(const std::string &path)
{
    return run_task(kesta_task_push_decompress({path, "out"}, note_outcome, nullptr));
}

std::string extract_assets(const std::string &path)
{
    return run_task(kesta_task_push_decompress({path, "out", "assets"}, note_outcome, nullptr));
}

} // namespace

int main(int argc, char **argv)
{
    const std::map<std::string, std::string (*)(const std::string &)> commands = {
        {"value", copy_value}, {"database", copy_database}, {"count", count_games},
        {"cue", first_track},  {"ps1", ps1_serial},         {"scan", scan},
        {"extract", extract},  {"assets", extract_assets},
    };
    config_realloc();
    config_get_ptr()->content_database = "rdb";
    config_get_ptr()->playlist_directory = "playlists";
    for (int i = 2; i < argc; i++)
        std::puts(commands.at(argv[1])(argv[i]).c_str());
    config_free();
}
