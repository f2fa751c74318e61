/*
 * Keeps one temporary folder per process, and inside it one for the test that runs. Entering a
 * test makes its folder and points HOME and the working directory there; leaving goes back to the
 * process's folder before the test's is deleted. scratch_path() follows `test_folder`, so the same
 * name leads to another file in each test.
 */
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {
namespace {

std::string below(std::string folder, std::string_view name)
{
    // An empty name gives the folder itself, without a slash at the end.
    return name.empty() ? folder : folder.append("/").append(name);
}

std::string make_folder(const std::filesystem::path &parent, std::string_view prefix)
{
    std::string folder = parent / std::string(prefix).append("XXXXXX");
    // mkdtemp writes the final name over the six X's, so it needs the string's own buffer and the
    // X's at its end.
    if (!mkdtemp(folder.data())) {
        perror("mkdtemp");
        abort();
    }
    return folder;
}

const std::string &process_folder()
{
    // Made at the first call and kept for the life of the process.
    static const std::string folder =
        make_folder(std::filesystem::temp_directory_path(), "kestavane-test-");
    return folder;
}

std::string test_folder; // empty between tests

// HOME and the working directory follow the folder, since the code under test finds its files
// through them.
void move_to(const std::string &folder)
{
    std::filesystem::current_path(folder);
    setenv("HOME", folder.c_str(), 1);
}

} // namespace

std::string scratch_path(std::string_view name)
{
    return below(test_folder.empty() ? process_folder() : test_folder, name);
}

void enter_test_folder()
{
    test_folder = make_folder(process_folder(), "test-");
    move_to(test_folder);
}

void leave_test_folder()
{
    // Must precede the removal, or HOME and the working directory would name a folder that is
    // gone.
    move_to(process_folder());
    std::error_code ignored;
    std::filesystem::remove_all(test_folder, ignored);
    test_folder.clear();
}

std::string source_path(std::string_view name)
{
    return below(SOURCE_DIR, name);
}

std::string build_path(std::string_view name)
{
    return below(BUILD_DIR, name);
}

std::string conformance_path(std::string_view name)
{
    return below(CONFORMANCE_DIR, name);
}

bool exists(const std::string &path)
{
    return std::filesystem::exists(path);
}

std::string write_file(const std::string &path, std::string_view text)
{
    // A bare name such as "a.txt" has an empty parent until it is made absolute.
    std::filesystem::create_directories(std::filesystem::absolute(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    // Flushing here brings a failed write into the check; left to the destructor, it would go
    // unnoticed.
    EXPECT_TRUE(file << text << std::flush) << "cannot write " << path;
    return path;
}

std::string write_file(const std::string &path, std::span<const uint8_t> bytes)
{
    return write_file(path, {reinterpret_cast<const char *>(bytes.data()), bytes.size()});
}

std::string read_text(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file) << "cannot read " << path;
    std::ostringstream text;
    text << file.rdbuf();
    return std::move(text).str();
}

std::vector<uint8_t> read_bytes(const std::string &path)
{
    const std::string text = read_text(path);
    return {text.begin(), text.end()};
}

} // namespace test
