// The template run time: block links, writing and wrapping, macros and tag
// references, scopes, the standard evaluation, variables, output paths and
// the clean-up of a run.  Items whose own work is not under test here are
// replaced by probes that act on the running template.
#include "document/functions/AVariableFunCx.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/ALayerManager.h"
#include "export/AEvalExportItem.h"
#include "export/AExportTemplate.h"
#include "export/AFileExportOutput.h"
#include "export/AIfExportItem.h"
#include "export/ALoopExportItem.h"
#include "export/AMemoryExportOutput.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/AProgressDialog.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AErrorState.h"
#include "framework/base/GeneralValue.h"
#include "kit/core/err.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <set>
#include <vector>

#include <sys/resource.h>

namespace {

using Body = std::function<void(AExportTemplate&)>;

// Does what the test asks when it runs.
class AProbeItem : public AFlatExportItem {
public:
    explicit AProbeItem(Body body) : fBody(std::move(body)) {}
    void Execute(AExportTemplate& exportTemplate) override { fBody(exportTemplate); }

private:
    Body fBody;
};

// Jumps back to an item until it ran `times` times.
Body Repeat(std::int32_t target, int times) {
    // The count is shared because std::function may copy the closure. With `times` 3 it reaches 1,
    // 2 and 3 and jumps back twice, so the stretch runs three times. It is not reset, so a second
    // run of the same template would not jump.
    auto count = std::make_shared<int>(0);
    return [=](AExportTemplate& t) {
        if (++*count < times) t.JumpTo(target);
    };
}

// Evaluates the expression of the EVAL item at the index (an item's, so
// that the template forgets its parsed forms with those of the other items).
Body EvaluateEval(std::int32_t index, std::vector<double>& seen) {
    // `seen` is held by reference and must outlive the run. An index that does not name an EVAL
    // item makes the cast throw instead of evaluating something else.
    return [index, &seen](AExportTemplate& t) {
        GeneralValue value;
        t.EvaluateItemExpression(dynamic_cast<AEvalExportItem&>(*t.ItemAt(index)).Expression(), value);
        seen.push_back(expr::PlainReal(value, nullptr));
    };
}

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class AExportTemplateTest : public testing::Test {
protected:
    void SetUp() override { layer = manager.AddLayer("Wells", "Information", nullptr); }
    void TearDown() override {
        // Ends the life of the layers, so `layer` and any formula handed to it must not be used
        // after this.
        manager.DeleteLayerTree();
        ERR_Clear();
    }

    // The template of the text with its "#" lines, in order, replaced by
    // the probes.
    std::unique_ptr<AExportTemplate> Make(const std::string& text, std::vector<Body> probes = {}) {
        auto t = std::make_unique<AExportTemplate>(text);
        std::size_t next = 0;
        // Replacing keeps the index, so block links and positions counted in the text stay valid.
        // Once the probes run out, further "#" lines stay comments; too few "#" lines fail the
        // check below.
        for (std::int32_t i = 0; i < t->CountItems() && next < probes.size(); ++i) {
            if (t->ItemAt(i)->ItemKind() == kCommentExportItem)
                t->ReplaceItem(i, std::make_unique<AProbeItem>(std::move(probes[next++])));
        }
        EXPECT_EQ(next, probes.size()) << "too few # lines for the probes";
        // Files go to memory unless a test sets another opener. The progress dialog is switched
        // off as well; the one test that shows it opens the resource library first.
        t->SetOutputOpener(&outputs);
        t->SetShowsProgress(false);
        return t;
    }

    void Run(AExportTemplate& t, std::int32_t wrap = 0, const std::string& delimiter = ", ") {
        // The path given here supplies both the folder for relative names and the base name
        // macros: "File: out" becomes /export/out, and $BASENAME$ gives Model.exp. A width of 0
        // means no wrapping.
        t.Run(layer, "/export/Model.exp", delimiter, wrap);
    }

    ALayerManager manager;
    ALayer* layer = nullptr;
    AMemoryExportOutput outputs;
};

// The items are 0 If, 1 Else, 2 End if, 3 Loop, 4 If, 5 End if and 6 End loop.
TEST_F(AExportTemplateTest, LinksBlocksByIndex) {
    auto t = Make("If: 1\nElse\nEnd if\nLoop: Nodes\nIf: 0\nEnd if\nEnd loop");
    auto& withElse = dynamic_cast<AIfExportItem&>(*t->ItemAt(0));
    // A false condition continues after the Else, not on it. The Else is item 1, so the target is
    // 2, which here happens to be the End if as well. Without an Else the target is the End if
    // itself.
    EXPECT_EQ(withElse.FalseTarget(), 2);
    EXPECT_EQ(withElse.EndIndex(), 2);
    EXPECT_EQ(dynamic_cast<AElseExportItem&>(*t->ItemAt(1)).EndIndex(), 2);
    EXPECT_EQ(dynamic_cast<ALoopExportItem&>(*t->ItemAt(3)).EndIndex(), 6);
    EXPECT_EQ(dynamic_cast<AEndLoopExportItem&>(*t->ItemAt(6)).LoopIndex(), 3);
    auto& withoutElse = dynamic_cast<AIfExportItem&>(*t->ItemAt(4));
    EXPECT_EQ(withoutElse.FalseTarget(), 5);
    EXPECT_EQ(withoutElse.EndIndex(), 5);
    EXPECT_TRUE(t->IsValid());
    // Validity needs at least some content and closed blocks: an empty text and a File without its
    // End file both fail.
    EXPECT_FALSE(Make("")->IsValid());
    EXPECT_FALSE(Make("File: a")->IsValid());
}

// Twenty characters at width 10 end with a break already written by the wrapping, so the EndLine
// that follows must add nothing. After "abc" the line is still open and EndLine closes it.
TEST_F(AExportTemplateTest, WrapsAtTheWidthAndEndsLinesOnce) {
    const std::string ten = "0123456789";
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {ten + ten + "abcde", ten + "\n" + ten + "\nabcde\n"},
             {ten + ten, ten + "\n" + ten + "\n"},
             {"abc", "abc\n"}}) {
        auto t = Make("File: out\n#\n#\nEnd file",
                      {[&](AExportTemplate& t) { t.WriteText(text, 0, 0, 0); }, [](AExportTemplate& t) { t.EndLine(); }});
        Run(*t, 10);
        // All three rounds write the same path in the same memory output, so the comparison also
        // needs an opened file to start empty rather than continue the previous text.
        EXPECT_EQ(outputs.Text("/export/out"), expected) << text;
    }
}

TEST_F(AExportTemplateTest, WrapWidthOfTheWriteAndDelimiters) {
    auto t = Make("File: out\n#\nEnd file", {[](AExportTemplate& t) {
                      // The numbers after the text are the delimiters before it, the delimiters
                      // after it and the width for this write alone, where 0 falls back to the
                      // template's width. The column carries over from one write to the next.
                      t.WriteText("abc", 2, 1, 4);  // ;;abc; at 4: ";;ab" "\n" "c;"
                      t.WriteText("xy", 0, 0, 0);   // the template's 6: "c;xy" fits
                      // A line end inside the text starts the column again. The "z" completes
                      // "c;xyz", then "123456" fills the width of 6 and breaks, and "78" stays
                      // open until EndLine.
                      t.WriteText("z\n12345678", 0, 0, 0);
                      t.EndLine();
                  }});
    Run(*t, 6, ";");
    EXPECT_EQ(outputs.Text("/export/out"), ";;ab\nc;xyz\n123456\n78\n");
}

TEST_F(AExportTemplateTest, TextOutsideEveryFileIsDropped) {
    // The write comes before the file is opened. It must neither fail nor be held back for the
    // next file, which therefore stays empty.
    auto t = Make("#\nFile: out\nEnd file", {[](AExportTemplate& t) { t.WriteText("lost", 0, 0, 0); }});
    Run(*t);
    EXPECT_EQ(outputs.Text("/export/out"), "");
}

TEST_F(AExportTemplateTest, FixedMacrosInAnyCase) {
    std::string seen;
    auto t = Make("File: out\n#\nEnd file", {[&](AExportTemplate& t) {
                      // The pairing to keep is $CR$ for "\n" and $LF$ for "\r", whatever the names
                      // suggest. Mixed spellings show that case is ignored, and $baseNameExt$
                      // includes the dot.
                      seen = t.ExpandMacros("a$delimiter$b$Cr$c$LF$d$ht$e|$basename$|$BaseNameNoExt$|$baseNameExt$|$layer$");
                  }});
    Run(*t, 0, ";");
    EXPECT_EQ(seen, "a;b\nc\rd\te|Model.exp|Model|.exp|Wells");
    // A run leaves no macro behind.
    EXPECT_EQ(t->ExpandMacros("$CR$"), "$CR$");
}

TEST_F(AExportTemplateTest, LaterMacrosFirstAndValuesExpandedByEarlierOnes) {
    std::string seen;
    auto t = Make("File: out\n#\nEnd file", {[&](AExportTemplate& t) {
                      // The macros are tried from the last defined to the first, one pass each.
                      // "$c$" becomes "$a$$c$", then "$B$" becomes "b", then "$a$" becomes
                      // "[$B$]". That inner $B$ stays, since its pass is already over.
                      t.DefineMacro("$A$", "[$B$]");
                      t.DefineMacro("$B$", "b");
                      t.DefineMacro("$C$", "$a$$c$");
                      seen = t.ExpandMacros("$c$ $B$ $$");
                      // One pop for each definition above, so the macros that the run itself
                      // defined are uncovered again and not removed.
                      for (int i = 0; i < 3; ++i) t.PopMacro();
                  }});
    Run(*t);
    // $C$ first (its value is not searched again for $C$), then $B$, then $A$.
    EXPECT_EQ(seen, "[$B$]$c$ b $$");
}

// A kept expansion is used again only under the same macro names and with
// the same values of the macros it replaced; every step is checked against
// a fresh expansion of the same text.
TEST_F(AExportTemplateTest, KeptExpansionsFollowNamesAndValues) {
    AItemExpression item;
    item.SetText("$a$-$B$;$x$");
    // Steps act on the macros left by the steps before, so adding or moving one changes what the
    // later ones must expect.
    struct Step {
        std::function<void(AExportTemplate&)> change;
        const char* expanded;
    };
    const Step steps[] = {
        {[](AExportTemplate& t) { t.DefineMacro("$A$", "1"); }, "1-$B$;$x$"},
        {[](AExportTemplate& t) { t.DefineMacro("$B$", "2"); }, "1-2;$x$"},
        {[](AExportTemplate& t) { t.SetMacroValue("3"); }, "1-3;$x$"},
        {[](AExportTemplate& t) { t.SetMacroValue("2"); }, "1-2;$x$"},
        // Another name at the same depth, then the first name again.
        {[](AExportTemplate& t) {
             // The depth stays at two, but the second name is now $C$. The text does not mention
             // it, so $B$ must come back unreplaced although the value is the same "2" as before.
             t.PopMacro();
             t.DefineMacro("$C$", "2");
         },
         "1-$B$;$x$"},
        {[](AExportTemplate& t) {
             // Defining the name in lower case still replaces $B$. The expansion kept for the
             // value 2 must not be used for 5.
             t.PopMacro();
             t.DefineMacro("$b$", "5");
         },
         "1-5;$x$"},
        // A value that names an earlier macro, and a macro the text gains
        // only through another's value.
        {[](AExportTemplate& t) { t.SetMacroValue("$x$"); }, "1-$x$;$x$"},
        {[](AExportTemplate& t) {
             // $B$ is defined last and so replaced first, giving "1-$x$;$x$". The pass for $X$
             // then turns both places into "x".
             t.PopMacro();
             t.DefineMacro("$X$", "x");
             t.DefineMacro("$B$", "$x$");
         },
         "1-x;x"},
        {[](AExportTemplate& t) {
             // Removes $B$ and $X$ and brings back $B$ alone with the same value. An expansion
             // reused on the strength of that value would wrongly give "1-x;x".
             t.PopMacro();
             t.PopMacro();
             t.DefineMacro("$B$", "$x$");
         },
         "1-$x$;$x$"},
        {[](AExportTemplate& t) { t.SetMacroValue("7"); }, "1-7;$x$"},
    };
    std::vector<std::string> kept;
    std::vector<std::string> fresh;
    auto t = Make("File: out\n#\nEnd file", {[&](AExportTemplate& t) {
                      for (const Step& step : steps) {
                          step.change(t);
                          kept.push_back(t.ExpandKept(item));
                          fresh.push_back(t.ExpandMacros(item.GetText()));
                      }
                  }});
    Run(*t);
    // Stops here if the probe did not run through all steps, since the loop below indexes both
    // lists by step.
    ASSERT_EQ(kept.size(), std::size(steps));
    for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(kept[i], steps[i].expanded) << "step " << i;
        EXPECT_EQ(kept[i], fresh[i]) << "step " << i;
    }
}

TEST_F(AExportTemplateTest, TagReferences) {
    layer->GetLayerInfo().AddTag("Alpha", "A1");
    // The value holds a macro itself, which must be replaced after the tag is looked up:
    // "$TAG(Unit)$" ends as "m" and a line end.
    layer->GetLayerInfo().AddTag("unit", "m$CR$");
    std::string seen;
    auto t = Make("File: out\n#\nEnd file", {[&](AExportTemplate& t) {
                      // An unknown tag leaves its reference as written, while asking whether it
                      // exists gives 0. The last reference has no closing part and is copied
                      // unchanged.
                      seen = t.ExpandMacros("$tag(alpha)$ $TAG(Unit)$ $TAG(nope)$ $HasTag(ALPHA)$ $HASTAG(nope)$ $TAG(x");
                  }});
    Run(*t);
    EXPECT_EQ(seen, "A1 m\n $TAG(nope)$ 1 0 $TAG(x");
}

TEST_F(AExportTemplateTest, LayerTagWinsOverParameterTag) {
    layer->GetLayerInfo().AddTag("Shared", "layer");
    AStringBlock names;
    AStringBlock values;
    // Names and values are added pair by pair, because they are matched by position: "shared" with
    // "parameter" and "Own" with "p-own". Both blocks must live while the scope points to them.
    names.InsertAt("shared");
    values.InsertAt("parameter");
    names.InsertAt("Own");
    values.InsertAt("p-own");
    std::string inside;
    std::string after;
    AItemExpression tagged;
    tagged.SetText("$tag(OWN)$ $HasTag(own)$");
    std::string keptInside;
    std::string keptAfter;
    auto t = Make("File: out\n#\n#\nEnd file",
                  {[&](AExportTemplate& t) {
                       t.BeginScopeWithTags("$PARAMETER$", nullptr);
                       t.SetScopeValues("Conductivity", nullptr, nullptr, &names, &values);
                       // "Shared" exists in both places and the layer's value is taken. "own" is
                       // missing on the layer, so the lookup goes on to the parameter's tags.
                       inside = t.ExpandMacros("$TAG(Shared)$ $TAG(own)$ $HASTAG(own)$ $Parameter$");
                       keptInside = t.ExpandKept(tagged);
                       t.EndScopeWithTags();
                   },
                   [&](AExportTemplate& t) {
                       // With the scope ended, neither the parameter's tags nor its macro may be
                       // found, so the references stay as text.
                       after = t.ExpandMacros("$TAG(own)$ $HASTAG(own)$ $PARAMETER$");
                       keptAfter = t.ExpandKept(tagged);
                   }});
    Run(*t);
    EXPECT_EQ(inside, "layer p-own 1 Conductivity");
    EXPECT_EQ(after, "$TAG(own)$ 0 $PARAMETER$");
    // Tags change with the scopes, whatever the macros: expanded every time.
    EXPECT_EQ(keptInside, "p-own 1");
    EXPECT_EQ(keptAfter, "$tag(OWN)$ 0");
}

TEST_F(AExportTemplateTest, ScopesRestoreObjectsAndMasks) {
    auto* other = manager.AddLayer("Rivers", "Information", nullptr);
    auto t = Make("File: out\nIf: 1\n#\nEnd if\nEnd file", {[&](AExportTemplate& t) {
                      EXPECT_EQ(t.CurrentObject(), layer);
                      EXPECT_EQ(t.RootObject(), layer);
                      EXPECT_EQ(t.EnclosingObjectKindMask(), 0);
                      // Set before the scope begins, so that EndScope has to bring back 7 and not
                      // merely a fresh context. The value 99 below must be lost along with the
                      // scope.
                      t.EvaluationContext().fKey1 = 7;
                      t.BeginScope("$NODE$", nullptr);
                      t.SetMacroValue("12");
                      t.SetCurrentObject(other);
                      t.EvaluationContext().fKey1 = 99;
                      EXPECT_EQ(t.ExpandMacros("n$node$"), "n12");
                      EXPECT_EQ(t.CurrentObject(), other);
                      t.EndScope();
                      EXPECT_EQ(t.CurrentObject(), layer);
                      EXPECT_EQ(t.EvaluationContext().fKey1, 7);
                      EXPECT_EQ(t.ExpandMacros("$NODE$"), "$NODE$");
                  }});
    Run(*t);
}

TEST_F(AExportTemplateTest, BadExpressionReportedOnEveryIteration) {
    auto t = Make("File: out\nEval: 1 +\n#\nEval: 2\nEnd file", {Repeat(1, 3)});
    Run(*t);
    const std::string message = "Line 2:\nBad expression encountered: \"1 +\".\nError:\n";
    EXPECT_EQ(Occurrences(t->GetErrors(), message), 3) << t->GetErrors();
    EXPECT_EQ(t->GetErrors().substr(0, message.size()), message);
    EXPECT_EQ(t->GetErrors().back(), '\n');
}

TEST_F(AExportTemplateTest, ExpressionsParsedOncePerExpandedText) {
    AItemExpression expression;
    expression.SetText("$NODE$ * 2");
    std::vector<double> values;
    std::size_t kept = 0;
    auto t = Make("File: out\n#\n#\nEnd file",
                  {[&](AExportTemplate& t) { t.BeginScope("$NODE$", nullptr); },
                   [&](AExportTemplate& t) {
                       // Five evaluations need only three parsed texts: "1 * 2", "2 * 2" and "3 *
                       // 2". The repeated nodes 1 and 2 must find theirs again, so the count stays
                       // at 3.
                       for (int node : {1, 2, 1, 2, 3}) {
                           t.SetMacroValue(std::to_string(node));
                           GeneralValue value;
                           t.EvaluateItemExpression(expression, value);
                           values.push_back(expr::PlainReal(value, nullptr));
                       }
                       kept = expression.KeptCount();
                       // The scope was opened by the previous probe. It stays open from item to
                       // item until this matching call closes it.
                       t.EndScope();
                   }});
    Run(*t);
    EXPECT_EQ(values, (std::vector<double>{2, 4, 2, 4, 6}));
    EXPECT_EQ(kept, 3u);
    EXPECT_EQ(t->GetErrors(), "");
}

// An item's kept expansion whose text is made again in the same place (a
// new value taking the room of the oldest) is parsed again: the parsed text
// found by place follows the expansions.  Each value is checked against
// its own evaluation.
TEST_F(AExportTemplateTest, ExpansionsMadeAgainInTheSamePlaceAreParsedAgain) {
    AItemExpression item;
    item.SetText("$V$ * 3");
    std::vector<double> values;
    // Eight different values come first, then old and new ones are mixed. Going from 7 to 0 must
    // give 0 and not 21, which is what a parsed text found by its place alone could return.
    const std::vector<int> sequence = {0, 1, 2, 3, 4, 5, 6, 7, 0, 8, 0, 9, 8, 1};
    auto t = Make("File: out\n#\nEnd file", {[&](AExportTemplate& t) {
                      // SetMacroValue changes the macro defined last, so one must exist before the
                      // loop; its empty value is never evaluated.
                      t.DefineMacro("$V$", "");
                      for (const int v : sequence) {
                          t.SetMacroValue(std::to_string(v));
                          GeneralValue value;
                          t.EvaluateExpanded(item, t.ExpandKept(item), value);
                          values.push_back(expr::PlainReal(value, nullptr));
                      }
                      t.PopMacro();
                  }});
    Run(*t);
    ASSERT_EQ(values.size(), sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i) EXPECT_EQ(values[i], sequence[i] * 3.0) << "step " << i;
    EXPECT_EQ(t->GetErrors(), "");
}

// Texts met again in any order, among more than the few kept at hand, each
// give the expression parsed from them, also after the store started afresh.
TEST_F(AExportTemplateTest, TextsMetAgainGiveTheirOwnExpressions) {
    AItemExpression expression;
    bool valid = false;
    const std::string* message = nullptr;
    // Six different texts in an uneven order, with some met again at once and others after several
    // more, so that both near and distant repeats are looked up.
    const std::vector<std::string> texts = {"1", "2", "3", "4", "5", "6", "2", "6", "1", "5", "1", "1", "4", "3"};
    for (int round = 0; round < 2; ++round) {
        for (const std::string& text : texts) {
            // The reference belongs to the store of the expression, which is bounded. It is used
            // here before the next Prepare can drop it.
            AExpression& parsed = expression.Prepare(text, nullptr, valid, message);
            EXPECT_TRUE(valid) << text;
            EXPECT_EQ(parsed.Text(), text);
            AEvaluateContext context;
            GeneralValue value;
            parsed.Evaluate(context, value);
            EXPECT_EQ(expr::PlainReal(value, nullptr), std::stod(text)) << text;
        }
        // The texts "7 + 0" to "7 + 299" crowd the store between the rounds. None equals a text of
        // the list, so a mix-up in the second round would show as a wrong value.
        for (int i = 0; i < 300; ++i) expression.Prepare("7 + " + std::to_string(i), nullptr, valid, message);
    }
    // Another handler is another expression of the same text.
    AExpression& real = expression.Prepare("2", nullptr, valid, message);
    // The handler is part of what identifies a kept expression. Asking again without one must
    // return the first object, so the integer form has not taken its place.
    AExpression& integer = expression.Prepare("2", nullptr, valid, message, expr::IntegerHandler());
    EXPECT_NE(&real, &integer);
    EXPECT_EQ(&expression.Prepare("2", nullptr, valid, message), &real);
}

// A text set again in the same place is parsed again: the expression last
// used is known by its place in the text only until the text changes.
TEST_F(AExportTemplateTest, TextSetAgainIsParsedAgain) {
    AItemExpression expression;
    bool valid = false;
    const std::string* message = nullptr;
    AEvaluateContext context;
    // The texts have the same length, so a new one can occupy the very place of the old. Setting
    // "2" twice also covers a change that leaves the content equal.
    for (const char* text : {"1", "2", "2", "3"}) {
        expression.SetText(text);
        AExpression& parsed = expression.Prepare(expression.GetText(), nullptr, valid, message);
        GeneralValue value;
        parsed.Evaluate(context, value);
        EXPECT_EQ(expr::PlainReal(value, nullptr), std::stod(text)) << text;
    }
}

TEST_F(AExportTemplateTest, StoreOfParsedTextsIsBounded) {
    AItemExpression expression;
    bool valid = false;
    const std::string* message = nullptr;
    // Held only for the comparison that follows; the thousand texts after it may push this
    // expression out of the store.
    AExpression& first = expression.Prepare("1", nullptr, valid, message);
    EXPECT_TRUE(valid);
    EXPECT_EQ(&expression.Prepare("1", nullptr, valid, message), &first);
    for (int i = 0; i < 1000; ++i) expression.Prepare(std::to_string(i), nullptr, valid, message);
    EXPECT_LE(expression.KeptCount(), AItemExpression::kMaxKept);
    // The calls before this one succeeded, so `valid` has to be actively set to false, and the
    // message must point to a text that explains the failure.
    expression.Prepare("1 +", nullptr, valid, message);
    EXPECT_FALSE(valid);
    EXPECT_FALSE(message->empty());
}

TEST_F(AExportTemplateTest, VariablesReachExpressionsAndEachRunStartsEmpty) {
    std::vector<double> seen;
    std::vector<int> fresh;
    auto define = [&](AExportTemplate& t) {
        // Looked up before it is defined, so both runs must note 1: a variable left over from the
        // first run would give 0 in the second.
        fresh.push_back(t.FindVariable("count") == nullptr ? 1 : 0);
        // Defined as COUNT, set as count and read as Count: the name is matched without regard to
        // case. Setting a name that was never defined returns 0.
        EXPECT_EQ(t.DefineVariable("COUNT", expr::RealHandler()->GetTypeCode()), 1);
        GeneralValue value;
        expr::SetReal(value, 2.5);
        EXPECT_EQ(t.SetVariable("count", value), 1);
        EXPECT_EQ(t.SetVariable("missing", value), 0);
        EXPECT_EQ(t.VariableType("Count"), expr::RealHandler()->GetTypeCode());
    };
    auto t = Make("File: out\n#\nEval: Count * 2\n#\nEnd file", {define, EvaluateEval(2, seen)});
    Run(*t);
    AVariableFunCx* variables = t->VariablesContext();
    ASSERT_NE(variables, nullptr);
    // The container stays with the template between runs, but it is emptied. The second run must
    // use the same one and not add another, so the count of contexts stays at 1.
    EXPECT_EQ(variables->CountVariables(), 0);
    Run(*t);
    EXPECT_EQ(t->VariablesContext(), variables);
    EXPECT_EQ(t->CountFunctionContexts(), 1);
    EXPECT_EQ(fresh, (std::vector<int>{1, 1}));
    EXPECT_EQ(seen, (std::vector<double>{5, 5}));
    EXPECT_EQ(t->GetErrors(), "");
    // The layer's functions no longer lead to the template.
    XFunctionAware* top = layer->FunctionAware();
    while (top->GetParent() != nullptr) top = top->GetParent();
    EXPECT_NE(top, static_cast<XFunctionAware*>(t.get()));
}

TEST_F(AExportTemplateTest, ReplacedVariableIsParsedAgain) {
    std::vector<double> seen;
    // Called directly, this replaces a variable of the same name with a fresh one. The first
    // evaluation gives 4 + 1 = 5; after the second definition v is 0 again and the result is 1.
    auto define = [](AExportTemplate& t) { t.DefineVariable("v", expr::IntegerHandler()->GetTypeCode()); };
    auto set = [](AExportTemplate& t) {
        GeneralValue value;
        expr::SetInteger(value, 4);
        t.SetVariable("v", value);
    };
    // The EVAL's expression is evaluated again after the variable was
    // replaced: under AddressSanitizer a tree kept from before would read
    // the freed variable.
    auto t = Make("File: out\n#\n#\nEval: v + 1\n#\n#\n#\nEnd file",
                  {define, set, EvaluateEval(3, seen), define, EvaluateEval(3, seen)});
    Run(*t);
    EXPECT_EQ(seen, (std::vector<double>{5, 1}));
    EXPECT_EQ(t->GetErrors(), "");
}

TEST_F(AExportTemplateTest, ParameterFormulaNamingAVariableIsParsedAgainAfterTheRun) {
    // The layer's parameter list owns the formula.
    auto* formula = new AExpression();
    formula->SetText("Count * 2");
    layer->AddParameter(ALayer::kLayerParameters, "Depth", "", expr::RealHandler(), formula);
    // Called once the parameter is in the list, before the first evaluation of its formula.
    layer->BindParameterList();
    std::vector<double> seen;
    auto define = [](AExportTemplate& t) {
        t.DefineVariable("Count", expr::RealHandler()->GetTypeCode());
        GeneralValue value;
        expr::SetReal(value, 3);
        t.SetVariable("Count", value);
    };
    // During the run the layer's own formulas see the template's variables.
    auto evaluate = [&](AExportTemplate& t) {
        GeneralValue value;
        // Evaluated through the formula's own pointer, not through a template item, so forgetting
        // the parsed forms of the items would not be enough. Each definition sets Count to 3, and
        // both results are 6.
        formula->Evaluate(t.EvaluationContext(), value);
        seen.push_back(expr::PlainReal(value, nullptr));
    };
    auto t = Make("File: out\n#\n#\n#\n#\nEnd file", {define, evaluate, define, evaluate});
    Run(*t);
    // The second DEFINE replaced the variable: the formula's tree went with
    // the old one (under AddressSanitizer a kept tree would read it freed).
    EXPECT_EQ(seen, (std::vector<double>{6, 6}));
    // After the run the variable is gone: the formula is parsed again and no
    // longer finds it.
    AEvaluateContext context;
    // The context used during the run belongs to the template, so the later evaluation gets one of
    // its own, prepared by the layer.
    layer->SetEvaluateContext(&context, 0, 0);
    GeneralValue value;
    formula->Evaluate(context, value);
    EXPECT_TRUE(value.IsSpecial());
}

TEST_F(AExportTemplateTest, FileNamedByLayerStaysInTheExportFolder) {
    // A step up or an absolute path is allowed when the template spells it out, as in "../up/" and
    // "/abs/", but not when the layer's name brings it in. The empty name counts as such a case,
    // since "$LAYER$/abs" would turn into "/abs".
    struct Case {
        const char* layerName;
        const char* fileText;
        const char* path;  // null: refused
    } cases[] = {
        {"Wells", "File: $LAYER$.txt", "/export/Wells.txt"},
        {"../x", "File: $LAYER$", nullptr},
        {"..", "File: $LAYER$/x", nullptr},
        {"a/b", "File: $LAYER$.txt", nullptr},
        {"Wells", "File: ../up/$LAYER$.txt", "/up/Wells.txt"},
        {"Wells", "File: /abs/$LAYER$", "/abs/Wells"},
        {"", "File: $LAYER$/abs", nullptr},
        {"Wells", "File: sub/./$layer$.dat", "/export/sub/Wells.dat"},
    };
    for (const Case& c : cases) {
        layer->GetLayerInfo().SetName(c.layerName);
        // A new output for each case, so that Paths lists this case's files alone. It is declared
        // before the template that points to it and so outlives it.
        AMemoryExportOutput memory;
        auto t = Make(std::string(c.fileText) + "\n#\nEnd file", {[](AExportTemplate& t) { t.WriteText("x", 0, 0, 0); }});
        t->SetOutputOpener(&memory);
        Run(*t);
        if (c.path == nullptr) {
            // A refusal does not stop the run: the message is noted, no file is opened and the
            // probe's text is dropped.
            EXPECT_TRUE(memory.Paths().empty()) << c.layerName << " " << c.fileText;
            EXPECT_NE(t->GetErrors().find("Line 1:\nOutput file refused: \""), std::string::npos) << t->GetErrors();
        } else {
            EXPECT_EQ(memory.Paths(), std::vector<std::string>{c.path}) << c.fileText;
            EXPECT_EQ(memory.Text(c.path), "x");
            EXPECT_EQ(t->GetErrors(), "");
        }
    }
}

TEST_F(AExportTemplateTest, FilesOnDiskWithLineFeedsAsWritten) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "export-run";
    std::filesystem::create_directories(folder / "inner");
    // From the inner folder this name would lead to "escape" one level up, where the checks below
    // look for it.
    layer->GetLayerInfo().SetName("../escape");
    std::string big(100000, 'v');
    auto t = std::make_unique<AExportTemplate>("File: $BaseName$\n#\nEnd file\nFile: $LAYER$\n#\nEnd file");
    t->ReplaceItem(1, std::make_unique<AProbeItem>([&](AExportTemplate& t) {
        // WriteText copies macros as they are; they are replaced only where ExpandMacros is
        // called, as in the next write. The file therefore starts with a literal "a$CR$b" followed
        // by "\n\r".
        t.WriteText("a$CR$b", 0, 0, 0);
        t.WriteText(t.ExpandMacros("$CR$$LF$"), 0, 0, 0);
        t.WriteText(big, 0, 0, 0);
    }));
    t->ReplaceItem(4, std::make_unique<AProbeItem>([](AExportTemplate& t) { t.WriteText("leak", 0, 0, 0); }));
    t->SetShowsProgress(false);
    t->Run(layer, (folder / "inner" / "model.dat").string(), ", ", 0);
    std::ifstream in(folder / "inner" / "model.dat", std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(written, "a$CR$b\n\r" + big);
    EXPECT_FALSE(std::filesystem::exists(folder / "escape"));
    // The inner folder is the single entry allowed here, so a stray file under any other name
    // would be noticed too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    EXPECT_NE(t->GetErrors().find("Output file refused"), std::string::npos);
}

// A file that cannot be opened stops the run with an error naming it
// (written text would otherwise be lost while the export looked done).
TEST_F(AExportTemplateTest, FileThatCannotBeOpenedStopsTheRunNamingIt) {
    // The folders in this name do not exist, and the run must not create them.
    auto t = std::make_unique<AExportTemplate>("File: no/such/folder/x\n#\nEnd file");
    bool wrote = false;
    t->ReplaceItem(1, std::make_unique<AProbeItem>([&](AExportTemplate& t) {
                       wrote = true;
                       t.WriteText("x", 0, 0, 0);
                   }));
    t->SetShowsProgress(false);
    const std::string folder = testing::TempDir();
    bool failed = false;
    try {
        t->Run(layer, (std::filesystem::path(folder) / "m.exp").string(), ", ", 0);
    } catch (const kit::Failure&) {
        failed = true;
        ERR_Catched();
        ERR_Recover();
    }
    EXPECT_TRUE(failed);
    // The failure comes from the File item itself, so the items inside the block are never
    // reached.
    EXPECT_FALSE(wrote);
    EXPECT_EQ(AErrorState::Code(), 2006);
    EXPECT_EQ(AErrorState::MessageId(), AExportTemplate::kOutputErrorMessage);
    const std::string named = AErrorState::Record().args[0];
    // Trailing slashes of the temporary folder are cut off first: "/tmp/" becomes "/tmp". Only the
    // start and the end are compared, so it does not matter how many slashes join the parts.
    EXPECT_TRUE(named.starts_with(folder.substr(0, folder.find_last_not_of('/') + 1)) &&
                named.ends_with("/no/such/folder/x"))
        << named;
    EXPECT_FALSE(t->IsOutputOpen());
}

// A model file is put in place only when every byte is on disk: a write
// that fails, a folder in the way and a run that stops part-way each leave
// the old file as it was, no temporary file behind, and an error naming the
// file and why.  A whole run replaces the file, keeps its permissions and
// clears what killed runs left.
TEST_F(AExportTemplateTest, AModelFileReplacesTheOldOneOnlyWhenWhole) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / "export-atomic";
    const std::string big(300000, 'n');
    auto readText = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    // Lists every name in the folder, so that a leftover temporary file shows up whatever it is
    // called.
    auto listing = [&folder] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    };
    struct Case {
        std::string name;
        // Runs inside the file, after its first bytes.
        Body fault;
        bool targetIsFolder = false;
        std::string reason;  // "" when the run ends by another error
    };
    // Kept to undo the lowered limit after each case. The cases lower just the soft limit, which a
    // process may raise again up to the hard one.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error that the export can report.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<Case> cases = {
        {"the disk fills",
         [&](AExportTemplate& t) {
             rlimit small = limit;
             small.rlim_cur = 100000;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
             t.WriteText(big, 0, 0, 0);
         },
         false, "File too large"},
        {"the disk fills under short writes",
         [&](AExportTemplate& t) {
             rlimit small = limit;
             small.rlim_cur = 100000;
             ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
             // Each write is 10 characters and the two of the delimiter, 360000 bytes in all. The
             // limit of 100000 is thus met by many small writes and not by one large one.
             for (int i = 0; i < 30000; ++i) t.WriteText("0123456789", 0, 1, 0);
         },
         false, "File too large"},
        {"a folder in the way", [&](AExportTemplate& t) { t.WriteText(big, 0, 0, 0); }, true, "Is a directory"},
        {"the run stops",
         [&](AExportTemplate& t) {
             t.WriteText(big, 0, 0, 0);
             AErrorState::Raise(AErrorState::kCritical, 7, 0);
         },
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path target = folder / "model.dat";
        if (c.targetIsFolder) {
            fs::create_directory(target);
            // The file inside shows afterwards that the folder was not emptied or replaced on the
            // way to the error.
            std::ofstream(target / "inside") << "old";
        } else {
            std::ofstream(target) << "old";
        }
        auto t = Make("File: $BaseName$\n#\n#\nEnd file",
                      {[](AExportTemplate& t) { t.WriteText("first", 0, 0, 0); }, c.fault});
        // Takes away the memory output that Make installed, so this run writes to disk.
        t->SetOutputOpener(nullptr);
        bool failed = false;
        try {
            t->Run(layer, target.string(), ", ", 0);
        } catch (const kit::Failure&) {
            failed = true;
            ERR_Catched();
            ERR_Recover();
        }
        // The limit holds for the whole process, so it is lifted before the checks, whose own
        // output could otherwise fail as well.
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        EXPECT_TRUE(failed);
        // The stopped run ends with the error its probe raised, so the output error and its
        // arguments are expected only where a reason is given.
        if (!c.reason.empty()) {
            EXPECT_EQ(AErrorState::Code(), 2006);
            EXPECT_EQ(AErrorState::MessageId(), AExportTemplate::kOutputErrorMessage);
            EXPECT_EQ(AErrorState::Argument(1), target.string());
            EXPECT_EQ(AErrorState::Argument(2), c.reason);
        }
        // Cleared so that the next case cannot pass on the codes left by this one.
        AErrorState::Clear();
        EXPECT_EQ(readText(c.targetIsFolder ? target / "inside" : target), "old");
        EXPECT_EQ(listing(), std::set<std::string>{"model.dat"});
    }
    std::signal(SIGXFSZ, previousSignal);

    // A whole run: the file replaced with its permissions, the leftover of
    // an earlier killed run gone, nothing else touched.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path target = folder / "model.dat";
    std::ofstream(target) << "old";
    // Read and write for the owner and read for the group, with nothing for others. The new file
    // must take these over and not get the defaults of a fresh file.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::ofstream(folder / (AFileExportOutput::TemporaryPrefix("model.dat") + "Ab12Cd")) << "torn";
    // This leftover belongs to another target, whose export might still be running, so a run for
    // model.dat must leave it alone.
    std::ofstream(folder / (AFileExportOutput::TemporaryPrefix("other.dat") + "Ab12Cd")) << "another file's";
    auto t = Make("File: $BaseName$\n#\nEnd file", {[&](AExportTemplate& t) { t.WriteText(big, 0, 0, 0); }});
    t->SetOutputOpener(nullptr);
    t->Run(layer, target.string(), ", ", 0);
    EXPECT_EQ(readText(target), big);
    // The mask drops the bits beyond read, write and execute, which are not compared here.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(listing(), (std::set<std::string>{"model.dat", AFileExportOutput::TemporaryPrefix("other.dat") + "Ab12Cd"}));
}

TEST_F(AExportTemplateTest, ErrorInARunCleansUpAndPassesOn) {
    auto t = Make("File: out\n#\n#\nEnd file",
                  {[](AExportTemplate& t) {
                       t.DefineVariable("v", 48);
                       t.WriteText("kept", 0, 0, 0);
                   },
                   [](AExportTemplate&) { AErrorState::Fail(); }});
    bool failed = false;
    try {
        Run(*t);
    } catch (const kit::Failure& failure) {
        failed = true;
        ERR_Catched();
        ERR_Recover();
    }
    EXPECT_TRUE(failed);
    // Raised without a record of its own: the run's message.
    EXPECT_EQ(AErrorState::Severity(), 3);
    EXPECT_EQ(AErrorState::Code(), 2006);
    EXPECT_EQ(AErrorState::MessageId(), 2021);
    // The memory output keeps what was written before the failure. Putting back an old file
    // belongs to the output on disk, which is tested separately.
    EXPECT_EQ(outputs.Text("/export/out"), "kept");
    // The clean-up after a failure must match that of a normal run: variables gone, file closed
    // and the layer's functions detached from the template.
    EXPECT_EQ(t->VariablesContext()->CountVariables(), 0);
    EXPECT_FALSE(t->IsOutputOpen());
    XFunctionAware* top = layer->FunctionAware();
    while (top->GetParent() != nullptr) top = top->GetParent();
    EXPECT_NE(top, static_cast<XFunctionAware*>(t.get()));
    AErrorState::Clear();
    // The template runs again.
    Make("File: out\nEnd file");
}

TEST_F(AExportTemplateTest, NormalRunLeavesThePendingErrorAsItWas) {
    // Set before the run starts. A run that cleared the error state on entry or on leaving would
    // lose the code 5 and the argument "a".
    AErrorState::Set(1, 5, 6, "a");
    auto t = Make("File: out\nEnd file");
    Run(*t);
    EXPECT_EQ(AErrorState::Code(), 5);
    EXPECT_EQ(AErrorState::Argument(1), "a");
    AErrorState::Clear();
}

TEST_F(AExportTemplateTest, ShowsTheProgressDialogWhileRunning) {
    kit::testing::Reset();
    kit::res::OpenLibrary("Loomwright", std::string(VELMO_SOURCE_DIR) + "/resources/Velmo.dat");
    bool open = false;
    // The dialog exists only during the run, so the probe notes it from inside; afterwards the
    // global pointer must be null again.
    auto t = Make("File: out\n#\nEnd file", {[&](AExportTemplate&) { open = gProgressDialog != nullptr; }});
    t->SetShowsProgress(true);
    Run(*t);
    EXPECT_TRUE(open);
    EXPECT_EQ(gProgressDialog, nullptr);
    kit::res::CloseAllLibraries();
    kit::testing::Reset();
}

}  // namespace
