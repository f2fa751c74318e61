#include "cores/gba/system/backup_file.h"

#include "cores/gba/system/backup.h"
#include "cores/gba/system/port.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/vfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace gba {
namespace {

constexpr uint32_t WRITE_DELAY_FRAMES = 10;
constexpr uint32_t RETRY_DELAY_FRAMES = 300;
constexpr uint32_t LONGEST_DELAY_FRAMES = 600; // some games write in every frame

std::string backup_path; // empty when the file must not be written
uint32_t backup_update;  // frames until the file is written; 0 when nothing is pending
uint32_t frames_delayed; // since the oldest change that is not in the file

// As long as the most that the file, or any chip that was written to, has held. Resets and states
// forget the chip's size, so it cannot be trusted to cover the player's data.
std::vector<uint8_t> file_contents;

const char *backup_warning;

void cover_chip()
{
    if (file_contents.size() < backup_chip_size())
        file_contents.resize(backup_chip_size());
}

// A file may go on past the largest chip. That part is kept as it is.
size_t bytes_in_memory()
{
    return std::min<size_t>(file_contents.size(), BACKUP_MAX_SIZE);
}

// What another program keeps past the largest chip, as the file holds it now: it may have changed
// since the load.
void take_tail_from_file()
{
    std::vector<uint8_t> now;
    if (zelto_read_save_file(backup_path, now) != saved_data::read || now.size() <= BACKUP_MAX_SIZE)
        return;
    if (file_contents.size() < now.size())
        file_contents.resize(now.size());
    std::copy(now.begin() + BACKUP_MAX_SIZE, now.end(), file_contents.begin() + BACKUP_MAX_SIZE);
}

bool save_backup()
{
    cover_chip();
    take_tail_from_file();
    std::copy_n(gamepak_backup, bytes_in_memory(), file_contents.begin());
    if (file_replace(backup_path, file_contents))
        return true;
    Ombrel_Trace("E: Failed to write %s: %s", backup_path.c_str(), std::strerror(errno));
    backup_warning = "The save file cannot be written.";
    return false;
}

} // namespace

bool load_backup(std::string_view content_path)
{
    std::ranges::fill(gamepak_backup, BACKUP_ERASED);
    backup_update = 0;
    frames_delayed = 0;
    file_contents.clear();
    backup_warning = nullptr;
    backup_path = Ombrel_GetBackupFilename(content_path);
    if (backup_path.empty()) {
        Ombrel_Trace("W: Failed to get the name of the saved data file for '%s'",
                     std::string(content_path).c_str());
        return false;
    }

    const saved_data found = zelto_read_save_file(backup_path, file_contents);
    const int error = errno;
    file_contents.reserve(BACKUP_MAX_SIZE); // nothing is allocated while the game runs
    std::copy_n(file_contents.begin(), bytes_in_memory(), gamepak_backup);
    if (found != saved_data::unreadable)
        return found == saved_data::read;

    Ombrel_Trace("E: Failed to read %s: %s. It will not be overwritten.", backup_path.c_str(),
                 std::strerror(error));
    backup_warning = SAVED_DATA_UNREADABLE;
    backup_path.clear();
    return false;
}

void forget_backup_file()
{
    backup_path.clear();
}

void note_backup_change()
{
    backup_update = WRITE_DELAY_FRAMES;
    cover_chip();
}

void update_backup()
{
    if (backup_update > 1 && ++frames_delayed < LONGEST_DELAY_FRAMES)
        --backup_update;
    else
        update_backup_force();
}

void update_backup_force()
{
    frames_delayed = 0;
    if (backup_update > 0 && !backup_path.empty())
        backup_update = save_backup() ? 0 : RETRY_DELAY_FRAMES;
}

const char *take_backup_warning()
{
    return std::exchange(backup_warning, nullptr);
}

} // namespace gba
