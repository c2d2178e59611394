#include "document/functions/QuietErrors.h"

#include <gtest/gtest.h>

#include <string>

#include "expression/ExpressionValues.h"
#include "kit/core/err.h"

namespace {

// Puts the error state as the case wants it before the frame: a record
// pending, and the in-error mark set or not.
void SetState(const kit::ErrorRecord& record, bool inError) {
    ERR_Clear();
    if (inError) {
        try {
            ERR_FailSilent();
        } catch (const kit::Failure&) {
            ERR_Catched();
            ERR_Recover();
        }
    }
    kit::PendingError() = record;
}

// A function body run quietly: it gives "$NaN" for an error raised inside
// or one only noted, starts with nothing pending, and leaves the error
// state as it was before, record and mark.
TEST(QuietErrorsTest, AFunctionsErrorEndsInItsResultAndTheStateBeforeComesBack) {
    kit::ErrorRecord earlier;
    earlier.severity = 2;
    earlier.code = 7;
    earlier.messageId = 31;
    earlier.args[0] = "Before";
    earlier.args[3] = "a longer argument than fits in a short string";
    enum class Does { kNothing, kRaises, kNotes, kNotesAnArgumentOnly, kRaisesNothing };
    const struct {
        Does does;
        bool failed;
    } bodies[] = {
        {Does::kNothing, false},
        {Does::kRaises, true},
        {Does::kNotes, true},
        {Does::kNotesAnArgumentOnly, true},
        {Does::kRaisesNothing, true},
    };
    const struct {
        kit::ErrorRecord record;
        bool inError;
    } before[] = {{kit::ErrorRecord{}, false}, {earlier, false}, {earlier, true}, {kit::ErrorRecord{}, true}};
    for (const auto& state : before) {
        for (const auto& body : bodies) {
            const std::string where = "body " + std::to_string(static_cast<int>(body.does)) + " after " +
                                      kit::DescribeError(state.record) + (state.inError ? " in error" : "");
            SetState(state.record, state.inError);
            bool startedEmpty = false;
            GeneralValue result;
            result.SetInteger(5);
            RunQuietly(
                result,
                [&] {
                    startedEmpty = kit::PendingError() == kit::ErrorRecord();
                    switch (body.does) {
                    case Does::kNothing: break;
                    case Does::kRaises: kit::Raise(3, 5002, 5004, "inside");
                    case Does::kNotes: kit::SetPending(3, 5002, 5005); break;
                    case Does::kNotesAnArgumentOnly: kit::PendingError().args[2] = "x"; break;
                    case Does::kRaisesNothing: kit::Raise(0, 0, 0);
                    }
                },
                [](GeneralValue& value) { expr::SetNaN(value); });
            EXPECT_TRUE(startedEmpty) << where;
            EXPECT_EQ(result.IsSpecial(), body.failed) << where;
            EXPECT_TRUE(kit::PendingError() == state.record) << where << ": " << kit::DescribeError(kit::PendingError());
            EXPECT_EQ(ERR_InError(), state.inError) << where;
        }
    }
    ERR_Clear();
}

}  // namespace
