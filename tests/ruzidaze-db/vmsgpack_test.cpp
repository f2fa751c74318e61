#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-db/vmsgpack.h"
#include "support/database_values.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<VFILE> file_of(std::string_view bytes)
{
    return zelto_fopen(test::write_file(test::scratch_path("value"), bytes), VFILE_MODE_READ);
}

TEST(MessagePack, TheWritersOwnChoices)
{
    const std::pair<vmsgpack_dom_value, const char *> cases[] = {
        {vmsgpack_dom_int(127), "7f"},     {vmsgpack_dom_int(128), "d10080"},
        {vmsgpack_dom_int(-31), "e1"},     {vmsgpack_dom_int(-32), "d0e0"},
        {vmsgpack_dom_uint(5), "cc05"},    {vmsgpack_dom_uint(65536), "ce00010000"},
        {vmsgpack_dom_binary(""), "c400"}, {vmsgpack_dom_string("a"), "a161"},
    };
    for (const auto &[value, expected] : cases) {
        const int result = vmsgpack_dom_write(*zelto_fopen("value", VFILE_MODE_WRITE), value);
        const std::vector<uint8_t> written = test::read_bytes("value");
        EXPECT_EQ(string_from_hex_bytes(written), expected);
        EXPECT_EQ(result, value.type == RDT_BINARY ? 0 : int(written.size()));
    }
    const auto full = zelto_fopen("/dev/full", VFILE_MODE_WRITE | VFILE_HINT_UNBUFFERED);
    EXPECT_EQ(vmsgpack_write_string(*full, "text"), -ENOSPC);
}

TEST(MessagePack, LimitsAndFaults)
{
    const std::pair<std::string, int> cases[] = {
        {std::string("\xDE\x00\x40", 3) + std::string(128, '\1'), 0},
        {std::string("\xDE\x00\x41", 3) + std::string(130, '\1'), -ENOMEM},
        {std::string(128, '\x91') + '\1', 0},
        {std::string(100000, '\x91') + '\1', -EINVAL},
        {"\xDF\x80\x01\x01\x01", -EINVAL},
        {"\xDB\xFF\xFF\xFF\xFF", -EINVAL},
        {"\xA3xy", -EINVAL},
        {"\x92\x01", -EINVAL},
        {"\xC1", -EINVAL},
        {"", -EINVAL},
    };
    for (const auto &[bytes, result] : cases) {
        vmsgpack_dom_value value;
        EXPECT_EQ(vmsgpack_dom_read(*file_of(bytes), value), result) << bytes.size();
        EXPECT_EQ(value.type == RDT_NULL, result < 0);
    }
}

TEST(MessagePack, FieldsAreCopiedOnlyAsTheKindThatWasAskedFor)
{
    const std::string map = "\x82\xA1n\x07\xA1s\xA2hi";
    uint64_t number = 0;
    std::string text;
    EXPECT_EQ(vmsgpack_dom_read_into(*file_of(map), {{"s", &text}, {"n", &number}}), 0);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(vmsgpack_dom_read_into(*file_of(map), {{"s", &number}}), -EINVAL);
    EXPECT_EQ(vmsgpack_dom_read_into(*file_of(map), {{"missing", &number}}), -EINVAL);
    EXPECT_EQ(vmsgpack_dom_read_into(*file_of("\x07"), {{"n", &number}}), -EINVAL);
}

} // namespace
