#include "support/frontend_fixture.h"

#include "frontend/frontend.h"
#include "input/input_driver.h"
#include "runtime/core.h"
#include "runtime/runloop.h"
#include "support/test_files.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr char BASE_SETTINGS[] = "video_driver = null\n"
                                 "audio_driver = null\n"
                                 "input_driver = null\n"
                                 "input_joypad_driver = null\n"
                                 "lumo_show_start_screen = false\n";

zelto_input_t held_binds;

// The base settings that the test's own leave alone, then the test's own.
std::string with_base_settings(const std::string &settings)
{
    std::string text;
    for (std::string_view rest = BASE_SETTINGS; !rest.empty();) {
        const std::string_view line = rest.substr(0, rest.find('\n') + 1);
        rest.remove_prefix(line.size());
        const std::string key(line.substr(0, line.find(' ')));
        if (("\n" + settings).find("\n" + key + " ") == std::string::npos)
            text += line;
    }
    return text + settings + "\n";
}

int16_t scripted_state(void *, const input_bind_tables *, unsigned port, unsigned device, unsigned,
                       unsigned id)
{
    return port == 0 && device == ZELTO_DEVICE_JOYPAD && input_has(held_binds, id);
}

// Takes over from the null driver, which every start of the drivers brings back.
void script_input()
{
    static input_driver_t scripted = input_null;
    scripted.input_state = scripted_state;
    scripted.key_pressed = [](void *, unsigned id) { return input_has(held_binds, id); };
    if (input_get_ptr() == &input_null)
        *input_get_double_ptr() = &scripted;
}

} // namespace

void FrontendTest::SetUp()
{
    test::write_file(test::scratch_path(GAME), "a game");
    frontend_run_system_command = [](const char *command) {
        ADD_FAILURE() << "would have run: " << command;
        return 0;
    };
}

void FrontendTest::TearDown()
{
    stop();
    test_core::behaviour = {};
    test_core::calls.clear();
    held_binds = 0;
}

bool FrontendTest::start(std::vector<std::string> arguments, const std::string &settings)
{
    stop();
    test::write_file(test::scratch_path(CONFIG), with_base_settings(settings));
    arguments.insert(arguments.begin(), {"test-frontend", "-c", test::scratch_path(CONFIG)});
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    running_ = main_start(static_cast<int>(arguments.size()), argv.data(), nullptr);
    // A start flushes the input, which would hide the test's first binds.
    input_driver_ctl(KESTA_INPUT_CTL_UNSET_FLUSHING_INPUT);
    return running_;
}

void FrontendTest::stop()
{
    if (std::exchange(running_, false))
        main_exit(nullptr);
}

int FrontendTest::run(unsigned passes, zelto_input_t held)
{
    held_binds = held;
    int answer = 0;
    for (unsigned pass = 0; pass < passes && answer != -1; ++pass) {
        script_input();
        sleep_ms = 0;
        answer = runloop_iterate(&sleep_ms);
        runloop_ctl(RUNLOOP_CTL_DATA_ITERATE);
    }
    return answer;
}

void FrontendTest::press(unsigned bind)
{
    run(1, input_bit(bind));
    run();
}

bool FrontendTest::load(const std::string &content)
{
    runloop_set_content_path(content);
    return kesta_ctl(KESTA_CTL_LOAD_CONTENT);
}

test_core::machine FrontendTest::machine()
{
    test_core::machine copy;
    std::memcpy(&copy, zelto_get_memory_data(ZELTO_MEMORY_SYSTEM_RAM), sizeof copy);
    return copy;
}

std::string FrontendTest::message()
{
    const char *text = nullptr;
    runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_PULL, &text);
    return text ? text : "";
}
