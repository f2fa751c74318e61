#include "support/test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace test {
namespace {

std::string below(std::string folder, std::string_view name)
{
    return name.empty() ? folder : folder.append("/").append(name);
}

std::string make_scratch_folder()
{
    std::string folder = std::filesystem::temp_directory_path() / "kestavane-test-XXXXXX";
    if (!mkdtemp(folder.data())) {
        perror("mkdtemp");
        abort();
    }
    return folder;
}

} // namespace

std::string scratch_path(std::string_view name)
{
    static const std::string folder = make_scratch_folder();
    return below(folder, name);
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
    std::filesystem::create_directories(std::filesystem::absolute(path).parent_path());
    std::ofstream file(path, std::ios::binary);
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
