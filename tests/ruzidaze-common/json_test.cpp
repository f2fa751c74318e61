#include "ruzidaze-common/formats/json/jsonsax.h"

#include <gtest/gtest.h>

namespace {

TEST(Json, EachFaultHasItsResult)
{
    const std::pair<std::string, jsonsax_result> cases[] = {
        {R"( {"a\\": ["\\", "\"", 007,],} trailing)", JSONSAX_OK},
        {"{a: 1}", JSONSAX_MISSING_KEY},
        {R"({"a\")", JSONSAX_UNTERMINATED_KEY},
        {R"({"a" 1})", JSONSAX_MISSING_VALUE},
        {R"({"a": 1)", JSONSAX_UNTERMINATED_OBJECT},
        {"[1 2]", JSONSAX_UNTERMINATED_ARRAY},
        {"\"a\\", JSONSAX_UNTERMINATED_STRING},
        {"", JSONSAX_INVALID_VALUE},
        {"-a", JSONSAX_INVALID_VALUE},
        {"1.", JSONSAX_INVALID_VALUE},
        {"1e+-1", JSONSAX_INVALID_VALUE},
        {std::string(256, '[') + std::string(256, ']'), JSONSAX_OK},
        {std::string(257, '[') + std::string(257, ']'), JSONSAX_INVALID_VALUE},
    };
    for (const auto &[text, result] : cases)
        EXPECT_EQ(jsonsax_parse(text, {}, nullptr), result) << text;
}

int note(void *events, std::string_view event)
{
    static_cast<std::string *>(events)->append(event);
    return event == "stop";
}

TEST(Json, NoHandlerRunsAfterOneHasAskedToStop)
{
    const jsonsax_handlers_t handlers = {
        .end_document = [](void *events) { return note(events, "$"); },
        .end_object = [](void *events) { return note(events, "}"); },
        .key = note,
        .index = [](void *events, unsigned index) { return note(events, std::to_string(index)); },
    };
    std::string events;
    EXPECT_EQ(jsonsax_parse(R"({"a": [{}, 5], "stop": 1, "b": 2})", handlers, &events),
              JSONSAX_INTERRUPTED);
    EXPECT_EQ(events, "a0}1stop");
}

} // namespace
