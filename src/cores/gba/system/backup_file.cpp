#include "cores/gba/system/backup_file.h"

#include "cores/gba/system/backup.h"
#include "cores/gba/system/port.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/vfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace gba {
namespace {

constexpr uint32_t WRITE_DELAY_FRAMES = 10;
constexpr uint32_t RETRY_DELAY_FRAMES = 300;

std::string backup_path; // empty when the file must not be written
uint32_t backup_update;  // frames until the file is written; 0 when nothing is pending

// The most that the file, or any chip that was written to, has held. Resets and states forget the
// chip's size, so it cannot be trusted to cover the player's data.
uint32_t backup_length;

const char *backup_warning;

bool save_backup()
{
    backup_length = std::max(backup_length, backup_chip_size());
    if (file_replace(backup_path, std::span(gamepak_backup, backup_length)))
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
    backup_length = 0;
    backup_warning = nullptr;
    backup_path = Ombrel_GetBackupFilename(content_path);
    if (backup_path.empty()) {
        Ombrel_Trace("W: Failed to get the name of the saved data file for '%s'",
                     std::string(content_path).c_str());
        return false;
    }

    const unique_stream file(std::fopen(backup_path.c_str(), "rb"));
    if (!file && errno == ENOENT)
        return false;
    if (file)
        backup_length = std::fread(gamepak_backup, 1, BACKUP_MAX_SIZE, file.get());
    if (file && !std::ferror(file.get()))
        return true;

    Ombrel_Trace("E: Failed to read %s: %s. It will not be overwritten.", backup_path.c_str(),
                 std::strerror(errno));
    backup_warning = "The save file cannot be read; nothing will be saved.";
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
    backup_length = std::max(backup_length, backup_chip_size());
}

void update_backup()
{
    if (backup_update > 1)
        --backup_update;
    else
        update_backup_force();
}

void update_backup_force()
{
    if (backup_update > 0 && !backup_path.empty())
        backup_update = save_backup() ? 0 : RETRY_DELAY_FRAMES;
}

const char *take_backup_warning()
{
    return std::exchange(backup_warning, nullptr);
}

} // namespace gba
