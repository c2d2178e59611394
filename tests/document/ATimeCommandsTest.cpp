// The time table command: the dialog is answered by a step that works its
// fields and presses OK or Cancel.  Its lists are the dialogs library's
// (tests/dialogs/TimeListsTest.cpp).
#include "document/project/AEditTimeTableCommand.h"
#include "document/project/ASetCurrentTimeCommand.h"

#include "document/layers/ATimeManager.h"
#include "framework/ADialogBox.h"
#include "kit/widgets/lbox.h"
#include "tests/document/NewProjectFixture.h"
#include "tests/document/PlayedCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using projecttest::Played;

ATimePeriod Period(const char* name, double length, std::int32_t repeat, std::int32_t steps) {
    ATimePeriod period;
    period.name = name;
    period.length.SetValue(length);
    period.repeatCount = repeat;
    period.stepCount = steps;
    return period;
}

class TimeCommandsTest : public projecttest::NewProjectTest {
protected:
    ATimeManager& Time() { return *document->GetTimeManager(); }
    std::vector<double> Starts() {
        std::vector<double> starts;
        for (const ATimePeriod& period : Time().Periods()) starts.push_back(period.start.GetValue());
        return starts;
    }
};

TEST_F(TimeCommandsTest, OkStoresTheTableAndChainsThePeriodStarts) {
    Time().Periods() = {Period("Wet", 2.0, 3, 10), Period("Dry", 5.0, 1, 10), Period("Rest", 0.5, 4, 10)};
    int shownUnit = -1;
    Played<AEditTimeTableCommand> command(document.get(), [&](ADialogBox& dialog) {
        shownUnit = dialog.GetComboIndex("Units");
        EXPECT_EQ(dialog.GetComboLabel("Units"), "Months");
        dialog.SetFieldText("Start", "100");
        dialog.SelectComboIndex("Units", 3);
        return 1;
    });
    command.DoIt();
    EXPECT_EQ(shownUnit, 5);  // the unit of a new project
    EXPECT_EQ(Time().GetTimeUnit(), 3);
    EXPECT_DOUBLE_EQ(Time().GetStart().GetValue(), 100.0);
    // Each period starts repeat x length after the one before.
    EXPECT_EQ(Starts(), (std::vector<double>{100.0, 106.0, 111.0}));
}

}  // namespace
