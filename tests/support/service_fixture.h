// A frontend that has its records and its message queue, but has started neither core nor drivers.
// Each test starts from what a fresh process would have: nothing of an earlier test's record, paths
// or platform defaults.
#pragma once

#include "frontend/frontend_driver.h"

#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/file/config_file.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace test {

struct service_fixture : testing::Test {
    service_fixture()
    {
        runloop_ctl(RUNLOOP_CTL_CLEAR_STATE);
        kesta_ctl(KESTA_CTL_UNSET_FORCE_FULLSCREEN);
        g_defaults = {};
        config_realloc();
        runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_INIT);
    }

    static settings_t &settings() { return *config_get_ptr(); }
    static global_t &global() { return *global_get_ptr(); }

    // What the next frame would show.
    static std::string shown_message()
    {
        const char *text = nullptr;
        runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_PULL, &text);
        return text ? text : "";
    }

    static void start_log()
    {
        *zelto_main_verbosity() = true;
        zelto_main_log_file_init(scratch_path("log").c_str());
    }

    static std::string log_text() { return read_text(scratch_path("log")); }
    static bool logged(std::string_view text) { return log_text().find(text) != text.npos; }
};

using stored_keys = std::map<std::string, std::string>;

// The value that holds for each key of a settings file, as the program reads it.
inline stored_keys read_keys(const std::string &path)
{
    stored_keys keys;
    const auto conf = config_file_new(path);
    EXPECT_TRUE(conf) << path;
    if (conf)
        for (const config_entry &entry : conf->entries)
            if (!entry.key.empty())
                keys[entry.key] = entry.value;
    return keys;
}

} // namespace test
