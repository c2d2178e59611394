/*
 * Exercises the error layer from both sides: plain calls that read, clear and re-raise one pending
 * record, and frames that run a body, hand a raised record to a clean-up and then end the error or
 * pass it on. A raise travels as a kit::Failure exception, while the record is kept apart from it
 * and stays pending after a frame has recovered, until ERR_Clear. Because that record outlives the
 * code that raised it, the fixture clears it before and after a test.
 */
#include "kit/core/err.h"

#include <gtest/gtest.h>

#include <new>

namespace {

class ErrTest : public testing::Test {
protected:
    void SetUp() override { ERR_Clear(); }
    void TearDown() override { ERR_Clear(); }
};

// Raises inside an inner frame that either recovers or passes the error on.
int InnerFrame(bool recover, bool& cleanedUp) {
    // CatchFrame answers false once the body has raised, even if the clean-up recovers, so a
    // recovered error gives -1. With Propagate the exception leaves this function and nothing is
    // returned.
    const bool ran = kit::CatchFrame([] { kit::Raise(3, -996, 7, "", "Bad file format."); },
                                     [&](const kit::ErrorRecord& record) {
                                         EXPECT_EQ(record, kit::PendingError());
                                         cleanedUp = true;
                                         return recover ? kit::FrameEnd::Recover : kit::FrameEnd::Propagate;
                                     });
    return ran ? 0 : -1;
}

TEST_F(ErrTest, InnerFrameRecoversAndPendingErrorStays) {
    bool cleaned = false;
    bool outerCaught = false;
    try {
        EXPECT_EQ(InnerFrame(true, cleaned), -1);
    } catch (const kit::Failure&) {
        outerCaught = true;
    }
    EXPECT_TRUE(cleaned);
    EXPECT_FALSE(outerCaught);
    // Recovering ends the unwinding, not the error: the record still counts as pending until
    // ERR_Clear puts it back to its default value.
    EXPECT_TRUE(ERR_InError());
    const kit::ErrorRecord& pending = kit::PendingError();
    EXPECT_EQ(pending.severity, 3);
    EXPECT_EQ(pending.code, -996);
    EXPECT_EQ(pending.messageId, 7);
    // The texts of a raise follow its message id, so the empty one is args[0] and this one lands
    // in args[1].
    EXPECT_EQ(pending.args[1], "Bad file format.");

    ERR_Clear();
    EXPECT_FALSE(ERR_InError());
    EXPECT_EQ(kit::PendingError(), kit::ErrorRecord{});
}

TEST_F(ErrTest, InnerFramePropagatesToOuterFrameWithRecord) {
    bool cleaned = false;
    kit::ErrorRecord seen;
    try {
        InnerFrame(false, cleaned);
        // Runs only if InnerFrame returns normally; FAIL then leaves the test at once.
        FAIL() << "the error did not reach the outer frame";
    } catch (const kit::Failure& failure) {
        // A handwritten catch puts its work between ERR_Catched and ERR_Recover. The record is
        // copied here because the exception object does not outlive the block.
        ERR_Catched();
        seen = failure.Record();
        ERR_Recover();
    }
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(seen.code, -996);
    EXPECT_EQ(seen.args[1], "Bad file format.");
}

// An allocation that found no memory is the memory error in every frame:
// the clean-up sees that record; a frame that passes it on passes on the
// allocation's failure itself, which frames that end only raised errors
// leave alone, and the frame that ends it leaves the record pending.
TEST_F(ErrTest, FramesTakeMemoryThatRanOutAsTheMemoryError) {
    kit::ErrorRecord inner, outer;
    bool failureCatchMet = false;
    // The outer clean-up returns nothing, which counts as recovering: no exception leaves this
    // call and ran becomes false.
    const bool ran = kit::CatchFrame(
        [&] {
            // What passes through here is std::bad_alloc, not kit::Failure, so this handler must
            // stay unused and the outer frame must do the catching.
            try {
                kit::CatchFrame([] { throw std::bad_alloc(); },
                                [&](const kit::ErrorRecord& record) {
                                    inner = record;
                                    return kit::FrameEnd::Propagate;
                                });
            } catch (const kit::Failure&) {
                failureCatchMet = true;
            }
        },
        [&](const kit::ErrorRecord& record) { outer = record; });
    EXPECT_FALSE(ran);
    EXPECT_FALSE(failureCatchMet);
    for (const kit::ErrorRecord& seen : {inner, outer, kit::PendingError()}) {
        EXPECT_TRUE(kit::IsOutOfMemory(seen));
        EXPECT_EQ(seen.severity, kit::kOutOfMemorySeverity);
        EXPECT_EQ(seen.code, kit::kOutOfMemoryCode);
        EXPECT_EQ(seen.messageId, kit::kOutOfMemoryMessage);
    }
    EXPECT_TRUE(ERR_InError());
    // The counter-example: a record with ordinary values must not be taken for the memory error.
    kit::ErrorRecord other;
    other.severity = 3;
    other.code = -996;
    other.messageId = 7;
    EXPECT_FALSE(kit::IsOutOfMemory(other));
}

TEST_F(ErrTest, FrameThatRunsThroughAnswersTrueAndCleansNothingUp) {
    bool cleaned = false;
    EXPECT_TRUE(kit::CatchFrame([] {}, [&] { cleaned = true; }));
    EXPECT_FALSE(cleaned);
    EXPECT_FALSE(kit::CatchFrame([] { kit::Raise(2, -1, 0); })) << "a frame without clean-up recovers";
    EXPECT_TRUE(ERR_InError());
}

// Work that cannot report leaves the pending error as it was: none, or the
// one being handled, record and mark.
TEST_F(ErrTest, QuietFrameLeavesThePendingErrorAsItWas) {
    // Nothing was pending before, so the raise inside must leave a default record behind and not
    // its own.
    kit::QuietFrame([] { kit::Raise(3, -999, 5, "disk full"); });
    EXPECT_FALSE(ERR_InError());
    EXPECT_EQ(kit::PendingError(), kit::ErrorRecord{});

    kit::ErrorRecord handled;
    try {
        kit::Raise(4, -996, 7, "first");
    } catch (const kit::Failure& failure) {
        ERR_Catched();
        handled = failure.Record();
        // Runs while "first" is still being handled. The raise of "second" must not replace the
        // record that stays pending after ERR_Recover.
        kit::QuietFrame([] { kit::Raise(3, -999, 5, "second"); });
        ERR_Recover();
    }
    EXPECT_TRUE(ERR_InError());
    EXPECT_EQ(kit::PendingError(), handled);
}

TEST_F(ErrTest, FailSilentThrowsThePendingRecordTheCallerFilled) {
    // PendingError gives a writable reference, so the caller fills the record in place and
    // ERR_FailSilent needs no arguments.
    kit::ErrorRecord& pending = kit::PendingError();
    pending.severity = 0;
    pending.code = -998;
    pending.args[3] = "four";
    try {
        ERR_FailSilent();
    } catch (const kit::Failure& failure) {
        EXPECT_EQ(failure.Record().code, -998);
        EXPECT_EQ(failure.Record().severity, 0);
        EXPECT_EQ(failure.Record().args[3], "four");
    }
}

TEST_F(ErrTest, PropagateOutsideACatchRaisesThePendingError) {
    // No exception is being handled here, so a bare rethrow would end the program; the pending
    // record has to supply the failure.
    kit::PendingError().code = 42;
    EXPECT_THROW(ERR_Propagate(), kit::Failure);
}

TEST_F(ErrTest, OutermostFrameReportsAnEscapingErrorAndFails) {
    testing::internal::CaptureStderr();
    // The body has no return statement, so its int result type must be spelled out. The escaped
    // error becomes status 1 and a report on stderr.
    int status = kit::RunOutermost([]() -> int { kit::Raise(3, -999, 5, "x.lwb"); });
    std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_NE(report.find("code -999"), std::string::npos);
    EXPECT_NE(report.find("x.lwb"), std::string::npos);
    EXPECT_EQ(kit::RunOutermost([] { return 0; }), 0);
}

}  // namespace
