// The main function of every test program: it keeps the tests away from the user's files and
// display, and from each other's, by giving each test a scratch folder as HOME and as working
// directory.
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <link.h>
#include <string_view>

// A GL driver keeps some memory for good, which the leak checker would count as lost once the
// driver is unloaded. So only our own plug-ins, whose unloading the tests check, are unloaded.
extern "C" int dlclose(void *library)
{
    static const auto real_dlclose = reinterpret_cast<int (*)(void *)>(dlsym(RTLD_NEXT, "dlclose"));
    link_map *map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return 0;
    const std::string_view name = map->l_name;
    return name.ends_with(".elf") ? real_dlclose(library) : 0;
}

namespace {

class TestFolders : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override { test::enter_test_folder(); }
    void OnTestEnd(const testing::TestInfo &) override { test::leave_test_folder(); }
};

} // namespace

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    testing::InitGoogleTest(&argc, argv);

    const std::string scratch = test::scratch_path();
    fs::current_path(scratch);
    setenv("HOME", scratch.c_str(), 1);
    for (const char *name : {"XDG_CONFIG_HOME", "DISPLAY", "WAYLAND_DISPLAY"})
        unsetenv(name);
    testing::UnitTest::GetInstance()->listeners().Append(new TestFolders);

    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return result;
}
