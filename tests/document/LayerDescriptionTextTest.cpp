// Reading and writing the layer description text.
#include "document/layers/LayerDescriptionText.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerDescParser.h"
#include "document/layers/ALayerInfo.h"
#include "document/layers/AParameterInfo.h"
#include "expression/AExpression.h"
#include "expression/XPlugInHost.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AResourceParser.h"
#include "kit/testing/testing.h"
#include "tests/document/LayerManagerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The tests feed layer descriptions to a layer manager or straight to the dialog's parser, then
// check the layer information that comes out. AddLayersFromText makes new layers, ApplyLayerText
// changes an existing one, and LayerDescriptionText turns the information back into text, so that
// reading and writing can be checked against each other. The kit's recorded alerts are shared
// between tests and are therefore reset before and after each one.
class LayerTextTest : public layertest::LayerManagerTest {
protected:
    void SetUp() override { kit::testing::Reset(); }
    void TearDown() override {
        // The base goes first, so that the reset also clears whatever its clean-up leaves in the
        // kit's records.
        LayerManagerTest::TearDown();
        kit::testing::Reset();
    }
    // The first layer that the text makes.
    ALayer* Read(const std::string& text) {
        // With no anchor the new layers go to the end, so the count before reading is the index of
        // the first new one.
        const std::int32_t before = manager.CountLayers();
        manager.AddLayersFromText(text, nullptr);
        return manager.GetLayer(before);
    }
};

TEST_F(LayerTextTest, YesValuesAndMethodsCompareUpperCasedWordsOnly) {
    // An entry that is not given leaves its default, visible 1 and method 0. A bare word matches
    // in either case, so "interpolate" gives 2. A quoted "Exact" is not taken as a method and
    // leaves 0, although a quoted "Yes" does count for visibility. In the last case the unknown
    // key's nested block has to be skipped as a whole, or the method behind it would not be read.
    const struct {
        const char* entry;
        std::int32_t visible;
        std::int32_t method;
    } cases[] = {
        {"Visible: yes", 1, 0},
        {"Visible: 1", 1, 0},
        {"Visible: \"Yes\"", 1, 0},
        {"Visible: no", 0, 0},
        {"Visible: \"maybe\"", 0, 0},
        {"Interpretation Method: Exact", 1, 1},
        {"Interpretation Method: \"Exact\"", 1, 0},
        {"Interpretation Method: interpolate", 1, 2},
        {"Interpretation Method: Cubic", 1, 0},
        {"Allow Intersection: Yes Unknown Key: { nested: 1 } Interpretation Method: Exact", 1, 1},
    };
    for (const auto& c : cases) {
        ALayer* layer = Read(std::string("Layer: { Name: \"L\" ") + c.entry + " }");
        ASSERT_NE(layer, nullptr) << c.entry;
        EXPECT_EQ(layer->GetLayerInfoConst().IsVisible(), c.visible) << c.entry;
        EXPECT_EQ(layer->GetLayerInfoConst().GetInterpretationMethod(), c.method) << c.entry;
        // Each case starts from an empty manager, so the layers named "L" do not pile up.
        DeleteTree(manager);
    }
}

TEST_F(LayerTextTest, ADomainLayerNamedBeforeItsBlockResolves) {
    // "Outline" does not exist yet when the first block names it, so the name can only be resolved
    // once the later block has been read. A name that no layer bears, here "Nowhere", ends as a
    // null pointer and not as an error.
    Read("Layer: { Name: \"Mesh\" Type: \"Mesh\" Domain Layer: \"Outline\" Density Layer: \"Nowhere\" }\n"
         "Layer: { Name: \"Outline\" Type: \"Domain\" }");
    ALayer* mesh = manager.FindLayerByName("Mesh");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetLayerInfoConst().GetDomainLayer(), manager.FindLayerByName("Outline"));
    EXPECT_EQ(mesh->GetLayerInfoConst().GetDensityLayer(), nullptr);
    EXPECT_EQ(mesh->GetLayerInfoConst().IsValueSource(), 0);
    EXPECT_EQ(manager.FindLayerByName("Outline")->GetLayerInfoConst().IsValueSource(), 1);
    EXPECT_EQ(mesh->GetLayerInfoConst().GetMark(), 0);
}

TEST_F(LayerTextTest, GridSwitchesDefaultToNoNoYes) {
    // The first block gives none of the switches and shows the defaults; the second turns all
    // three round. "T" counts as yes, just like "Yes".
    const struct {
        const char* block;
        std::int32_t x, y, centred;
    } cases[] = {
        {"Layer: { Name: \"G\" Type: \"Grid\" }", 0, 0, 1},
        {"Layer: { Name: \"G\" Type: \"Grid\" Reverse Grid X Direction: Yes Reverse Grid Y Direction: T "
         "Grid Block Centered: No }",
         1, 1, 0},
    };
    for (const auto& c : cases) {
        // The parser is driven directly because the grid switches are kept in it, beside its
        // entries.
        ALayersDialogLayerDescParser parser(&manager);
        AResourceParser reader(parser);
        reader.ParseText(c.block, &manager);
        ASSERT_EQ(parser.GridSwitches().size(), 1u);
        EXPECT_EQ(parser.GridSwitches()[0].reverseX, c.x) << c.block;
        EXPECT_EQ(parser.GridSwitches()[0].reverseY, c.y) << c.block;
        EXPECT_EQ(parser.GridSwitches()[0].blockCentered, c.centred) << c.block;
        EXPECT_EQ(parser.Entries()[0]->GetTypeName(), "Grid");
    }
}

TEST_F(LayerTextTest, TheLayersDialogReaderFreesTheExpressionsOfEntriesNotTaken) {
    // Under the leak checker: every read, the entries it drops and the
    // entries the parser still holds at its end free their expressions.
    const char* text = "Layer: { Name: \"A\" Parameter: { Name: \"P\" Value: \"1 + 2\" } "
                       "Parameter: { Name: \"Q\" Value: \"X()\" } }";
    ALayersDialogLayerDescParser parser(&manager);
    // One parser serves all three reads. The count stays at one entry, so a read replaces the
    // entries of the read before instead of adding to them.
    for (int read = 0; read < 3; ++read) {
        AResourceParser reader(parser);
        reader.ParseText(text, &manager);
        ASSERT_EQ(parser.Entries().size(), 1u);
        ASSERT_EQ(parser.Entries()[0]->CountParameters(0x7FFF), 2);
    }
    // An entry taken out keeps its expressions.
    std::unique_ptr<ALayerInfo> taken = std::move(parser.Entries()[0]);
    // Moving the entry out leaves a null pointer in the parser's list, which the parser must cope
    // with when it is destroyed.
    EXPECT_NE(taken->GetParameterList()[0]->GetExpression(), nullptr);
    // Whoever takes an entry also takes on its expressions. They have to be freed by this call
    // before the entry goes, or the leak checker reports them.
    taken->DeleteParameterExpressions();
}

TEST_F(LayerTextTest, TemplateLinesReadAndWriteBackAsTheSameLines) {
    ALayer* layer = Read("Layer: { Name: \"T\" Template: { Line: \"a\" Line: \"\" Line: \"b\" } }");
    ASSERT_NE(layer, nullptr);
    // Every line gets its own line feed, the last one too, so the empty middle line shows as two
    // in a row.
    EXPECT_EQ(layer->GetLayerInfo().GetTemplateText(), "a\n\nb\n");
    const std::string text = LayerDescriptionText(layer->GetLayerInfoConst());
    // The empty line must be written out as an empty Line entry; dropped, it would be missing
    // after the next read. The blank behind "Template:" and the carriage returns are part of the
    // expected text.
    EXPECT_NE(text.find("\t\r\n\tTemplate: \r\n\t{\r\n\t\tLine: \"a\"\r\n\t\tLine: \"\"\r\n\t\tLine: \"b\"\r\n\t}\r\n"),
              std::string::npos)
        << text;
}

TEST_F(LayerTextTest, ParameterBlocksLandBehindTheInsertPosition) {
    const std::string twoBlocks = "Parameter: { Name: \"X\" } Parameter: { Name: \"Y\" }";
    // The position is the index of the parameter to insert behind: 0 puts the blocks after P0. Any
    // negative value puts them at the front, and 3, past the last index of 2, puts them at the
    // end. X comes before Y each time, so the second block goes behind the first and not back to
    // the given position.
    const struct {
        std::int32_t position;
        const char* order;
    } cases[] = {{0, "P0 X Y P1 P2"},
                 {-1, "X Y P0 P1 P2"},
                 {-7, "X Y P0 P1 P2"},
                 {2, "P0 P1 P2 X Y"},
                 {3, "P0 P1 P2 X Y"}};
    for (const auto& c : cases) {
        ALayer* layer = Read("Layer: { Name: \"L\" Parameter: { Name: \"P0\" } Parameter: { Name: \"P1\" } "
                             "Parameter: { Name: \"P2\" } }");
        // The text has no Layer block around it, so its entries apply to the layer passed in.
        manager.ApplyLayerText(twoBlocks, layer, c.position);
        std::string order;
        const ALayerInfo& info = layer->GetLayerInfoConst();
        for (std::int32_t i = 0; i < info.CountParameters(ALayerInfo::kAllKinds); ++i) {
            order += (i == 0 ? "" : " ") + info.GetParameter(ALayerInfo::kAllKinds, i)->GetName();
        }
        EXPECT_EQ(order, c.order) << c.position;
        DeleteTree(manager);
    }
}

TEST_F(LayerTextTest, WrittenTextReadsBackToEqualLayerInformation) {
    // The values are chosen to be hard to write: quotes and a tab that need escapes, locks, tags
    // on both the layer and a parameter, and a template line that begins with a tab.
    ALayer* original = Read(
        "Layer: { Name: \"Wells \\\"north\\\"\" Units: \"m\\tday\" Type: \"Information\" Visible: No "
        "Interpretation Method: Interpolate Lock: \"LOCKNAME,INHIBITDELETE\" "
        "Tag: { Name: \"source\" Value: \"survey\" } "
        "Parameter: { Name: \"Rate\" Units: \"m3/d\" Value Type: Integer Value: \"2 * 3\" Parameter Type: Layer "
        "  Lock: \"LOCKNAME\" Tag: { Name: \"k\" Value: \"v\" } } "
        "Parameter: { Name: \"Head\" Value Type: String Value: \"\\\"x\\\"\" Parameter Type: Node } "
        "Template: { Line: \"first\" Line: \"\\tsecond\" } }");
    ASSERT_NE(original, nullptr);
    const std::string text = LayerDescriptionText(original->GetLayerInfoConst());
    EXPECT_TRUE(text.starts_with("Layer:\r\n{\r\n\tName: \"Wells \\\"north\\\"\"\r\n")) << text;
    // The first line feed directly follows the first carriage return, so no bare line feed comes
    // before it.
    EXPECT_EQ(text.find('\n', 0), text.find("\r\n", 0) + 1);

    // A second manager reads the text from scratch, so nothing of the original layer can help the
    // result.
    ALayerManager other;
    other.AddLayersFromText(text, nullptr);
    ASSERT_EQ(other.CountLayers(), 1);
    const ALayerInfo& a = original->GetLayerInfoConst();
    const ALayerInfo& b = other.GetLayer(0)->GetLayerInfoConst();
    EXPECT_EQ(b.GetName(), "Wells \"north\"");
    EXPECT_EQ(b.GetName(), a.GetName());
    EXPECT_EQ(b.GetUnits(), "m\tday");
    EXPECT_EQ(b.GetTypeName(), a.GetTypeName());
    EXPECT_EQ(b.IsVisible(), 0);
    EXPECT_EQ(b.GetInterpretationMethod(), ALayerInfo::kInterpolate);
    EXPECT_EQ(b.GetLockFlags(), a.GetLockFlags());
    // Without this, the comparison above would also hold if both readings had lost the locks.
    EXPECT_NE(a.GetLockFlags(), 0);
    EXPECT_EQ(b.TagNames()[0], "source");
    EXPECT_EQ(b.TagValues()[0], "survey");
    EXPECT_EQ(b.GetTemplateText(), "first\n\tsecond\n");
    ASSERT_EQ(b.CountParameters(ALayerInfo::kAllKinds), 2);
    for (std::int32_t i = 0; i < 2; ++i) {
        const AParameterInfo* p = a.GetParameter(ALayerInfo::kAllKinds, i);
        const AParameterInfo* q = b.GetParameter(ALayerInfo::kAllKinds, i);
        EXPECT_EQ(q->GetName(), p->GetName());
        EXPECT_EQ(q->GetUnits(), p->GetUnits());
        // Handlers are compared by pointer: parameters of the same value type share one handler
        // object. Expressions are separate objects, so the next check compares their texts.
        EXPECT_EQ(q->GetHandler(), p->GetHandler());
        EXPECT_EQ(q->GetExpression()->Text(), p->GetExpression()->Text());
        EXPECT_EQ(q->GetKind(), p->GetKind());
        EXPECT_EQ(q->GetLockFlags(), p->GetLockFlags());
        EXPECT_EQ(q->TagNames().Count(), p->TagNames().Count());
    }
    EXPECT_EQ(b.GetParameter(ALayerInfo::kAllKinds, 0)->GetHandler()->GetTypeName(), "Integer");
    // The inner quotes belong to the expression, which is a string constant; only the outer pair
    // and the backslashes are the file's.
    EXPECT_EQ(b.GetParameter(ALayerInfo::kAllKinds, 1)->GetExpression()->Text(), "\"x\"");
    EXPECT_EQ(b.GetParameter(ALayerInfo::kAllKinds, 1)->GetKind(), AParameterInfo::kNodeKind);
    // Writing the copy must give the same text again, which also covers written entries that are
    // not compared one by one above.
    EXPECT_EQ(LayerDescriptionText(b), text);
    // This manager is the test's own, so its layers have to be deleted here.
    DeleteTree(other);
}

// A host that offers one interpolation method.
class OneMethodHost : public XPlugInHost {
public:
    PIEHostCallbackFn HostCallback() override { return nullptr; }
    void ListPIEsOfCategory(std::int32_t, std::vector<const APIEDescriptor*>&) override {}
    const APIEDescriptor* FindPIEByName(std::int32_t category, const std::string& name) override {
        // The name is upper-cased before the comparison, so "nn2d" finds the descriptor. Another
        // category or name gets null, which the reader takes as not available.
        return category == kAPIEInterpolation && UpperCaseKeyword(name) == "NN2D" ? &descriptor : nullptr;
    }
    AFunctionContext* NewFunctionContext(ALayer*) override { return nullptr; }
    AObject* NewImportCommand(const APIEDescriptor*, ALayer*) override { return nullptr; }
    void* DocumentOfLayer(ALayer*) override { return nullptr; }
    // The host owns the descriptor and hands out its address, so such a pointer is good only as
    // long as the host lives.
    APIEDescriptor descriptor{0, "", 0, "NN2D", kAPIEInterpolation, nullptr};
};

TEST_F(LayerTextTest, InterpolationPlugInsAreFoundIgnoringCaseAndWrittenForEveryKind) {
    OneMethodHost host;
    // The host has to be in place before the text is read, because the name is looked up during
    // reading. The previous host is kept so that it can be put back at the end.
    XPlugInHost* previous = XPlugInHost::Install(&host);
    ALayer* layer = Read("Layer: { Name: \"I\" Type: \"Information\" Interpolation PIE: nn2d }");
    // The layer holds the name in the descriptor's spelling, not as the text had it.
    EXPECT_EQ(layer->GetLayerInfoConst().GetInterpolationPIE(), "NN2D");
    EXPECT_TRUE(kit::testing::Alerts().empty());
    EXPECT_NE(LayerDescriptionText(layer->GetLayerInfoConst()).find("\tInterpolation PIE: NN2D\r\n"),
              std::string::npos);

    // A name the host does not know leaves the earlier choice standing and raises one alert.
    manager.ApplyLayerText("Interpolation PIE: \"Kriging\"", layer, ALayerBlockParser::kNoInsertPosition);
    EXPECT_EQ(layer->GetLayerInfoConst().GetInterpolationPIE(), "NN2D");
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "The interpolation PIE 'Kriging' is not available. Usign the default interpolation.");
    XPlugInHost::Install(previous);
}

TEST_F(LayerTextTest, AnAnchorPlacesTheNewLayersRightBehindIt) {
    Add({"A", "B", "C"});
    // Only X goes directly behind A; Y follows X. Were each layer put behind the anchor itself,
    // the order would be A Y X B C.
    manager.AddLayersFromText("Layer: { Name: \"X\" } Layer: { Name: \"Y\" }", manager.FindLayerByName("A"));
    EXPECT_EQ(Order(), "A X Y B C");
}

// What the manager tells its dependents, by change code.
class ManagerListener : public AObject {
public:
    // Only the codes are kept, in the order they come, so a test can check both how many
    // announcements there were and which came last.
    void Update(std::int32_t what, AObject*, AChangeData) override { heard.push_back(what); }
    std::vector<std::int32_t> heard;
};

TEST_F(LayerTextTest, ATextOfManyLayersIsAnnouncedOnceWhenRead) {
    // One announcement per layer reached every layer before it: reading a
    // text took time growing with the square of its layers.
    Add({"A"});
    ManagerListener listener;
    manager.AddDependent(&listener);
    std::string text;
    for (int i = 1; i <= 50; ++i) text += "Layer: { Name: \"N" + std::to_string(i) + "\" }";
    manager.AddLayersFromText(text, nullptr);
    EXPECT_EQ(manager.CountLayers(), 51);
    // Comparing the whole list proves that this was the only announcement for all 50 layers.
    EXPECT_EQ(listener.heard, std::vector<std::int32_t>{ALayerManager::kLayersChanged});

    listener.heard.clear();
    manager.AddLayersFromText("Layer: { Name: \"X\" } Layer: { Name: \"Y\" }", manager.FindLayerByName("A"));
    // The 50 layers of the first text still follow, so only the start of the order is compared.
    EXPECT_EQ(Order().substr(0, 6), "A X Y ");
    ASSERT_FALSE(listener.heard.empty());
    EXPECT_EQ(listener.heard.back(), ALayerManager::kLayersChanged);
    // Placing layers behind an anchor may announce other changes first. What matters is that the
    // general one comes last and that no layer is announced singly.
    EXPECT_EQ(std::count(listener.heard.begin(), listener.heard.end(), ALayerManager::kLayerAdded), 0);

    // A layer added on its own is still announced.
    listener.heard.clear();
    manager.AddLayer("Z", "Information", nullptr);
    EXPECT_EQ(listener.heard, std::vector<std::int32_t>{ALayerManager::kLayerAdded});
    // The listener is a local object and must be taken off before it goes, or the manager would
    // keep a pointer to a dead one.
    manager.RemoveDependent(&listener);
}

}  // namespace
