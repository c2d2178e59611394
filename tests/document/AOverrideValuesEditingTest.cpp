// Editing override values in the parameter-values dialog on the test layer
// kind: one object, stepping through three, "Set All", Cancel putting every
// object back, and a project type's plug-in taking part.
#include "document/layers/AOverrideValues.h"

#include "document/project/AInfoDialog.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/AParameterInfo.h"
#include "document/project/DefaultProject.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "expression/XPlugInHost.h"
#include "kit/objects/wgt.h"
#include "kit/res/res.h"
#include "tests/document/PointLayerFixture.h"
#include "tests/framework/WindowsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shorthand that lets the tests pass plain doubles wherever a GeneralValue is wanted.
GeneralValue Real(double x) { return GeneralValue::Real(x); }

// The values of one object's parameters and the children that the editing
// names; each object set's owner has its own such dialog.
const char* const kValuesDialogText = R"(
module OverrideTestMod
dialog dObjectValues box 0 0 480 340 label "Values" {
  listbox LayersData*LayersDataList box 12 12 456 240 style 3
  panel MultiSelect*Panel box 12 260 456 28 {
    iconbutton Prev*IButton box 0 2 24 24 label "Previous object"
    iconarea Prev*IArea box 0 2 24 24 visible 0
    iconbutton Show*IButton box 28 2 24 24 label "Show the object"
    iconbutton Next*IButton box 56 2 24 24 label "Next object"
    iconarea Next*IArea box 56 2 24 24 visible 0
    button SetAll*TButton box 96 2 100 22 label "Set All"
  }
  button PIEButton*TButton box 12 300 140 22 label "Plug-in" visible 0
  button Cancel*TButton box 296 300 80 22 label "Cancel"
  button Ok*TButton box 388 300 80 22 label "OK"
}
)";

// The dialog as a person works it: the run is the test's.
class PlayedInfoDialog : public AInfoDialog {
public:
    // The module and dialog names must match those in kValuesDialogText, which SetUp opens as a
    // library before a test creates this dialog.
    explicit PlayedInfoDialog(ACommandHandler* next) : AInfoDialog(next, 0, "OverrideTestMod", "dObjectValues") {}
    // Replaces the modal loop with a direct call, so no user input is awaited. The return value of
    // play stands for the closing button: the tests use 1 for OK and 0 for Cancel. With no play
    // set the result is 0.
    int RunModal() override {
        ++runs;
        return play ? play(*this) : 0;
    }
    // Types a value into the row of the parameter.
    void TypeValue(const std::string& parameter, double value) {
        // Changes the row in place through the reference. A name that matches no row changes
        // nothing and reports nothing, so a misspelt parameter shows up only in later
        // expectations.
        for (AParameterEntry& row : Records()) {
            if (row.name != parameter) continue;
            row.second = Real(value);
            // Set together with the value to mark the row as typed. Rows left alone are expected
            // to give no override, as "Head" shows in the first test.
            row.word1 = 1;
        }
    }
    // A missing child and a hidden one both give false.
    bool Shown(const std::string& child) {
        AOIWidget* widget = FindChild(child);
        return widget != nullptr && WGT_IsVisible(widget->GetKitWidget());
    }
    std::function<int(PlayedInfoDialog&)> play;
    int runs = 0;
};

// What the project type's plug-in sees and answers.
struct PlugInScript {
    // Returned for event 0. The tests expect 2 to suppress the dialog, 3 and 4 to show the plug-in
    // button, and 1 to leave it hidden.
    std::int32_t startAnswer = 0;
    const char* label = nullptr;
    // When true, event 7 writes 0 through its last argument, which is expected to turn an OK into
    // a cancel.
    bool clearResult = false;
    std::vector<std::int32_t> events;
    std::int32_t objectKind = 0;
    // Overwritten by each notification, so after a run it holds the objects of the last event,
    // while events keeps the whole sequence.
    std::vector<void*> handles;
    std::int32_t objectsChanged = 0;
};
// Global because the callbacks below are plain functions that cannot reach the fixture. SetUp
// resets it, so nothing leaks from one test to the next.
PlugInScript gPlugIn;

std::int32_t NewTypedProject(APIEHostContext*, intptr_t* data, const char** text) {
    *data = 0;
    *text = DefaultProjectText().c_str();
    return 1;
}

std::int32_t OverrideNotify(APIEHostContext*, intptr_t, std::int32_t event, void*, std::int32_t objectKind,
                            std::int32_t, const std::int32_t*, intptr_t, std::int32_t count, void* const* objects,
                            std::int32_t, intptr_t last) {
    gPlugIn.events.push_back(event);
    gPlugIn.objectKind = objectKind;
    // Copies the handles, so the test can compare them after the call, when the caller's array may
    // be gone.
    gPlugIn.handles.assign(objects, objects + count);
    // The meaning of last depends on the event: here it is the address of a text pointer, for
    // events 5 and 7 the address of a 32-bit integer. The cast has to follow the event, or the
    // write has the wrong size.
    if (event == 0) {
        *reinterpret_cast<const char**>(last) = gPlugIn.label;
        return gPlugIn.startAnswer;
    }
    if (event == 5) *reinterpret_cast<std::int32_t*>(last) = 1;
    if (event == 7 && gPlugIn.clearResult) *reinterpret_cast<std::int32_t*>(last) = 0;
    return 0;
}

void ObjectsNotify(APIEHostContext*, intptr_t, void*, std::int32_t count, void* const*, std::int32_t event) {
    // Sums object counts, not calls: one call naming three objects adds 3.
    if (event == 2) gPlugIn.objectsChanged += count;
}

// A project, of the plug-in's type when asked, with a point layer of three
// layer parameters "Head" (1), "Rate" (2) and "Fixed" (3, never set for
// all), and the layer's override values.
class OverrideEditingTest : public windows_test::WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        kit::res::OpenLibraryText("OverrideTest", kValuesDialogText, "override-test.dat");
        gPlugIn = PlugInScript{};
        record.version = 3;
        record.name = "Test";
        record.newProject = &NewTypedProject;
        record.overrideNotify = &OverrideNotify;
        record.objectsNotify = &ObjectsNotify;
    }
    // Separate from SetUp so that each test chooses whether the document has a project type. The
    // order matters: the layer needs the document, the parameters need the layer, and the override
    // values are made from the finished layer.
    void Open(bool typed) {
        document = std::make_unique<AMeshDocument>();
        // Without a record the document has no project type, so the callbacks above are not
        // attached to it.
        document->InitDocument(application.get(), nullptr, typed ? &record : nullptr);
        document->SetUpNewDocument(0);
        layer = std::make_unique<pointlayer::PointLayer>(document->GetLayerManager());
        layer->Attach(document.get(), nullptr);
        for (const char* name : {"Head", "Rate", "Fixed"}) {
            auto& expression = expressions.emplace_back(std::make_unique<AExpression>(layer.get(), nullptr));
            // The size is read after the new expression was added, so the texts become "1", "2"
            // and "3". These are the values a parameter shows while it has no override.
            expression->SetText(std::to_string(expressions.size()));
            layer->AddParameter(ALayer::kLayerParameters, name, "m", expr::RealHandler(), expression.get());
        }
        layer->FindParameter(ALayer::kLayerParameters, "Fixed")->SetLockFlags(AParameterInfo::kDontOverride);
        values = std::make_unique<AOverrideValues>(layer.get());
    }
    void TearDown() override {
        // Takes things down in the reverse order of Open, because the values refer to the layer
        // and the layer to the document. The expressions and the record are fixture members and
        // outlive all three.
        values.reset();
        layer.reset();
        document.reset();
        while (!application->QueueIsEmpty()) delete application->NextEvent();
        kit::res::CloseLibrary("OverrideTest");
        WindowsTest::TearDown();
    }
    // Overrides are looked up by the parameter's expression, not by its name.
    AExpression* Key(const char* parameter) {
        return layer->FindParameter(ALayer::kLayerParameters, parameter)->GetExpression();
    }
    // The override of the object (1, 2, 3), or -1 for none.
    double Override(const char* parameter, std::int64_t object) {
        // The -1 is unambiguous only while no test stores -1 as an override.
        if (values->IsNotOverridden(Key(parameter), 0, object) != 0) return -1.0;
        AEvaluateContext context;
        return values->GetValue(Key(parameter), 0, object, &context, 0).RealValue();
    }
    // Runs the dialog on `current` among the selected objects.
    int Run(std::int64_t current, std::vector<AValueKey> selected, std::function<int(PlayedInfoDialog&)> play) {
        dialog = new PlayedInfoDialog(nullptr);
        dialog->OpenWindow();
        // Has to be set before RunOverrideDialog, which reaches it through RunModal.
        dialog->play = std::move(play);
        const int answer = values->RunOverrideDialog(dialog, {0, current}, selected, ARealPoint(1.0, 2.0), {}, {});
        // Read before Close, after which the dialog is not touched again.
        runs = dialog->runs;
        dialog->Close(0);
        dialog = nullptr;
        return answer;
    }

    DocumentTypeRecord record{};
    std::unique_ptr<AMeshDocument> document;
    std::vector<std::unique_ptr<AExpression>> expressions;
    std::unique_ptr<pointlayer::PointLayer> layer;
    std::unique_ptr<AOverrideValues> values;
    PlayedInfoDialog* dialog = nullptr;
    int runs = 0;
};

const std::vector<AValueKey> kThree{{0, 1}, {0, 2}, {0, 3}};

TEST_F(OverrideEditingTest, OneObjectKeepsWhatOkTypedAndNothingAfterCancel) {
    Open(false);
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        // Drops the 7.0 stored by the OK pass, so that the Cancel pass starts without overrides.
        values->ClearAll();
        const std::int32_t changes = document->GetChangeCount();
        // Both flags start as true, so the EXPECT_FALSE checks fail if the dialog never runs.
        bool panelShown = true;
        bool plugInShown = true;
        std::vector<std::string> rows;
        double shownHead = 0.0;
        EXPECT_EQ(Run(1, {}, [&](PlayedInfoDialog& d) {
                      panelShown = d.Shown("MultiSelect*Panel");
                      plugInShown = d.Shown("PIEButton*TButton");
                      for (const AParameterEntry& row : d.Records()) rows.push_back(row.name);
                      shownHead = d.Records()[0].second.RealValue();
                      d.TypeValue("Rate", 7.0);
                      return answer;
                  }),
                  answer);
        EXPECT_FALSE(panelShown);
        EXPECT_FALSE(plugInShown) << "no project type, no plug-in button";
        EXPECT_EQ(rows, (std::vector<std::string>{"Head", "Rate", "Fixed"}));
        EXPECT_EQ(shownHead, 1.0) << "the evaluated value";
        EXPECT_EQ(Override("Rate", 1), answer == 1 ? 7.0 : -1.0);
        EXPECT_EQ(Override("Head", 1), -1.0) << "an untouched row is no override";
        // Checks both directions: the change count must rise after OK and must not rise after
        // Cancel.
        EXPECT_EQ(document->GetChangeCount() > changes, answer == 1);
    }
}

TEST_F(OverrideEditingTest, StepThroughThreeObjectsThenCancelPutsAllBack) {
    Open(false);
    // Set beforehand so that Cancel is seen to restore an earlier override rather than just clear
    // everything.
    values->SetValue(Key("Head"), 0, 2, Real(40.0));
    std::vector<std::string> steps;
    Run(1, kThree, [&](PlayedInfoDialog& d) {
        // Writes the state as text: capitals for visible buttons, small letters for the areas in
        // their place, then the value of "Head". On the first object "Prev" gives way to its area,
        // hence "-pN- 1".
        const auto buttons = [&] {
            return std::string(d.Shown("Prev*IButton") ? "P" : "-") + (d.Shown("Prev*IArea") ? "p" : "-") +
                   (d.Shown("Next*IButton") ? "N" : "-") + (d.Shown("Next*IArea") ? "n" : "-") + " " +
                   DialogRealText(d.Records()[0].second.RealValue());
        };
        steps.push_back(buttons());
        for (int i = 0; i < 2; ++i) {
            d.TypeValue("Rate", 10.0 + i);
            Click(&d, "Next*IButton");
            steps.push_back(buttons());
        }
        // No step follows, so 12 is only in the row when the dialog is cancelled, while 10 and 11
        // are already stored.
        d.TypeValue("Rate", 12.0);
        // Stepping applied the first two objects' rows.
        EXPECT_EQ(Override("Rate", 1), 10.0);
        EXPECT_EQ(Override("Rate", 2), 11.0);
        return 0;
    });
    // The third object shows no "Next"; the second shows its override.
    EXPECT_EQ(steps, (std::vector<std::string>{"-pN- 1", "P-N- 40", "P--n 1"}));
    for (std::int64_t object = 1; object <= 3; ++object) EXPECT_EQ(Override("Rate", object), -1.0) << object;
    EXPECT_EQ(Override("Head", 2), 40.0) << "the override from before the dialog";
    EXPECT_EQ(Override("Head", 1), -1.0);
}

TEST_F(OverrideEditingTest, SetAllLeavesDontOverrideParametersAlone) {
    Open(false);
    // Object 3 alone gets an override of "Fixed", which shows that "Set All" neither writes the
    // typed 9 nor removes the existing 30.
    values->SetValue(Key("Fixed"), 0, 3, Real(30.0));
    std::vector<double> head, fixed;
    Run(2, kThree, [&](PlayedInfoDialog& d) {
        d.TypeValue("Head", 5.0);
        d.TypeValue("Fixed", 9.0);
        Click(&d, "SetAll*TButton");
        // Read while the dialog is still running, so the values come from the "Set All" click and
        // not from the OK that follows.
        for (std::int64_t object = 1; object <= 3; ++object) {
            head.push_back(Override("Head", object));
            fixed.push_back(Override("Fixed", object));
        }
        return 1;
    });
    EXPECT_EQ(head, (std::vector<double>{5.0, 5.0, 5.0}));
    EXPECT_EQ(fixed, (std::vector<double>{-1.0, -1.0, 30.0}));
}

TEST_F(OverrideEditingTest, APlugInThatEditsItselfGetsNoDialog) {
    Open(true);
    gPlugIn.startAnswer = 2;
    // The play function would return 0, so the answer 1 must come from the plug-in's reply.
    EXPECT_EQ(Run(1, kThree, [](PlayedInfoDialog&) { return 0; }), 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(gPlugIn.events, std::vector<std::int32_t>{0});
    EXPECT_EQ(gPlugIn.objectKind, 16);
    // The handles are the object numbers themselves, cast to pointers.
    EXPECT_EQ(gPlugIn.handles, (std::vector<void*>{reinterpret_cast<void*>(1), reinterpret_cast<void*>(2),
                                                    reinterpret_cast<void*>(3)}));
}

TEST_F(OverrideEditingTest, APlugInThatClearsTheResultUndoesTheEdits) {
    Open(true);
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear);
        values->ClearAll();
        gPlugIn.events.clear();
        gPlugIn.objectsChanged = 0;
        gPlugIn.clearResult = clear;
        const int answer = Run(1, kThree, [](PlayedInfoDialog& d) {
            d.TypeValue("Rate", 8.0);
            return 1;
        });
        EXPECT_EQ(answer, clear ? 0 : 1);
        EXPECT_EQ(Override("Rate", 1), clear ? -1.0 : 8.0);
        // The sequence is the same in both passes; only what event 7 writes back differs.
        EXPECT_EQ(gPlugIn.events, (std::vector<std::int32_t>{0, 5, 7}));
        EXPECT_EQ(gPlugIn.objectsChanged, clear ? 0 : 3) << "told of the three objects after OK";
    }
}

// The button's label is the plug-in's text, copied; with answer 4 the host
// frees it only when it is a block it handed out.
TEST_F(OverrideEditingTest, ThePlugInButtonTakesTheLabelAndFreesOnlyHostBlocks) {
    Open(true);
    const char* literal = "Wells...";
    char* block = static_cast<char*>(XPlugInHost::NewBlock(16));
    ASSERT_NE(block, nullptr);
    std::strcpy(block, "Pumping");
    const struct {
        std::int32_t answer;
        const char* text;
        bool shown;
    } cases[] = {{3, literal, true}, {4, literal, true}, {4, block, true}, {1, literal, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + " " + (c.text == literal ? "literal" : "block"));
        gPlugIn.startAnswer = c.answer;
        gPlugIn.label = c.text;
        // Ownership and text are taken before Run, because with answer 4 the block may be freed
        // during it and must not be read afterwards.
        const bool hostBlock = XPlugInHost::IsHostBlock(c.text);
        const std::string text = c.text;
        std::string label;
        bool shown = false;
        Run(1, kThree, [&](PlayedInfoDialog& d) {
            shown = d.Shown("PIEButton*TButton");
            label = WGT_GetLabel(d.FindChild("PIEButton*TButton")->GetKitWidget());
            return 0;
        });
        EXPECT_EQ(shown, c.shown);
        if (c.shown) {
            EXPECT_EQ(label, text);
        }
        // A literal is left alone; the host's block is taken back once.
        if (hostBlock) {
            // The block appears in just one case, with answer 4, so it must no longer count as the
            // host's here.
            EXPECT_EQ(XPlugInHost::IsHostBlock(block), c.answer != 4);
        }
    }
    // Releasing memory that the host did not hand out must be refused with false.
    EXPECT_FALSE(XPlugInHost::ReleaseBlock(const_cast<char*>(literal)));
}

}  // namespace
