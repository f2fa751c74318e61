// Where tests find their files, and plain ways to make and read them that do not depend on the
// code under test.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// A path in the scratch folder of the test that runs, which is also HOME and the working directory.
// Each test has a folder of its own, removed when it ends, so that what one test leaves behind is
// never seen by the next in the same process. Outside a test, the process's own folder.
std::string scratch_path(std::string_view name = {});

// Gives the test that starts a fresh scratch folder, and takes it away again.
void enter_test_folder();
void leave_test_folder();

// Paths in the source tree, in the preset's build folder and in the public test data.
std::string source_path(std::string_view name);
std::string build_path(std::string_view name);
std::string conformance_path(std::string_view name);

bool exists(const std::string &path);

// Writes a file, making its folders, and returns its path.
std::string write_file(const std::string &path, std::string_view text);
std::string write_file(const std::string &path, std::span<const uint8_t> bytes);

// A missing file fails the test and reads as empty.
std::string read_text(const std::string &path);
std::vector<uint8_t> read_bytes(const std::string &path);

} // namespace test

// Skips the test where the named part of the public test data is absent.
#define REQUIRE_CONFORMANCE_DATA(name)                                                             \
    if (!test::exists(test::conformance_path(name)))                                               \
    GTEST_SKIP() << "no public test data at " << test::conformance_path(name)
