// A layer whose formula is megabytes long, pasted in the layers dialog with
// the program's memory held to a limit from the click on Paste on
// (tests/children/PasteUnderMemoryLimit.cpp): where the memory runs out,
// reading the clipboard, reading the layer text or copying the formula, the
// program shows its memory alert and the project keeps what it had; with
// memory enough the layer is pasted.  Never does the program end.
#include "tests/support/ChildProcesses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kMemoryAlert = "alert There is not enough memory to complete the operation.\n";

struct Case {
    const char* limit;    // megabytes the program may take from the click on
    const char* formula;  // megabytes of the formula
    std::string output;
};

TEST(PasteUnderMemoryLimit, ALongFormulaEndsInTheMemoryAlertWithTheProjectUnchanged) {
    const Case cases[] = {
        // The clipboard's text alone is more than the limit.
        {"1", "2", kMemoryAlert + "unchanged\n"},
        // Its copies while the layer text is read are.
        {"5", "2", kMemoryAlert + "unchanged\n"},
        {"9", "2", kMemoryAlert + "unchanged\n"},
        // The formula's copy in its expression is.
        {"18", "2", kMemoryAlert + "unchanged\n"},
        {"40", "16", kMemoryAlert + "unchanged\n"},
        // Memory enough.
        {"64", "2", "pasted\n"},
    };
    std::vector<std::vector<std::string>> runs;
    for (const Case& c : cases) runs.push_back({c.limit, c.formula});
    const std::vector<testsupport::ChildEnd> ends = testsupport::RunChildren(VELMO_PASTE_UNDER_MEMORY_LIMIT, runs, 3);
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(std::string(cases[k].formula) + " MB formula within " + cases[k].limit + " MB");
        EXPECT_EQ(ends[k].status, 0) << "signal " << ends[k].signal;
        EXPECT_EQ(ends[k].output, cases[k].output);
    }
}

}  // namespace
