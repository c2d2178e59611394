// The question alerts and the alerts with texts from string resources.
#include "framework/Alerts.h"

#include "framework/AWindow.h"
#include "kit/events/event.h"
#include "kit/objects/win.h"

#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Each test runs against a small resource library held in memory: one string and one alert with
// two buttons, both in the module "Mesh".
class AlertsTest : public testing::Test {
protected:
    void SetUp() override {
        // Forgets alerts and answers left by earlier tests, so that the counts below start at
        // zero.
        kit::testing::Reset();
        kit::res::OpenLibraryText("AlertsTest",
                                  "module Mesh\n"
                                  "string sAMGZeroDensity \"Zero density in %s: remove it?\"\n"
                                  "alert aKeep box 0 0 200 80 label \"Keep\" {\n"
                                  "  textarea Text*TArea box 8 8 184 30 label \"Keep it?\"\n"
                                  "  button No*TButton box 8 48 80 22 label \"No\"\n"
                                  "  button Yes*TButton box 112 48 80 22 label \"Yes\"\n"
                                  "}\n",
                                  "alerts.dat");
    }
    void TearDown() override {
        kit::res::CloseLibrary("AlertsTest");
        kit::testing::Reset();
    }
};

// WarningAlert reduces the button's number to yes or no: 4 confirms, 3 does not.
TEST_F(AlertsTest, WarningIsConfirmedOnlyByItsConfirmingButton) {
    struct Case {
        int answer;
        bool confirmed;
    };
    for (const Case c : {Case{4, true}, Case{3, false}}) {
        // The list of alerts shown grows until it is reset, and the check below expects a single
        // entry for each round.
        kit::testing::Reset();
        kit::testing::AnswerAlert(c.answer);
        EXPECT_EQ(WarningAlert("Delete the layer?"), c.confirmed) << c.answer;
        ASSERT_EQ(kit::testing::Alerts().size(), 1u);
        EXPECT_EQ(kit::testing::Alerts()[0].text, "Delete the layer?");
        // The kinds recorded in these tests are 0 for an information alert, 1 for a warning and 2
        // for a confirmation.
        EXPECT_EQ(kit::testing::Alerts()[0].kind, 1);
    }
    // Nobody answering is the cancel button: not confirmed.
    kit::testing::Reset();
    EXPECT_FALSE(WarningAlert("Delete the layer?"));
}

// Unlike WarningAlert, the number of the button is handed back unchanged, so the caller can tell
// three answers apart.
TEST_F(AlertsTest, ConfirmAnswersTheButtonAsItComes) {
    for (int answer : {2, 1, 3}) {
        kit::testing::Reset();
        kit::testing::AnswerAlert(answer);
        EXPECT_EQ(ConfirmAlert("Save changes?"), answer);
        ASSERT_EQ(kit::testing::Alerts().size(), 1u);
        EXPECT_EQ(kit::testing::Alerts()[0].kind, 2);
    }
}

// The "%s" must come through untouched: the string is shown as text, not used as a format with
// arguments.
TEST_F(AlertsTest, ResourceAlertsShowTheStringLiterally) {
    kit::testing::AnswerAlert(4);
    EXPECT_TRUE(WarningAlertResource("Mesh", "sAMGZeroDensity"));
    EXPECT_EQ(InfoAlertResource("Mesh", "sAMGZeroDensity"), 1);
    // A missing resource shows an empty text.
    EXPECT_EQ(InfoAlertResource("Mesh", "sNoSuchString"), 1);
    const auto& alerts = kit::testing::Alerts();
    // The alert for the missing string is counted too; it is shown with an empty text, not
    // skipped.
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].text, "Zero density in %s: remove it?");
    EXPECT_EQ(alerts[0].kind, 1);
    EXPECT_EQ(alerts[1].text, "Zero density in %s: remove it?");
    EXPECT_EQ(alerts[1].kind, 0);
    EXPECT_EQ(alerts[2].text, "");
}

// Stands in for the user while an alert window runs: it presses a button
// of the open alert the way the button's wrapper reports a click.
class PressAlertButton : public kit::InputSupplier {
public:
    PressAlertButton(std::string alert, std::string button)
        : alert_(std::move(alert)), button_(std::move(button)) {}
    // Looks the alert up again at each request, because it may not be open yet. The answer false
    // says that nothing was supplied, either since the button cannot be found or since it has been
    // pressed already.
    bool Supply(kit::Need) override {
        auto* window = dynamic_cast<AWindow*>(WrapperOf(WIN_FindOpen(alert_)));
        AOIWidget* child = window != nullptr ? window->FindChild(button_) : nullptr;
        if (child == nullptr || pressed) return false;
        // Set before the notification, so that a request for input made while the click is handled
        // does not press a second time.
        pressed = true;
        child->ChildNotify(button_, child, 150, AOIWidget::kChildClick);
        return true;
    }
    bool pressed = false;

private:
    std::string alert_;
    std::string button_;
};

TEST_F(AlertsTest, AlertWindowAnswersTheNameOfTheButtonPressedAndCloses) {
    for (const char* button : {"Yes*TButton", "No*TButton"}) {
        kit::testing::Reset();
        PressAlertButton user("aKeep", button);
        kit::SetInputSupplier(&user);
        EXPECT_EQ(RunAlertWindow("Mesh", "aKeep"), button);
        // The supplier is a local of this round, so it has to be taken out before it goes out of
        // scope.
        kit::SetInputSupplier(nullptr);
        EXPECT_TRUE(user.pressed);
        EXPECT_EQ(WIN_FindOpen("aKeep"), nullptr) << "the alert is closed";
    }
    // An alert the resource file lacks answers nothing.
    EXPECT_EQ(RunAlertWindow("Mesh", "aNoSuchAlert"), "");
}

}  // namespace
