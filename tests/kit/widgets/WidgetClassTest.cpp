// A widget class registered from outside the kit's own rooms is built by the
// resource loader's factory, draws itself in an update and handles the
// pointer and keys that reach it; stand-ins give way to a class's own
// registration.
#include "../KitFixture.h"

#include "kit/core/keys.h"
#include "kit/draw/Look.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/testing/Capture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <string>
#include <vector>

namespace {

// A swatch: red, green once pressed; it counts the keys it is given and
// uses only Return.
class Swatch : public kit::Widget {
public:
    Swatch() : Widget("testswatch") {}
    void Draw() override {
        kit::look::InPort(this, [this](cairo_t* cr) {
            cairo_set_source_rgb(cr, pressed ? 0 : 1, pressed ? 1 : 0, 0);
            cairo_rectangle(cr, 0, 0, box.w, box.h);
            cairo_fill(cr);
        });
    }
    std::intptr_t HandleInput(int code) override {
        if (code == kit::kNfyPress) {
            pressed = true;
            WGT_Inval(this, nullptr);
            return 1;
        }
        if (code == kit::kNfyNavKey) {
            keys.push_back(EVENT_KbUserGetCode());
            return EVENT_KbUserGetCode() == kit::kKeyReturn ? 1 : 0;
        }
        return Widget::HandleInput(code);
    }
    bool pressed = false;
    std::vector<int> keys;
};

std::unique_ptr<kit::Widget> MakeSwatch(const std::string&) { return std::make_unique<Swatch>(); }
class Own : public kit::Widget {
public:
    explicit Own(std::string name) : Widget(std::move(name)) {}
};

std::unique_ptr<kit::Widget> MakePlain(const std::string& name) { return std::make_unique<kit::Widget>(name); }
std::unique_ptr<kit::Widget> MakeOwn(const std::string& name) { return std::make_unique<Own>(name); }

const bool gRegistered = kit::RegisterWidgetClass("testswatch", &MakeSwatch);

using WidgetClassTest = kittest::ShownDialogTest;

TEST_F(WidgetClassTest, RegisteredClassDrawsAndHandlesInputItself) {
    ASSERT_TRUE(gRegistered);
    std::unique_ptr<kit::Widget> made = kit::MakeWidget("testswatch");
    ASSERT_NE(dynamic_cast<Swatch*>(made.get()), nullptr);
    made->box = {220, 10, 20, 20};
    auto* swatch = static_cast<Swatch*>(dlg->Add(std::move(made)));
    WGT_Inval(dlg, nullptr);
    kit::testing::Drain();
    EXPECT_EQ(kit::testing::CaptureWindow(dlg).Pixel(225, 15), 0xFFFF0000u);

    kit::testing::Click(swatch);
    kit::testing::Drain();
    EXPECT_TRUE(swatch->pressed) << "the window forwards the press to the widget under the pointer";
    EXPECT_EQ(kit::testing::CaptureWindow(dlg).Pixel(225, 15), 0xFF00FF00u);

    // A key the widget leaves goes on to the window; the one it uses does not.
    kit::testing::Key(swatch, kit::kKeyTab);
    kit::testing::Key(swatch, kit::kKeyReturn);
    kit::testing::Drain();
    EXPECT_EQ(swatch->keys, (std::vector<int>{kit::kKeyTab, kit::kKeyReturn}));
}

TEST(WidgetClasses, StandInGivesWayToTheClassesOwnRegistration) {
    EXPECT_TRUE(kit::RegisterStandInClass("teststandin", &MakePlain));
    EXPECT_EQ(kit::MakeWidget("teststandin")->ClassName(), "teststandin");
    EXPECT_EQ(dynamic_cast<Own*>(kit::MakeWidget("teststandin").get()), nullptr);
    EXPECT_TRUE(kit::RegisterWidgetClass("teststandin", &MakeOwn));
    EXPECT_FALSE(kit::RegisterStandInClass("teststandin", &MakePlain)) << "a later stand-in gives way too";
    EXPECT_NE(dynamic_cast<Own*>(kit::MakeWidget("teststandin").get()), nullptr);
    // A class nobody registered is a plain, user-drawn widget of that name.
    std::unique_ptr<kit::Widget> plain = kit::MakeWidget("no such class");
    EXPECT_EQ(plain->ClassName(), "no such class");
    EXPECT_EQ(typeid(*plain), typeid(kit::Widget));
}

}  // namespace
