// The question alerts and the alerts with texts from string resources.
#include "framework/Alerts.h"

#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <gtest/gtest.h>

namespace {

class AlertsTest : public testing::Test {
protected:
    void SetUp() override {
        kit::testing::Reset();
        kit::res::OpenLibraryText("AlertsTest",
                                  "module Mesh\n"
                                  "string sAMGZeroDensity \"Zero density in %s: remove it?\"\n",
                                  "alerts.dat");
    }
    void TearDown() override {
        kit::res::CloseLibrary("AlertsTest");
        kit::testing::Reset();
    }
};

TEST_F(AlertsTest, WarningIsConfirmedOnlyByItsConfirmingButton) {
    struct Case {
        int answer;
        bool confirmed;
    };
    for (const Case c : {Case{4, true}, Case{3, false}}) {
        kit::testing::Reset();
        kit::testing::AnswerAlert(c.answer);
        EXPECT_EQ(WarningAlert("Delete the layer?"), c.confirmed) << c.answer;
        ASSERT_EQ(kit::testing::Alerts().size(), 1u);
        EXPECT_EQ(kit::testing::Alerts()[0].text, "Delete the layer?");
        EXPECT_EQ(kit::testing::Alerts()[0].kind, 1);
    }
    // Nobody answering is the cancel button: not confirmed.
    kit::testing::Reset();
    EXPECT_FALSE(WarningAlert("Delete the layer?"));
}

TEST_F(AlertsTest, ConfirmAnswersTheButtonAsItComes) {
    for (int answer : {2, 1, 3}) {
        kit::testing::Reset();
        kit::testing::AnswerAlert(answer);
        EXPECT_EQ(ConfirmAlert("Save changes?"), answer);
        ASSERT_EQ(kit::testing::Alerts().size(), 1u);
        EXPECT_EQ(kit::testing::Alerts()[0].kind, 2);
    }
}

TEST_F(AlertsTest, ResourceAlertsShowTheStringLiterally) {
    kit::testing::AnswerAlert(4);
    EXPECT_TRUE(WarningAlertResource("Mesh", "sAMGZeroDensity"));
    EXPECT_EQ(InfoAlertResource("Mesh", "sAMGZeroDensity"), 1);
    // A missing resource shows an empty text.
    EXPECT_EQ(InfoAlertResource("Mesh", "sNoSuchString"), 1);
    const auto& alerts = kit::testing::Alerts();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].text, "Zero density in %s: remove it?");
    EXPECT_EQ(alerts[0].kind, 1);
    EXPECT_EQ(alerts[1].text, "Zero density in %s: remove it?");
    EXPECT_EQ(alerts[1].kind, 0);
    EXPECT_EQ(alerts[2].text, "");
}

}  // namespace
