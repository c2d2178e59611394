// The "@1" to "@4" placeholders of error messages and window texts.
#include "framework/base/ArgumentText.h"

#include <gtest/gtest.h>

namespace {

TEST(ArgumentText, ReplacesEachPlaceholderOnceInOnePass) {
    const std::string args[4] = {"one", "@2", "", "x@1y"};
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"@1 and @1", "one and one"},
        {"@2|@3|@4", "@2||x@1y"},  // what an argument brings in is not searched again
        {"@0 @5 @ @@1 end@", "@0 @5 @ @one end@"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ReplaceArguments(c.text, args), c.expected) << c.text;
}

}  // namespace
