// The time table and current-time commands: the dialogs are answered by a
// step that works their fields and lists and presses OK or Cancel.
#include "document/project/AEditTimeTableCommand.h"
#include "document/project/ASetCurrentTimeCommand.h"

#include "document/layers/ATimeManager.h"
#include "document/project/ATimePeriodList.h"
#include "document/project/ATimeSelectList.h"
#include "framework/ADialogBox.h"
#include "kit/widgets/lbox.h"
#include "tests/document/NewProjectFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A command whose one dialog turn is played by a step.
template <class Command>
class Played : public Command {
public:
    Played(AMeshDocument* document, std::function<int(ADialogBox&)> step)
        : Command(0, document), step_(std::move(step)) {}
    int RunDialog(ADialogBox& dialog) override { return step_(dialog); }

private:
    std::function<int(ADialogBox&)> step_;
};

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

TEST_F(TimeCommandsTest, InsertAndDeleteWorkOnTheListUntilOk) {
    Time().Periods() = {Period("Wet", 2.0, 1, 10), Period("Dry", 3.0, 1, 10)};
    const struct {
        const char* button;
        int answer;
        std::vector<const char*> names;
    } cases[] = {
        {"Insert*TButton", 0, {"Wet", "Dry"}},
        {"Insert*TButton", 1, {"", "Wet", "Dry"}},
        {"Delete*TButton", 1, {"Wet", "Dry"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Played<AEditTimeTableCommand> command(document.get(), [&](ADialogBox& dialog) {
            auto* list = dynamic_cast<ATimePeriodList*>(dialog.FindChild(AEditTimeTableCommand::kList));
            EXPECT_NE(list, nullptr);
            if (list != nullptr) LBOX_GoColRow(list->GetKitWidget(), 1, 1);
            Click(&dialog, c.button);
            return c.answer;
        });
        command.DoIt();
        std::vector<std::string> kept;
        for (const ATimePeriod& period : Time().Periods()) kept.push_back(period.name);
        ASSERT_EQ(kept.size(), c.names.size());
        for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], c.names[i]);
    }
}

TEST_F(TimeCommandsTest, TheCurrentTimeIsAStepOfTheTable) {
    Time().Periods() = {Period("Wet", 3.0, 2, 3), Period("Dry", 1.0, 1, 2)};
    Time().SetStart(ATimeRecord(146097.0));  // 1 January 2000
    Time().RecomputeStarts();
    Time().SetCurrentSelection(2);
    const struct {
        int answer;
        std::int32_t selection;
    } cases[] = {{0, 2}, {1, 4}};
    for (const auto& c : cases) {
        int rows = 0;
        std::int32_t shown = -1;
        Played<ASetCurrentTimeCommand> command(document.get(), [&](ADialogBox& dialog) {
            auto* list = dynamic_cast<ATimeSelectList*>(dialog.FindChild(ASetCurrentTimeCommand::kList));
            EXPECT_NE(list, nullptr);
            if (list == nullptr) return 0;
            rows = LBOX_GetUsedRows(list->GetKitWidget());
            shown = list->GetChosenEntry();
            LBOX_GoColRow(list->GetKitWidget(), 1, 5);
            return c.answer;
        });
        command.DoIt();
        // A row for each step of each repetition: 2 x 3 + 1 x 2.
        EXPECT_EQ(rows, 8);
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(Time().GetCurrentSelection(), c.selection);
        Time().SetCurrentSelection(2);
    }
    const std::vector<std::string> texts = ATimeSelectList::StepTexts(Time());
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[3], "Wet 2/1  1/4/2000 ");
    EXPECT_EQ(texts[7], "Dry 1/2  1/7/2000 12:00:00");
}

}  // namespace
