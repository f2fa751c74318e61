#include "runtime/save_memory.h"

#include "frontend/program_traits.h"
#include "intl/msg_hash.h"
#include "netplay/netplay.h"
#include "runtime/command_event.h"
#include "runtime/core.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/file_replace.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

bool load_ram_file(const ram_type &file)
{
    const std::span<uint8_t> block = core_memory(file.type);
    std::vector<uint8_t> stored;
    if (block.empty())
        return false;
    if (zelto_read_save_file(file.path, stored) != saved_data::read) {
        if (errno != ENOENT)
            KESTA_ERR("The save file \"%s\" cannot be read: %s. It is not written over.\n",
                      file.path.c_str(), std::strerror(errno));
        return false;
    }

    if (stored.size() > block.size())
        KESTA_WARN("SRAM is larger than implementation expects, doing partial load "
                   "(truncating %zu %s %s %zu).\n",
                   stored.size(), msg_hash_to_str(MSG_BYTES), msg_hash_to_str(MSG_TO),
                   block.size());
    std::copy_n(stored.begin(), std::min(stored.size(), block.size()), block.begin());
    return true;
}

bool write_save_memory(const std::string &path, std::span<const uint8_t> block,
                       file_durability durability)
{
    std::vector<uint8_t> stored;
    // errno says why a file that is there cannot be read: it then keeps what it holds.
    if (zelto_read_save_file(path, stored) == saved_data::unreadable)
        return false;
    if (stored.size() < block.size())
        stored.resize(block.size());
    std::ranges::copy(block, stored.begin());
    return file_replace(path, stored, durability);
}

bool save_ram_file(const ram_type &file)
{
    const std::span<const uint8_t> block = core_memory(file.type);
    if (block.empty())
        return true;
    if (write_save_memory(file.path, block)) {
        KESTA_LOG("%s \"%s\".\n", msg_hash_to_str(MSG_SAVED_SUCCESSFULLY_TO), file.path.c_str());
        return true;
    }

    KESTA_ERR("%s \"%s\": %s.\n", msg_hash_to_str(MSG_FAILED_TO_SAVE_SRAM), file.path.c_str(),
              std::strerror(errno));
    KESTA_WARN("Attempting to recover ...\n");
    if (!dump_to_file_desperate(block, file.type))
        KESTA_WARN("Failed ... Cannot recover save file.\n");
    return false;
}

bool dump_to_file_desperate(std::span<const uint8_t> block, unsigned type)
{
    const char *home = std::getenv("HOME");
    if (!home)
        return false;

    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    char date[32] = "";
    std::strftime(date, sizeof date, "%Y-%m-%d-%H-%M-%S", &local);

    const std::string path = string_format("%s/Kestavane-recovery-%u%s", home, type, date);
    if (!file_replace(path, block))
        return false;
    KESTA_WARN("Succeeded in saving RAM data to \"%s\".\n", path.c_str());
    return true;
}

namespace {

// A core that keeps its own save file names it after the game it opens, in the save folder that
// it is told or beside the game: a file given with --save is not where the save goes.
void report_unused_save_path(const global_t &global)
{
    if (!global.has_set.save_path || !core_memory(ZELTO_MEMORY_SAVE_RAM).empty())
        return;
    if (program_traits.core_ignores_save_directory)
        kesta_notice("%s keeps a game's save beside the game, so --save %s is not used.\n",
                     program_traits.self.name, global.name.savefile.c_str());
    else if (!path_is_directory(global.dir.savefile))
        kesta_notice("%s keeps a game's save in a save folder or beside the game, so --save %s, "
                     "which is no folder, is not used.\n",
                     program_traits.self.name, global.name.savefile.c_str());
}

// Such a core also loads and writes its file whatever --sram-mode asks.
void report_unused_sram_mode(const global_t &global)
{
    if ((global.sram.load_disable || global.sram.save_disable) &&
        core_memory(ZELTO_MEMORY_SAVE_RAM).empty())
        kesta_notice("%s loads and writes a game's save itself, so --sram-mode is not used.\n",
                     program_traits.self.name);
}

} // namespace

void event_load_save_files()
{
    const global_t &global = *global_get_ptr();
    if (global.sram.load_disable)
        return;
    for (const ram_type &file : global.savefiles)
        load_ram_file(file);
}

void event_init_save_files()
{
    global_t &global = *global_get_ptr();
    // A netplay client plays with the host's save memory, which must not replace its own.
    const bool guest =
        netplay_driver_ctl(KESTA_NETPLAY_CTL_IS_DATA_INITED) && global.netplay.is_client;
    global.sram.use = global.sram.use && !global.sram.save_disable && !guest;

    report_unused_save_path(global);
    report_unused_sram_mode(global);
    if (global.sram.use)
        event_cmd_ctl(EVENT_CMD_AUTOSAVE_INIT);
    else
        KESTA_LOG("%s\n", msg_hash_to_str(MSG_SRAM_WILL_NOT_BE_SAVED));
}

bool event_save_files()
{
    const global_t &global = *global_get_ptr();
    if (!global.sram.use)
        return false;
    // A core that keeps its own save file shows no memory, and nothing is saved for it here.
    for (const ram_type &file : global.savefiles) {
        if (core_memory(file.type).empty())
            continue;
        KESTA_LOG("%s #%u %s \"%s\".\n", msg_hash_to_str(MSG_SAVING_RAM_TYPE), file.type,
                  msg_hash_to_str(MSG_TO), file.path.c_str());
        save_ram_file(file);
    }
    return true;
}
