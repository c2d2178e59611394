/*
 * Drives widget wrappers against a real kit window and against a bare widget. The registrars at
 * namespace scope enter wrapper classes by name, so a window built in a fixture's SetUp finds them
 * when it wraps its children. WidgetTest then compares the wrapper tree with the kit's child tree
 * and checks names, labels, geometry, coordinates and reports to the superview. NotifyTest puts a
 * recording procedure on a widget before wrapping it, which shows which notification codes still
 * reach the widget's earlier procedure and who owns the binding when wrappers come and go. The
 * class registry and the recorded codes are shared between tests, so a test that changes them has
 * to restore or clear them.
 */
#include "framework/AOIWidget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ViewsTestSupport.h"
#include "framework/AOIPanel.h"
#include "framework/AWindow.h"
#include "kit/events/event.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"

namespace {

using views_test::kModule;

// The wrapper the tests register for "TField*Extra".
class ExtraFieldWrapper : public AOIWidget {};

// A wrapper that shows what the base class does with notifications.
class ProbeWrapper : public AOIWidget {
public:
    void NotifyHook() override { ++hooks; }
    // The answer can be set per case: with 0, code 114 must not reach the procedure the widget had
    // before it was wrapped.
    int WantsDefaultHandling() override { return wantsDefault; }
    // Lets a test put a non-zero origin in place, so that a later reset to 0, 0 can be seen.
    void SetOrigin(ALocalPoint origin) { fOrigin = origin; }

    int hooks = 0;
    int wantsDefault = 1;
};

// A panel that receives its children's reports.
class SinkPanel : public AOIPanel {
public:
    // Records a report as "name value kind", for example "Source*Wgt 3 2", and answers 1. The 1
    // differs from the 0 given when nobody takes the report, so the caller's result shows whether
    // this panel was reached.
    int ChildNotify(const std::string& name, AOIWidget* child, std::intptr_t value, int kind) override {
        reports.push_back(name + " " + std::to_string(value) + " " + std::to_string(kind));
        lastChild = child;
        return 1;
    }
    std::vector<std::string> reports;
    AOIWidget* lastChild = nullptr;
};

// These objects are constructed during static initialization, before any fixture loads a window. A
// window wraps its children while it is being built, so a class registered later would be missed
// for that window.
const AWidgetClassRegistrar gExtra("TField*Extra", &CreateWidgetWrapper<ExtraFieldWrapper>);
const AWidgetClassRegistrar gProbe("ViewsProbe", &CreateWidgetWrapper<ProbeWrapper>);
const AWidgetClassRegistrar gSink("ViewsSink", &CreatePanelWrapper<SinkPanel>);

class WidgetTest : public views_test::KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        window = std::make_unique<AWindow>(nullptr, nullptr, 0, kModule, "wWrapTest");
        ASSERT_NE(window->GetKitWindow(), nullptr);
    }
    // The wrapper goes while the kit is still up. Resetting an already empty pointer does nothing,
    // so a test may delete the window itself.
    void TearDown() override {
        window.reset();
        KitTest::TearDown();
    }
    // Searches the kit's own tree, so it also finds widgets that have no wrapper, which FindChild
    // on the window wrapper does not.
    kit::Widget* KitChild(const std::string& name) { return PANEL_FindChild(window->GetKitWindow(), name); }

    std::unique_ptr<AWindow> window;
};

// Every kit child with a registered class has a wrapper bound to it, placed
// under the wrapper of its kit parent in child order; other children have
// none.
void ExpectMirror(AOIWidget* wrapper, std::vector<std::string>& wrapped) {
    kit::Widget* panel = wrapper->GetKitWidget();
    // Counts wrapped children only, while i counts all kit children. With children wrapped,
    // unwrapped, wrapped, the last one has i = 2 but next = 1.
    int next = 0;
    for (int i = 0; i < PANEL_GetNumChildren(panel); ++i) {
        kit::Widget* child = PANEL_GetNthChild(panel, i);
        auto* childWrapper = dynamic_cast<AOIWidget*>(WrapperOf(child));
        // An unwrapped child is passed over together with everything below it, and next stays
        // where it is.
        if (childWrapper == nullptr) continue;
        SCOPED_TRACE(WGT_GetResName(child));
        wrapped.push_back(WGT_GetResName(child));
        EXPECT_EQ(childWrapper->GetKitWidget(), child);
        EXPECT_EQ(childWrapper->GetSuperView(), wrapper);
        EXPECT_EQ(wrapper->GetSubView(next++), childWrapper);
        // GetChildWrapper takes the kit index i, gaps included, whereas GetSubView takes the dense
        // index. The cast requires that a wrapper with wrapped children is an AOIPanel.
        EXPECT_EQ(dynamic_cast<AOIPanel*>(wrapper)->GetChildWrapper(i), childWrapper);
        // Descending right after the push gives a parent-before-children order, and the expected
        // list in the test below depends on it.
        ExpectMirror(childWrapper, wrapped);
    }
    EXPECT_EQ(wrapper->CountSubViews(), next);
}

TEST_F(WidgetTest, TheWrapperTreeMirrorsTheWindowsChildrenAtAnyDepth) {
    std::vector<std::string> wrapped;
    ExpectMirror(window.get(), wrapped);
    EXPECT_EQ(wrapped, (std::vector<std::string>{"Field1*TField*Extra", "Help*Wgt", "Whole*Wgt", "Bare*Wgt",
                                                 "Probe*ViewsProbe", "Sink*ViewsSink", "Source*Wgt",
                                                 "Outer*Panel", "Inner1*Wgt", "Mid*Panel", "Deep*Wgt",
                                                 "Bottom*Panel", "Deepest*Wgt"}));
    // Each is found by its name in the window, however deep.
    for (const std::string& name : wrapped) {
        AOIWidget* found = window->FindChild(name);
        ASSERT_NE(found, nullptr) << name;
        EXPECT_EQ(found->GetName(), name);
        EXPECT_EQ(found->GetWindow(), window.get());
    }
    EXPECT_EQ(window->TypeCode(), 0x6F69506Eu);
    EXPECT_EQ(window->FindChild("Help*Wgt")->TypeCode(), MakeTypeCode(' ', ' ', ' ', ' '));
}

TEST_F(WidgetTest, TheClassIsEverythingAfterTheFirstStar) {
    // The name splits into "Field1" and "TField*Extra". Splitting at the last star would look up
    // "Extra" instead, which is not the name registered here.
    EXPECT_NE(dynamic_cast<ExtraFieldWrapper*>(window->FindChild("Field1*TField*Extra")), nullptr);
    EXPECT_NE(dynamic_cast<AOIPanel*>(window->FindChild("Mid*Panel")), nullptr);
}

TEST_F(WidgetTest, ChildrenWithoutARegisteredClassGetNoWrapper) {
    // Covers a name without a star and a star followed by an unregistered class. The kit child
    // must exist in each case, otherwise the missing wrapper would prove nothing.
    for (const char* name : {"Plain", "Odd*NoSuchClass", "Inner2", "Unwrapped"}) {
        SCOPED_TRACE(name);
        kit::Widget* child = KitChild(name);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(WrapperOf(child), nullptr);
        EXPECT_EQ(WGT_GetNfyProc(child), &kit::DefaultNotifyProc);
        EXPECT_EQ(window->FindChild(name), nullptr);
        EXPECT_EQ(window->HasChild(name), 0);
    }
}

TEST_F(WidgetTest, ALaterRegistrationReplacesTheEarlierOne) {
    // The registry is read when a window is built, so the change shows in the second window; the
    // fixture's window was wrapped before it.
    RegisterWidgetClass("TField*Extra", AWidgetFactory{&CreateWidgetWrapper<ProbeWrapper>, 0});
    AWindow second(nullptr, nullptr, 0, kModule, "wWrapTest");
    EXPECT_NE(dynamic_cast<ProbeWrapper*>(second.FindChild("Field1*TField*Extra")), nullptr);
    // The registry outlives the test. Without this line later windows in the same process would
    // get a ProbeWrapper for this class.
    RegisterWidgetClass("TField*Extra", AWidgetFactory{&CreateWidgetWrapper<ExtraFieldWrapper>, 0});
}

TEST_F(WidgetTest, DeletingTheWindowWrapperUnbindsEveryWidget) {
    // Both kit pointers are fetched while the wrapper exists. The kit window and its widgets
    // outlive the wrapper, so they can be examined after the reset.
    kit::Window* kitWindow = window->GetKitWindow();
    kit::Widget* deepest = KitChild("Deepest*Wgt");
    window.reset();
    for (kit::Object* object : {static_cast<kit::Object*>(kitWindow), static_cast<kit::Object*>(deepest)}) {
        EXPECT_EQ(WGT_GetClientData(object), nullptr);
        EXPECT_EQ(WGT_GetNfyProc(object), &kit::DefaultNotifyProc);
    }
    // The widgets still work without their wrappers.
    EXPECT_EQ(WGT_Notify(deepest, kit::kNfyEnter), WGT_DefNfy(deepest, kit::kNfyEnter));
}

TEST_F(WidgetTest, TheHelpTextOfALabelShowsInTheStatusLineWhileThePointerIsOverTheWidget) {
    kit::Window* kitWindow = window->GetKitWindow();
    WIN_Show(kitWindow);
    // Handles the events caused by showing the window first, so that the pointer moves below act
    // on a visible window.
    kit::testing::Drain();

    kit::testing::Move(KitChild("Help*Wgt"));
    kit::testing::Drain();
    EXPECT_EQ(window->GetStatusString(), "Help sentence");

    kit::testing::Move(KitChild("Whole*Wgt"));
    kit::testing::Drain();
    EXPECT_EQ(window->GetStatusString(), "Whole label") << "a label without help shows whole";

    kit::testing::Move(KitChild("Bare*Wgt"));  // no label: nothing to show
    kit::testing::Drain();
    EXPECT_EQ(window->GetStatusString(), "");
}

TEST_F(WidgetTest, GetLabelAnswersTheHelpPartOfALabel) {
    struct Case {
        std::string label;
        std::string answer;
    };
    // The split is at the first separator, so "a<NDSEP>b<NDSEP>c" answers "b<NDSEP>c". Without a
    // separator the whole label is the answer, and an empty label stays empty.
    const std::vector<Case> cases = {
        {"Caption<NDSEP>Help", "Help"},
        {"Whole", "Whole"},
        {"<NDSEP>Only help", "Only help"},
        {"a<NDSEP>b<NDSEP>c", "b<NDSEP>c"},
        {"", ""},
    };
    AOIWidget* wrapper = window->FindChild("Bare*Wgt");
    for (const Case& c : cases) {
        WGT_SetLabel(wrapper->GetKitWidget(), c.label);
        EXPECT_EQ(wrapper->GetLabel(), c.answer) << c.label;
    }
}

TEST_F(WidgetTest, AChildsReportReachesItsSuperview) {
    auto* sink = dynamic_cast<SinkPanel*>(window->FindChild("Sink*ViewsSink"));
    ASSERT_NE(sink, nullptr);
    AOIWidget* source = window->FindChild("Source*Wgt");
    EXPECT_EQ(source->GetNotifyTarget(), sink);
    // The source has no handler of its own here, so the 1 is the sink's answer passed back. The
    // value 3 and the kind arrive unchanged.
    EXPECT_EQ(source->ChildNotify("Source*Wgt", source, 3, AOIWidget::kChildClick), 1);
    EXPECT_EQ(sink->reports, (std::vector<std::string>{"Source*Wgt 3 2"}));
    EXPECT_EQ(sink->lastChild, source);
    // The window has nobody above it to tell.
    EXPECT_EQ(window->FindChild("Bare*Wgt")->ChildNotify("Bare*Wgt", nullptr, 0, 2), 0);
}

TEST_F(WidgetTest, GeometryChangesResetTheOriginAndTakeTheNewSize) {
    auto* probe = dynamic_cast<ProbeWrapper*>(window->FindChild("Probe*ViewsProbe"));
    ASSERT_NE(probe, nullptr);
    probe->SetOrigin({5, 6});
    // The box is x, y, width, height. The position 12, 14 goes to the box origin and not to the
    // view's own origin, which returns to 0, 0.
    WGT_SetBox(probe->GetKitWidget(), kit::Rect{12, 14, 80, 30});
    EXPECT_EQ(probe->GetOrigin(), (ALocalPoint{0, 0}));
    EXPECT_EQ(probe->GetSize(), (ALocalSize{80, 30}));
    EXPECT_EQ(probe->GetBoxOrigin(), (kit::Point{12, 14}));

    // Initializing the window sends code 0 to its widgets. SetUp does not do this, so the hook
    // count starts at 0 and ends at 1.
    WIN_Init(window->GetKitWindow());
    EXPECT_EQ(probe->hooks, 1) << "notification 0 ends in the hook";
    EXPECT_EQ(probe->IsKitReady(), 1);
}

TEST_F(WidgetTest, ScreenCoordinatesGoThroughThePortWidgetAndItsParent) {
    // A plain view inside the panel "Outer" (at 150, 10 in the window at 40, 30).
    AOIWidget* outer = window->FindChild("Outer*Panel");
    auto* view = new AView();
    view->InitView(nullptr, outer, ALocalPoint{5, 6});
    ALocalPoint point{1, 1};
    view->LocalToAbs(point);
    // Across: 1 + 5 (view) + 150 (panel) + 40 (window) = 196. Down: 1 + 6 + 10 + 30 = 47.
    EXPECT_EQ(point, (ALocalPoint{196, 47}));
    view->AbsToLocal(point);
    EXPECT_EQ(point, (ALocalPoint{1, 1}));
    kit::Point port;
    view->LocalToPort(ALocalPoint{1, 1}, port);
    // The conversion stops at the panel's widget, so only the view's offset is added: 1 + 5 = 6
    // and 1 + 6 = 7.
    EXPECT_EQ(port, (kit::Point{6, 7})) << "the panel's own widget is the port";
}

// Notifications of a widget that had a procedure of its own before it was
// wrapped: what reaches that procedure is the default handling.
class NotifyTest : public views_test::KitTest {
protected:
    // Has to be static to serve as a plain notification procedure, which is why the list it fills
    // is static too. The answer 77 cannot be mistaken for the 0 that a suppressed default gives.
    static std::intptr_t Recorder(kit::Object*, int code) {
        received.push_back(code);
        return 77;
    }
    void SetUp() override {
        KitTest::SetUp();
        // The list is static and would otherwise still hold the codes of the previous test.
        received.clear();
        widget = WGT_Create();
        // Installed before any wrapper is attached, because a wrapper takes the procedure it finds
        // as its default handling and restores it when it goes.
        WGT_SetNfyProc(widget, &Recorder);
    }
    void TearDown() override {
        WGT_Terminate(widget);
        KitTest::TearDown();
    }

    static std::vector<int> received;
    kit::Widget* widget = nullptr;
};

std::vector<int> NotifyTest::received;

TEST_F(NotifyTest, WhichCodesGetTheDefaultHandling) {
    struct Case {
        int code;
        std::string label;
        int wantsDefault;
        bool defaultRuns;
    };
    // Code 114 runs the default unless the wrapper declines it. Code 140 depends on the label:
    // with a caption before the separator the default runs, with an empty caption it is
    // suppressed. Unknown codes such as 999 pass through.
    const std::vector<Case> cases = {
        {0, "", 1, true},
        {100, "", 1, true},
        {114, "", 1, true},
        {114, "", 0, false},
        {140, "Caption<NDSEP>Help", 1, true},
        {140, "<NDSEP>Help only", 1, false},
        {999, "", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.label);
        // A new wrapper for each case: its destructor hands the widget back before the next case
        // attaches, so no state carries over.
        ProbeWrapper probe;
        probe.AttachKitWidget(nullptr, nullptr, widget);
        probe.wantsDefault = c.wantsDefault;
        WGT_SetLabel(widget, c.label);
        // Cleared directly before the notification, so that the comparison covers this one call
        // and nothing from attaching or labelling.
        received.clear();
        const std::intptr_t answer = WGT_Notify(widget, c.code);
        EXPECT_EQ(received, c.defaultRuns ? std::vector<int>{c.code} : std::vector<int>{});
        EXPECT_EQ(answer, c.defaultRuns ? 77 : 0);
        EXPECT_EQ(probe.hooks, c.code == 0 ? 1 : 0);
    }
    EXPECT_EQ(WGT_GetNfyProc(widget), &Recorder) << "each wrapper gave the procedure back";
}

TEST_F(NotifyTest, RemovingTheProcedureLeavesAWidgetOfAnotherWrapperAlone) {
    auto first = std::make_unique<ProbeWrapper>();
    first->AttachKitWidget(nullptr, nullptr, widget);
    auto second = std::make_unique<ProbeWrapper>();
    // Attaching to a widget that is already wrapped moves the binding to the newcomer; the first
    // wrapper still points to the widget but no longer owns it.
    second->AttachKitWidget(nullptr, nullptr, widget);
    EXPECT_EQ(WrapperOf(widget), second.get());

    // The second wrapper's default handling is the widget's own procedure,
    // not the dispatcher that would hand the code back to it.
    EXPECT_EQ(WGT_Notify(widget, 999), 77);
    EXPECT_EQ(received, std::vector<int>{999});

    // The first wrapper must notice that the widget is now bound to another one. Restoring its
    // saved procedure here would cut the second wrapper off. Its destructor has to observe the
    // same rule.
    first->InstallNotifyProc(0);
    EXPECT_EQ(WrapperOf(widget), second.get());
    EXPECT_EQ(WGT_GetNfyProc(widget), &DispatchKitNotify);
    first.reset();
    EXPECT_EQ(WrapperOf(widget), second.get());

    // The last owner restores Recorder, the procedure from before both wrappers.
    second.reset();
    EXPECT_EQ(WrapperOf(widget), nullptr);
    EXPECT_EQ(WGT_GetNfyProc(widget), &Recorder);
}

TEST_F(NotifyTest, AttachingPutsAWidgetWithoutParentIntoTheSuperviewsPanel) {
    auto window = std::make_unique<AWindow>(nullptr, nullptr, 0, kModule, "wWrapTest");
    AOIWidget* outer = window->FindChild("Outer*Panel");
    const int before = PANEL_GetNumChildren(outer->GetKitWidget());
    // Created without a parent, which is the condition for the attach below to insert it into the
    // superview's panel.
    kit::Widget* made = WGT_Create();
    WGT_SetBox(made, kit::Rect{20, 25, 10, 10});
    auto* wrapper = new ProbeWrapper();
    wrapper->AttachKitWidget(nullptr, outer, made);  // the panel now holds the widget

    EXPECT_EQ(WGT_GetParent(made), outer->GetKitWidget());
    EXPECT_EQ(PANEL_GetNumChildren(outer->GetKitWidget()), before + 1);
    EXPECT_EQ(wrapper->GetSuperView(), outer);
    // The location is taken from the box the widget had before attaching, so it keeps its 20, 25
    // inside the panel.
    EXPECT_EQ(wrapper->GetLocation(), (ALocalPoint{20, 25}));
    window.reset();
}

}  // namespace
