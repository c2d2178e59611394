// The variables context of a project: names in expressions, binding to
// layers, cached values while automatic update is off, renaming, the text
// form and the project file's form of every version.
#include "document/functions/AVariableFunCx.h"

#include "document/layers/ALayer.h"
#include "document/layers/AVariableRec.h"
#include "document/layers/XLayerDocument.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExprListItemInfo.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ADocument.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "tests/document/LayerManagerFixture.h"
#include "tests/framework/base/MemoryFile.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace expr;

// The project as its layers see it.
class ProjectStandIn : public ADocument, public XLayerDocument {
public:
    // Tests set automatic to 0 to make variables hold on to their values; it starts at 1.
    int GetAutomaticUpdate() override { return automatic; }
    // A borrowed pointer: the project does not own the context, which must outlive its use by the
    // layers.
    AFunctionContext* GetGlobalVariablesContext() override { return globals; }
    std::string GetDocumentTypePIEName() override { return {}; }
    void ForwardToLayersWindow(ALayer*) override {}
    int automatic = 1;
    AFunctionContext* globals = nullptr;
};

// Of the codes used below, 16 stands for truth values, 32 for integers, 48 for reals and 4160 for
// texts.
ADataHandler* Handler(std::int32_t code) { return HandlerForCode(code); }

// Gives each test a root with the layers "Top" and "Bottom" and an empty set of variables that
// expressions on those layers can name.
class VariablesTest : public layertest::LayerManagerTest {
protected:
    void SetUp() override {
        // As in a project, the root borrows the variables as its first
        // context, before the layers' names.
        project.globals = &globals;
        manager.SetDocument(&project);
        Add({"Top", "Bottom"});
        ALayer* root = manager.GetRootLayer();
        root->Attach(&project, nullptr);
        root->InheritManagers();
    }
    // The variables' parse trees refer to the root's contexts.
    void TearDown() override {
        globals.UnbindLayers();
        LayerManagerTest::TearDown();
    }

    ALayer* Layer(const char* name) const { return manager.FindLayerByName(name); }

    // The text evaluated on the layer "Top" at the position.
    GeneralValue Eval(const std::string& text, double x = 0, double y = 0) {
        // The expression is built anew on each call, so a value that stays the same between two
        // calls at different positions was kept by the variable and not by this expression.
        AExpression expression(Layer("Top"), nullptr);
        expression.SetText(text);
        AEvaluateContext context(x, y, 0);
        context.SetLayer(Layer("Top"));
        GeneralValue result;
        expression.Evaluate(context, result);
        return result;
    }

    static double Real(const GeneralValue& value) {
        GeneralValue real;
        // The value's own handler converts it, so integer results can be compared as reals too.
        value.Handler()->ToReal(value, real, nullptr, 0);
        return real.RealValue();
    }

    ProjectStandIn project;
    // The manager is passed in so that the context can turn layer names into layers.
    AVariableFunCx globals{"Variables (Global)", &manager};
};

TEST_F(VariablesTest, BareNamesAnswerInAnyLetterCaseAndCallsDoNot) {
    globals.AddVariable("Rate", Handler(48), "2.5", "No Layer");
    for (const char* text : {"Rate * 2", "rate * 2", "RATE * 2"}) EXPECT_EQ(Real(Eval(text)), 5.0) << text;
    AExpression call(Layer("Top"), nullptr);
    call.SetText("Rate()");
    std::string message;
    // A variable is not a function: with parentheses the name must fail validation, even though
    // the bare name evaluates.
    EXPECT_EQ(call.Validate(message, 16, 0), 0);

    // The declared type converts the result, and answers the parser.
    globals.AddVariable("Count", Handler(32), "7.8", "");
    EXPECT_EQ(Eval("Count").TypeCode(), 32);
    EXPECT_EQ(globals.TypeCode("count"), 32);
    // An unknown name answers 48, the same as a real variable, so TypeCode cannot tell whether a
    // variable exists.
    EXPECT_EQ(globals.TypeCode("absent"), 48);
}

TEST_F(VariablesTest, AVariableIsBoundToItsLayerOrElseToTheRoot) {
    const struct {
        const char* layerName;
        const char* boundTo;
    } cases[] = {{"Top", "Top"}, {"bottom", "Bottom"}, {"No Layer", "Root"}, {"", "Root"}, {"Gone", "Root"}};
    for (const auto& c : cases) {
        globals.AddVariable("V", Handler(48), "1", c.layerName);
        // Only the first pass adds V. On later passes AddVariable finds the name and does nothing,
        // and this call moves the variable to the next layer.
        globals.SetVariable("V", Handler(48), "1", c.layerName);
        ASSERT_NE(globals.GetVariable("V")->GetLayer(), nullptr);
        EXPECT_EQ(globals.GetVariable("V")->GetLayer()->GetName(), c.boundTo) << c.layerName;
        // The name is kept as it was given, even when no such layer exists: "Gone" is bound to the
        // root but still reads "Gone", and "bottom" keeps its small letter.
        EXPECT_EQ(globals.LayerName("v"), c.layerName);
    }
    // Adding an existing name changes nothing; unbound variables bind again.
    globals.AddVariable("v", Handler(32), "2", "Top");
    EXPECT_EQ(globals.ValueText("V"), "1");
    globals.UnbindLayers();
    EXPECT_EQ(globals.GetVariable("V")->GetLayer(), nullptr);
    globals.BindLayers();
    // Binding starts again from the kept name. The loop ended with "Gone", which matches no layer,
    // so the variable returns to the root.
    EXPECT_EQ(globals.GetVariable("V")->GetLayer(), manager.GetRootLayer());
}

TEST_F(VariablesTest, WithoutAutomaticUpdateAVariableKeepsItsFirstValueUntilTheCachesAreReset) {
    globals.AddVariable("Here", Handler(48), "X()", "Top");
    EXPECT_EQ(Real(Eval("Here", 1)), 1.0);
    EXPECT_EQ(Real(Eval("Here", 2)), 2.0);
    project.automatic = 0;
    // The value 2 from the call before is not reused: the first evaluation after automatic update
    // goes off computes 3, and that is the value kept.
    EXPECT_EQ(Real(Eval("Here", 3)), 3.0);
    EXPECT_EQ(Real(Eval("Here", 4)), 3.0);
    globals.ResetCaches();
    EXPECT_EQ(Real(Eval("Here", 5)), 5.0);
    // The reset empties the cache once and does not turn caching off, so the 5 just computed is
    // kept in turn.
    EXPECT_EQ(Real(Eval("Here", 6)), 5.0);
    // Setting the variable drops its cache as well.
    globals.SetVariable("Here", Handler(48), "X() + 10", "Top");
    EXPECT_EQ(Real(Eval("Here", 7)), 17.0);
    project.automatic = 1;
    // With automatic update on again the kept 17 is passed over, and 8 + 10 is computed.
    EXPECT_EQ(Real(Eval("Here", 8)), 18.0);
}

TEST_F(VariablesTest, VariablesThatLeadBackToThemselvesEndInNaN) {
    globals.AddVariable("A", Handler(48), "A + 1", "");
    globals.AddVariable("B", Handler(48), "C * 2", "");
    globals.AddVariable("C", Handler(32), "B + 1", "");
    // A names itself, while B and C name each other across two types. The evaluation must end
    // instead of recursing without limit, and the NaN must survive the conversion to integer and
    // the added 1.
    for (const char* text : {"A", "B", "C + 1"}) EXPECT_EQ(Eval(text).Mark(), valuetype::kNaN) << text;
    std::string problem;
    // The check passes because the text of A parses; a circle shows up only when the variable is
    // evaluated.
    EXPECT_EQ(globals.CheckVariable("A", problem), 1);
}

TEST_F(VariablesTest, CheckingReportsTextsThatDoNotParse) {
    globals.AddVariable("Bad", Handler(48), "1 +", "");
    globals.AddValueVariable("Value", 48);
    std::string problem;
    EXPECT_EQ(globals.CheckVariable("Bad", problem), 0);
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(Eval("Bad").Mark(), valuetype::kNaN);
    // The answer 0 has more than one meaning: a text that does not parse, a value variable, which
    // has no text to check, or a name that is not there.
    EXPECT_EQ(globals.CheckVariable("Value", problem), 0);
    EXPECT_EQ(globals.CheckVariable("Absent", problem), 0);
}

TEST_F(VariablesTest, ValueVariablesHoldTheirValue) {
    // AddValueVariable answers 1 for a new name and, as shown below, 0 when it replaced a
    // variable.
    EXPECT_EQ(globals.AddValueVariable("Flag", 16), 1);
    EXPECT_EQ(globals.TypeCode("Flag"), 16);
    EXPECT_EQ(globals.ValueText("Flag"), "False");
    EXPECT_EQ(globals.SetValue("flag", GeneralValue::Boolean(true)), 1);
    // SetValue does not create variables; an unknown name is refused with 0.
    EXPECT_EQ(globals.SetValue("Absent", GeneralValue::Boolean(true)), 0);
    EXPECT_EQ(IntOf(Eval("Flag")), 1);
    EXPECT_EQ(globals.ValueOf("FLAG")->IntegerValue(), 1);
    EXPECT_EQ(globals.ValueOf("Absent"), nullptr);
    // A value variable of a name that exists replaces it.
    EXPECT_EQ(globals.AddValueVariable("FLAG", 32), 0);
    EXPECT_EQ(globals.TypeCode("Flag"), 32);
    // The replacement brings its own spelling. This differs from AddVariable, which leaves an
    // existing variable as it is.
    EXPECT_EQ(globals.GetVariable("Flag")->GetName(), "FLAG");
    EXPECT_EQ(globals.LayerName("Flag"), "");
}

TEST_F(VariablesTest, NamesAreListedInTheOrderOfTheirUpperCasedKeys) {
    for (const char* name : {"beta", "Alpha", "_x", "Zed"}) globals.AddVariable(name, Handler(48), "1", "");
    AStringBlock names;
    // ListNames must empty the block first, or the count below would be 5.
    names.InsertAt("left over");
    globals.ListNames(names);
    ASSERT_EQ(names.Count(), 4);
    // In ASCII the underscore comes after "Z" but before "a", so "_x" is last only because the
    // keys are in upper case; lower-case keys would put it first.
    EXPECT_EQ(names[0] + " " + names[1] + " " + names[2] + " " + names[3], "Alpha beta Zed _x");

    AObjectBlock items;
    globals.ListFunctions(items, 0);
    // All the variables share one item, under the context's name as its category.
    ASSERT_EQ(items.Count(), 1);
    auto* item = static_cast<AExprListItemInfo*>(items[0]);
    EXPECT_EQ(item->Category(), "Variables (Global)");
    EXPECT_EQ(item->Names()[3], "_x");
    EXPECT_EQ(item->Rows()[0], "Alpha");
    // The listed item belongs to the caller, who has to delete it.
    delete item;

    globals.RenameVariable("BETA", "Gamma");
    globals.RemoveVariable("ALPHA");
    globals.ListNames(names);
    EXPECT_EQ(names[0] + " " + names[1] + " " + names[2], "Gamma Zed _x");
    globals.DeleteAll();
    AObjectBlock none;
    globals.ListFunctions(none, 0);
    // Without variables no item is made, so no empty category is listed.
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(VariablesTest, RenamingEditsTheTextsAndTheLayerNames) {
    // The variable has the same name as the layer "Top", so one rename has to reach both the uses
    // in texts and the layer names.
    globals.AddVariable("Top", Handler(48), "3", "");
    globals.AddVariable("Twice", Handler(48), "Top * 2 + top", "");
    globals.AddVariable("OnTop", Handler(48), "1", "TOP");
    void* items[] = {globals.GetVariable("Top")};
    globals.BeginRename();
    globals.PrepareRename("Top", "Peak", items);
    globals.ApplyRename("Top", "Peak");
    // The variable itself gets its new name in a separate call, after the texts have been edited.
    globals.RenameVariable("Top", "Peak");
    // Both spellings, "Top" and "top", are replaced by the new name as given.
    EXPECT_EQ(globals.ValueText("Twice"), "Peak * 2 + Peak");
    EXPECT_EQ(globals.LayerName("OnTop"), "Peak");
    // The edited text must still work: 3 * 2 + 3 gives 9.
    EXPECT_EQ(Real(Eval("Twice")), 9.0);
}

TEST_F(VariablesTest, TheTextFormSetsAndAddsVariablesAndWritesThemBack) {
    globals.AddVariable("Pi", Handler(32), "3", "");
    // Brackets hold the type and the layer. A line without them means a real on "No Layer", so Pi
    // changes from integer to real, and the line starting with "#" is passed over.
    EXPECT_EQ(globals.SetFromText("Pi\t=\t3.14159\nDepth\t[Integer, Top] =\t12\n# Skipped = 1\n"), 1);
    EXPECT_EQ(globals.TypeCode("Pi"), 48);
    EXPECT_EQ(globals.LayerName("Pi"), "No Layer");
    EXPECT_EQ(IntOf(Eval("Depth")), 12);
    EXPECT_EQ(globals.GetVariable("Depth")->GetLayer(), Layer("Top"));
    globals.AddValueVariable("Old", 32);
    std::string text;
    globals.FormatText(text);
    // Variables are written in key order with CR LF line ends. The brackets are left out for Pi, a
    // real on "No Layer"; Old has an empty layer name, which is a different case and is written as
    // "[Integer, ]".
    EXPECT_EQ(text, "Depth\t[Integer, Top] =\t12\r\nOld\t[Integer, ] =\t0\r\nPi\t=\t3.14159\r\n");
}

// --- Project file ---

class VariablesStreamTest : public VariablesTest {
protected:
    // Writes with the body, then stamps the version into the header.
    void WriteAs(int version, const std::function<void(AStream&)>& body) {
        streamtest::WriteThrough(file, 1, body);
        const std::string text = std::to_string(version);
        // As many bytes are replaced as the number has digits, so the file keeps its length and
        // the body stays in place.
        file.bytes.replace(0, text.size(), text);
    }
    void ReadInto(AVariableFunCx& target) {
        streamtest::ReadThrough(file, 1, [&](AStream& in) { target.ReadVariables(in); });
    }

    MemoryFile file;
};

TEST_F(VariablesStreamTest, VariablesComeBackFromTheProjectFile) {
    globals.AddVariable("Depth", Handler(32), "X() * 2", "Top");
    globals.AddVariable("Free", Handler(48), "1", "No Layer");
    streamtest::WriteThrough(file, 1, [&](AStream& out) { globals.WriteVariables(out); });
    // The second context uses the same manager, so the layer names in the file lead to the same
    // layers.
    AVariableFunCx read("Variables (Global)", &manager);
    ReadInto(read);
    std::string original, copy;
    globals.FormatText(original);
    read.FormatText(copy);
    EXPECT_EQ(copy, original);
    EXPECT_EQ(read.GetVariable("Depth")->GetLayer(), Layer("Top"));
    // TearDown unbinds only globals; a context local to a test has to be unbound before the test
    // ends.
    read.UnbindLayers();
}

TEST_F(VariablesStreamTest, ValueVariablesAreSavedAsTheLiteralsOfTheirValues) {
    // Truth values evaluate to the integers 0 and 1.
    const struct {
        std::int32_t code;
        GeneralValue value;
        std::int32_t evaluatedCode;
    } cases[] = {{48, GeneralValue::Real(0.1), 48},
                 {48, GeneralValue::Real(-1.0e-300), 48},
                 {32, GeneralValue::Integer(-7), 32},
                 {16, GeneralValue::Boolean(true), 32},
                 {4160, GeneralValue::Text("say \"hi\"\tback\\"), 4160}};
    // The values are hard to write as literals: 0.1 needs enough digits to come back exactly,
    // -1.0e-300 has a sign and an exponent, and the text holds quotes, a tab and a final
    // backslash.
    for (const auto& c : cases) {
        // From the second pass on this replaces the V of the pass before, so one variable is
        // written each time.
        globals.AddValueVariable("V", c.code);
        globals.SetValue("V", c.value);
        streamtest::WriteThrough(file, 1, [&](AStream& out) { globals.WriteVariables(out); });
        AVariableFunCx read("Variables (Global)", &manager);
        project.globals = &read;
        ReadInto(read);
        ASSERT_EQ(read.CountVariables(), 1);
        // The declared type survives even where evaluation gives another: the truth value is still
        // declared 16 but evaluates to code 32.
        EXPECT_EQ(read.TypeCode("V"), c.code);
        GeneralValue value;
        read.EvaluateVariable(read.GetVariable("V"), manager.GetRootLayer()->GetEvaluateContext(), value);
        EXPECT_EQ(value.TypeCode(), c.evaluatedCode);
        if (c.code == 4160) {
            EXPECT_EQ(*value.TextValue(), *c.value.TextValue());
        } else if (c.code == 48) {
            EXPECT_EQ(value.RealValue(), c.value.RealValue());
        } else {
            EXPECT_EQ(value.IntegerValue(), c.value.IntegerValue());
        }
        read.UnbindLayers();
        // The fixture's file is shared by the passes, so each one starts with an empty file.
        file = MemoryFile();
    }
}

TEST_F(VariablesStreamTest, OlderFilesHoldValuesOrTextsWithoutLayerNames) {
    // Before expression texts: each value in its handler's encoding.
    WriteAs(73, [](AStream& out) {
        // Layout of version 73: the number of variables, then for each its name, type code and
        // value.
        out.WriteInt(2);
        out.WriteString("Wells");
        out.WriteInt(32);
        Handler(32)->WriteValue(out, GeneralValue::Integer(12));
        out.WriteString("Label");
        out.WriteInt(4160);
        Handler(4160)->WriteValue(out, GeneralValue::Text("North"));
    });
    AVariableFunCx values("Variables (Global)", &manager);
    ReadInto(values);
    // An entry with a stored value becomes a value variable, not an expression with that value as
    // its text.
    EXPECT_EQ(values.GetVariable("Wells")->GetKind(), AVariableRec::kValueVariable);
    EXPECT_EQ(values.ValueOf("Wells")->IntegerValue(), 12);
    EXPECT_EQ(values.ValueText("Label"), "North");

    // Expression texts without layer names: evaluated on the root.
    file = MemoryFile();
    WriteAs(74, [](AStream& out) {
        out.WriteInt(1);
        out.WriteString("Depth");
        // The 999 does not survive reading; the variable comes back with code 48.
        out.WriteInt(999);
        out.WriteString("4 * 2");
    });
    AVariableFunCx texts("Variables (Global)", &manager);
    ReadInto(texts);
    EXPECT_EQ(texts.TypeCode("Depth"), 48);
    EXPECT_EQ(texts.LayerName("Depth"), "");
    // The empty layer name leads to the root, as it does for a variable added by hand.
    EXPECT_EQ(texts.GetVariable("Depth")->GetLayer(), manager.GetRootLayer());
    texts.UnbindLayers();
}

TEST_F(VariablesStreamTest, ACountBeyondTheBytesLeftIsRefused) {
    // The file claims 1000 variables but holds none. The read must end with an error and leave the
    // context empty.
    streamtest::WriteThrough(file, 1, [](AStream& out) { out.WriteInt(1000); });
    AVariableFunCx read("Variables (Global)", &manager);
    const kit::ErrorRecord error = streamtest::ErrorOf([&] { ReadInto(read); });
    EXPECT_EQ(error.code, -996);
    EXPECT_EQ(read.CountVariables(), 0);
}

}  // namespace
