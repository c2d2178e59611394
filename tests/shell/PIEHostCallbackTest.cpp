// The host callback in process: program codes, host blocks, layers, the
// keep-alive and progress codes, properties, evaluation and objects.
#include "shell/PIEHostCallback.h"

#include "document/project/AMeshDocument.h"
#include "document/layers/AParameterInfo.h"
#include "document/layers/AScaleManager.h"
#include "framework/ACommandHandler.h"
#include "framework/AProgressDialog.h"
#include "framework/base/ADataHandlerManager.h"
#include "kit/core/time.h"
#include "kit/testing/testing.h"
#include "shell/APIEManager.h"
#include "shell/APlugInHost.h"
#include "tests/shell/HostCallbackFixture.h"

#include "expression/XPlugInHost.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <string>
#include <vector>

namespace {

using hostcbtest::D;
using hostcbtest::HostCallbackTest;
using hostcbtest::I;
using hostcbtest::P;

// --- Program codes and host blocks ---

TEST_F(HostCallbackTest, VersionWritesTheNumbersAndAnEndedText) {
    std::int32_t major = 0, minor = 0, release = 0;
    char text[200];
    // Filled with a letter so that the null that ends the text can only come from the call.
    std::memset(text, 'x', sizeof(text));
    EXPECT_EQ(Call(kPIEVersion, P(&major), P(&minor), P(&release), P(text), I(sizeof(text))), 1);
    EXPECT_EQ(major, 4);
    EXPECT_EQ(minor, 20);
    EXPECT_EQ(release, 23);
    // rfind with position 0 tests for a prefix, so more text may follow the number.
    EXPECT_EQ(std::string(text).rfind("Loomwright 4.20.23", 0), 0u) << text;
    // A buffer the text fills is cut and still ended.
    char small[8];
    std::memset(small, 'x', sizeof(small));
    Call(kPIEVersion, P(nullptr), P(nullptr), P(nullptr), P(small), I(sizeof(small)));
    // Eight bytes hold seven characters and the ending null, so "Loomwright" is cut after
    // "Loomwri". The three null pointers show that each number may be left out.
    EXPECT_STREQ(small, "Loomwri");
    // Nothing to write to: nothing written, still 1.
    std::memset(small, 'x', sizeof(small));
    // With size 0 there is no room even for the ending null, so the first byte must stay as it
    // was.
    EXPECT_EQ(Call(kPIEVersion, P(nullptr), P(nullptr), P(nullptr), P(small), I(0)), 1);
    EXPECT_EQ(small[0], 'x');
}

TEST_F(HostCallbackTest, BlocksAreHandedOutAndTakenBack) {
    void* block = nullptr;
    std::int64_t size = 64;
    // The size goes in by address as a 64-bit integer and the block comes back through the first
    // slot. The answer is 0 on success and on failure alike, so a caller has to look at the
    // pointer.
    EXPECT_EQ(Call(kPIEAllocate, P(&block), P(&size)), 0);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 64);  // ASan checks the size
    // The host knows its block from the plug-in's memory until it is back.
    const void* handedOut = block;
    EXPECT_TRUE(XPlugInHost::IsHostBlock(handedOut));
    EXPECT_EQ(Call(kPIEFree, P(&block)), 0);
    EXPECT_EQ(block, nullptr);
    EXPECT_FALSE(XPlugInHost::IsHostBlock(handedOut));
    // A size that cannot be had stores null.
    block = &size;
    size = -1;
    EXPECT_EQ(Call(kPIEAllocate, P(&block), P(&size)), 0);
    EXPECT_EQ(block, nullptr);
}

TEST_F(HostCallbackTest, LayerNamesComeInOneBlockEndedByNull) {
    // 0 selects no layer type. The answer is still a block, holding just the ending null, and the
    // caller has to give it back like any other.
    auto* none = reinterpret_cast<char**>(Call(kPIELayerNames, I(0)));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none[0], nullptr);
    Call(kPIEFree, P(&none));
    auto* information = reinterpret_cast<char**>(Call(kPIELayerNames, I(4)));
    ASSERT_NE(information, nullptr);
    // The names are copied because one kPIEFree takes back the pointers and the texts together.
    std::vector<std::string> names;
    for (char** p = information; *p != nullptr; ++p) names.emplace_back(*p);
    EXPECT_EQ(names, std::vector<std::string>{"Density"});
    Call(kPIEFree, P(&information));
}

TEST_F(HostCallbackTest, ConfirmationAnswersAreTranslated) {
    // Each pair is the kit's answer and what the plug-in gets for it: 1 and 2 change places and 3
    // stays, so AnswerAlert(2) makes the call answer 1.
    const std::pair<int, intptr_t> cases[] = {{2, 1}, {1, 2}, {3, 3}};
    for (const auto& [kit, plugIn] : cases) {
        kit::testing::AnswerAlert(kit);
        EXPECT_EQ(Call(kPIEConfirmAlert, P("Go on?")), plugIn) << kit;
    }
    // The kit's alert has no other buttons; what another answer gives.
    for (const int other : {0, 4, -1}) EXPECT_EQ(hostcb::ConfirmAnswer(other), 0) << other;
}

TEST_F(HostCallbackTest, UnknownCodesAndMissingPiecesAnswerZero) {
    std::int32_t word = 7;
    // The slot holds a valid address, so the 0 comes from the code itself and not from a missing
    // argument.
    for (std::int32_t code : {46, 47, 48, 49, 81, -1, 1000}) EXPECT_EQ(Call(code, P(&word)), 0) << code;
    EXPECT_EQ(PIEHostCallback(nullptr, kPIECountLayers, nullptr), 0);
    EXPECT_EQ(PIEHostCallback(&context, kPIEFindLayer, nullptr), 0);
    // A null layer, handle or text where the code needs one.
    EXPECT_EQ(Call(kPIECountParameters, P(nullptr), I(0x7fff)), -1);
    EXPECT_EQ(Call(kPIEParameterIndex, P(Named("Density")), P(nullptr)), -1);
    EXPECT_EQ(Call(kPIERenameLayer, P(nullptr), P("X")), 0);
    EXPECT_EQ(Call(kPIEFindLayer, P(nullptr)), 0);
    EXPECT_EQ(Call(kPIEObjectAt, P(nullptr), I(32), I(0)), 0);
    EXPECT_EQ(Call(kPIEContourVertexCount, P(nullptr)), 0);
    EXPECT_EQ(Call(kPIEEvaluateAt, P(nullptr), P(nullptr), P(nullptr), P(nullptr)), 0);
    EXPECT_EQ(Call(kPIEGetLayerProperty, P(nullptr), P("NAME"), I(4160), P(&word)), 0);
    // The message buffer is emptied by every call.
    std::strcpy(context.message, "old");
    // Counting layers has no message of its own to write, so the empty buffer shows that the
    // callback clears it before any code runs.
    Call(kPIECountLayers);
    EXPECT_STREQ(context.message, "");
}

TEST_F(HostCallbackTest, TheInstalledHostHandsOutTheCallbackAndTheProject) {
    // This manager has loaded nothing; neither the callback nor the project lookup depends on a
    // plug-in being there.
    const APIEManager manager;
    APlugInHost host(manager);
    EXPECT_EQ(host.HostCallback(), &PIEHostCallback);
    EXPECT_EQ(host.DocumentOfLayer(Named("Density")), static_cast<void*>(document.get()));
    EXPECT_EQ(host.DocumentOfLayer(nullptr), nullptr);
    // Headless there is no native window.
    EXPECT_EQ(Call(kPIEWindowHandle), 0);
}

// The middle of row r of the list window (rows of 18 pixels).
std::string ListRow(int r) { return "dListWindowDBox/List*ListBox at 60 " + std::to_string((r - 1) * 18 + 9); }

TEST_F(HostCallbackTest, ListChoicesAnswerIndexesOrNothing) {
    // No count is passed with the items: the null entry ends the list.
    const char* items[] = {"alpha", "beta", "gamma", nullptr};
    // The script has to be set before the call, because the dialog runs inside it and the test
    // gets no turn until it closes. Row 3 is clicked at height 2 * 18 + 9 = 45 and answers 2,
    // since rows count from 1 and answers from 0.
    kit::testing::PlayScriptText("doubleclick " + ListRow(3) + "\n", "one.script");
    EXPECT_EQ(Call(kPIEChooseOne, P(items), P("Pick"), P("Which?")), 2);
    kit::testing::PlayScriptText("click dListWindowDBox/Cancel*TButton\n", "cancel.script");
    // Cancelling answers -1, because 0 would mean the first item.
    EXPECT_EQ(Call(kPIEChooseOne, P(items), P("Pick"), P("Which?")), -1);

    std::int32_t count = 0;
    std::int32_t* chosen = nullptr;
    // The third row is clicked first and the first row is added with ctrl, yet the indexes come
    // back in list order, 0 and then 2.
    kit::testing::PlayScriptText("click " + ListRow(3) + "\nclick " + ListRow(1) +
                                     " ctrl\nclick dListWindowDBox/Ok*TButton\n",
                                 "several.script");
    EXPECT_EQ(Call(kPIEChooseSeveral, P(items), P("Pick"), P("Which?"), P(&count), P(&chosen)), 1);
    ASSERT_EQ(count, 2);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen[0], 0);
    EXPECT_EQ(chosen[1], 2);
    // The array of indexes is a host block that the plug-in owns once the call returns, so it goes
    // back through kPIEFree.
    Call(kPIEFree, P(&chosen));
    kit::testing::PlayScriptText("click dListWindowDBox/Cancel*TButton\n", "cancel.script");
    // A count that no choice could give shows that a cancelled dialog leaves the outputs alone.
    count = -5;
    EXPECT_EQ(Call(kPIEChooseSeveral, P(items), P("Pick"), P("Which?"), P(&count), P(&chosen)), 0);
    EXPECT_EQ(count, -5);
    kit::testing::StopScript();
}

TEST_F(HostCallbackTest, FileChoicesStartWhereAskedAndPutTheFolderBack) {
    const std::string start = testing::TempDir();
    char current[512] = {};
    // Puts the current folder somewhere other than the folder the dialog starts in. Only then does
    // the comparison after the dialog show that the folder was put back.
    Call(kPIESetCurrentFolder, P("/"));
    Call(kPIEGetCurrentFolder, P(current), I(sizeof(current)));
    const std::string before = current;

    char path[512] = {};
    kit::testing::AnswerFile(start + "wells.shp");
    EXPECT_EQ(Call(kPIEChooseFileFiltered, P("Open shapes"), P(start.c_str()), P(""), I(0), P(path), I(sizeof(path)),
                   P("*.shp"), P("Shape Files (*.shp)"), I(0)),
              1);
    EXPECT_EQ(std::string(path), start + "wells.shp");
    ASSERT_FALSE(kit::testing::FileDialogs().empty());
    const auto& filters = kit::testing::FileDialogs().back().filters;
    // One filter was passed and two arrive: the host adds the one for all files behind the
    // plug-in's own.
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].glob, "*.shp");
    EXPECT_EQ(filters[1].description, "All Files (*.*)");
    Call(kPIEGetCurrentFolder, P(current), I(sizeof(current)));
    EXPECT_EQ(std::string(current), before);

    kit::testing::CancelFile();
    // No start folder is given here, which is allowed, and cancelling answers 0.
    EXPECT_EQ(Call(kPIEChooseFile, P("Open"), P(nullptr), P(""), I(0), P(path), I(sizeof(path))), 0);
}

// --- Layers ---

TEST_F(HostCallbackTest, UniqueLayerNameWritesANameAndAnswersTheBearer) {
    char name[64] = {};
    // The answer is the layer that already bears the wished name. 0 means that the name is free,
    // and it then comes back unchanged.
    EXPECT_EQ(Call(kPIEUniqueLayerName, P("Wells"), I(sizeof(name)), P(name)), 0);
    EXPECT_STREQ(name, "Wells");
    const intptr_t bearer = Call(kPIEUniqueLayerName, P("Density"), I(sizeof(name)), P(name));
    EXPECT_EQ(bearer, reinterpret_cast<intptr_t>(Named("Density")));
    // Only the beginning of the new name is fixed here; how it is made unique is left open.
    EXPECT_STRNE(name, "Density");
    EXPECT_EQ(std::string(name).rfind("Density", 0), 0u);
    // Size 0 writes nothing.
    std::strcpy(name, "kept");
    Call(kPIEUniqueLayerName, P("Wells"), I(0), P(name));
    EXPECT_STREQ(name, "kept");
}

TEST_F(HostCallbackTest, AddedLayersAnswerTheFirstNewOne) {
    // New layers go to the end of the list, so the old count is also the index of the first one
    // added.
    const std::int32_t before = Manager()->CountLayers();
    const intptr_t added = Call(kPIEAddLayers, P("Layer:\r\n{\r\n\tName: \"Wells\"\r\n\tType: \"Data\"\r\n}\r\n"),
                                P(nullptr));
    ASSERT_EQ(Manager()->CountLayers(), before + 1);
    EXPECT_EQ(added, reinterpret_cast<intptr_t>(Manager()->GetLayer(before)));
    EXPECT_EQ(Manager()->GetLayer(before)->GetName(), "Wells");
    // Text that describes no layer adds nothing and answers 0, not an older layer.
    EXPECT_EQ(Call(kPIEAddLayers, P("no layers here"), P(nullptr)), 0);
    EXPECT_EQ(Call(kPIEFindLayer, P("Wells")), added);
    EXPECT_EQ(Call(kPIELayerAt, I(before)), added);
    EXPECT_EQ(Call(kPIELayerAt, I(before + 1)), 0);
    // The answer of an earlier call is passed back in as the handle, the way a plug-in uses it.
    EXPECT_EQ(Call(kPIELayerTypeCode, P(reinterpret_cast<void*>(added))), 16);
}

TEST_F(HostCallbackTest, ALayerInUseAsDomainStaysUnlessReassigned) {
    const std::int32_t before = Manager()->CountLayers();
    // Both removals pass the same flag, 0, so the different answers come from the layers alone:
    // the outline serves as a domain and stays, and the maps are free to go.
    EXPECT_EQ(Call(kPIERemoveLayer, P(Named("Domain Outline")), I(0)), 0);
    EXPECT_EQ(Manager()->CountLayers(), before);
    EXPECT_EQ(Call(kPIERemoveLayer, P(Named("Maps")), I(0)), 1);
    EXPECT_EQ(Manager()->CountLayers(), before - 1);
}

TEST_F(HostCallbackTest, RenamingAParameterRefusesBadIndexesAndTakenNames) {
    ALayer* density = Named("Density");
    ASSERT_GE(density->CountParameters(ALayer::kAllParameters), 1);
    const std::int32_t count = density->CountParameters(ALayer::kAllParameters);
    const std::string first = density->GetLayerInfoConst().GetParameterName(ALayer::kAllParameters, 0);
    // count is one past the last index, so this and -1 test both ends of the valid range.
    EXPECT_EQ(Call(kPIERenameParameter, P(density), I(count), P("Fresh")), 0);
    EXPECT_EQ(Call(kPIERenameParameter, P(density), I(-1), P("Fresh")), 0);
    // A parameter's present name counts as taken even for the parameter itself, so renaming it to
    // the same name is refused.
    EXPECT_EQ(Call(kPIERenameParameter, P(density), I(0), P(first.c_str())), 0);
    EXPECT_EQ(Call(kPIERenameParameter, P(density), I(0), P("Fresh")), 1);
    EXPECT_EQ(Call(kPIEParameterIndex, P(density), P("FRESH")), 0);
}

TEST_F(HostCallbackTest, DeletingObjectsTakesAllOrTheSelectedWithoutUndo) {
    auto layer = NewObjectLayer();
    // Flag 0 deletes all three points. Flag 1 deletes only the selected first and third, and the
    // middle one at x = 1 remains.
    for (const std::int64_t flag : {0, 1}) {
        layer->points = {{0, 0, true}, {1, 1, false}, {2, 2, true}};
        EXPECT_EQ(Call(kPIEDeleteObjects, P(layer.get()), I(flag)), 0);
        EXPECT_EQ(layer->points.size(), flag == 0 ? 0u : 1u) << flag;
    }
    // Looks at what the last round, the one with flag 1, has left.
    EXPECT_EQ(layer->points[0].x, 1.0);
    // No command was recorded, so the user cannot take the deletion back.
    EXPECT_EQ(document->GetLastCommand(), nullptr);
}

TEST_F(HostCallbackTest, ObjectTextGoesInAndComesOutThroughTheLayer) {
    auto layer = NewObjectLayer();
    layer->points = {{9, 9, true}};
    // The two new points go behind the old one, whose selection is cleared. The third point is
    // therefore "3 4", with x = 3.
    EXPECT_EQ(Call(kPIEImportTextInto, P(layer.get()), P("1 2\n3 4\n")), 0);
    ASSERT_EQ(layer->points.size(), 3u);
    EXPECT_FALSE(layer->points[0].selected);
    EXPECT_EQ(layer->points[2].x, 3.0);
    char* text = nullptr;
    EXPECT_EQ(Call(kPIEExportText, P(layer.get()), P(&text)), 0);
    ASSERT_NE(text, nullptr);
    // The export writes every point, the old one as well as the two imported, whether selected or
    // not.
    EXPECT_STREQ(text, "9 9\n1 2\n3 4\n");
    Call(kPIEFree, P(&text));
    // Code 3 reads into the context's layer; without a layer nothing.
    context.layer = layer.get();
    Call(kPIEImportText, P("5 6\n"));
    EXPECT_EQ(layer->points.size(), 4u);
    context.layer = nullptr;
    Call(kPIEImportText, P("7 8\n"));
    EXPECT_EQ(layer->points.size(), 4u);
}

TEST_F(HostCallbackTest, LayersAreRenamedAndParametersDeleted) {
    ALayer* density = Named("Density");
    EXPECT_EQ(Call(kPIERenameLayer, P(density), P("Thickness")), 1);
    EXPECT_EQ(density->GetName(), "Thickness");
    EXPECT_EQ(Call(kPIEFindLayer, P("thickness")), reinterpret_cast<intptr_t>(density));
    // The old name must no longer find the layer.
    EXPECT_EQ(Call(kPIEFindLayer, P("Density")), 0);
    const std::int32_t count = density->CountParameters(ALayer::kAllParameters);
    // A bad index comes first and must delete nothing, or the count checked below would be lower
    // by more than one.
    EXPECT_EQ(Call(kPIEDeleteParameter, P(density), I(count)), 0);
    EXPECT_EQ(Call(kPIEDeleteParameter, P(density), I(0)), 1);
    EXPECT_EQ(density->CountParameters(ALayer::kAllParameters), count - 1);
    EXPECT_EQ(Call(kPIESetParameterText, P(density), I(count), P("1")), 0);
}

TEST_F(HostCallbackTest, SettingsAreReadAndSetAsValueWords) {
    const double angle = 0.5;
    // The type code says what the address beside it points to. In these tests 48 goes with a
    // double, 32 with a 32-bit integer and 4160 with a text, and a value is passed by its address.
    // The key is set in lower case and read in upper case, so its letter case does not matter.
    EXPECT_EQ(Call(kPIESetSetting, P("minangle"), I(48), P(&angle)), 1);
    double read = 0.0;
    EXPECT_EQ(Call(kPIEGetSetting, P("MINANGLE"), I(48), P(&read)), 1);
    EXPECT_EQ(read, 0.5);
    EXPECT_EQ(Call(kPIEGetSetting, P("NOSUCHKEY"), I(48), P(&read)), 0);
}

// The words a data or grid layer kind receives.
class RecordingLayer : public hostcbtest::ObjectLayer {
public:
    using ObjectLayer::ObjectLayer;
    // The number is how many words follow the layer in the call: six here, ten for the two codes
    // below. Reading more would go past the slots that the test passes.
    void SetPlugInScatteredData(const VLMArg* words) override { Record(6, words); }
    void FillPlugInScatteredData(const VLMArg* words) override { Record(10, words); }
    void SetPlugInGriddedData(const VLMArg* words) override { Record(10, words); }
    // Writes to the last of four corners, so the arrays of the caller must hold four values each.
    // The cell code carries two numbers, one in the upper bits and one in the lower 16.
    std::int32_t GetPlugInCellCorners(std::int32_t code, double* xs, double* ys) override {
        xs[3] = code >> 16;
        ys[3] = code & 0xFFFF;
        return 1;
    }
    // Clears first, so that received holds the words of the latest call only.
    void Record(int n, const VLMArg* words) {
        received.clear();
        for (int i = 0; i < n; ++i) received.push_back(words[i].i);
    }
    std::vector<std::int64_t> received;
};

TEST_F(HostCallbackTest, DataAndGridCodesPassTheirWordsUnchanged) {
    RecordingLayer layer(Manager());
    const std::vector<std::int64_t> six{1, 2, 3, 4, 5, 6};
    const std::vector<std::int64_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Call(kPIEScatteredData, P(&layer), I(1), I(2), I(3), I(4), I(5), I(6));
    EXPECT_EQ(layer.received, six);
    Call(kPIEFillScatteredData, P(&layer), I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8), I(9), I(10));
    EXPECT_EQ(layer.received, ten);
    // Both calls expect the same ten words. Without the clearing, a grid code that never reached
    // the layer would pass on what the call before it left.
    layer.received.clear();
    Call(kPIEGriddedData, P(&layer), I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8), I(9), I(10));
    EXPECT_EQ(layer.received, ten);
    double xs[4] = {}, ys[4] = {};
    // (3 << 16) | 5 is 196613, which the layer splits into 3 and 5. The layer itself returns 1,
    // but the code answers 0, so the corners are the only result.
    EXPECT_EQ(Call(kPIEGridCell, P(&layer), I((3 << 16) | 5), P(xs), P(ys)), 0);
    EXPECT_EQ(xs[3], 3.0);
    EXPECT_EQ(ys[3], 5.0);
}

// Answers which access a code reached.
class NamedAccess : public XPlugInObjects {
public:
    // The mark makes every answer tell which access was reached, and each method turns it into a
    // different number to tell the methods apart as well.
    explicit NamedAccess(std::int32_t mark) : fMark(mark) {}
    std::int32_t VertexCount(void*) override { return fMark; }
    std::int32_t KindCode(void*) override { return fMark + 1; }
    // Stores the mark as x and answers it too; y is left alone.
    std::int32_t Position(void*, double& x, double&) override { return static_cast<std::int32_t>(x = fMark); }
    // Mixes mark and index, so that element access 4 asked for vertex 2 gives 4 * 100 + 2 = 402
    // and picture access 16 asked for vertex 1 gives 1601.
    std::int32_t VertexAt(void*, std::int32_t index, double& x, double&) override {
        x = fMark * 100 + index;
        return 1;
    }

private:
    std::int32_t fMark;
};

TEST_F(HostCallbackTest, HandleCodesReachTheAccessOfTheirObjectKind) {
    NamedAccess elements(4), nodes(8), pictures(16);
    // Install hands back the access that it replaces. The old ones have to be put back at the end,
    // because the new ones are locals of this test and their addresses must not stay installed.
    // Only EXPECT checks stand in between, so that a failed one does not skip the restoring.
    XPlugInObjects* before[] = {XPlugInObjects::Install(4, &elements), XPlugInObjects::Install(8, &nodes),
                                XPlugInObjects::Install(16, &pictures)};
    // Any address will do as the handle, since NamedAccess never looks at the object.
    int object = 0;
    double x = 0.0, y = 0.0;
    EXPECT_EQ(Call(kPIEElementNodeCount, P(&object)), 4);
    Call(kPIEElementNode, P(&object), I(2), P(&x), P(&y));
    EXPECT_EQ(x, 402.0);
    Call(kPIENodePosition, P(&object), P(&x), P(&y));
    EXPECT_EQ(x, 8.0);
    EXPECT_EQ(Call(kPIEPictureKind, P(&object)), 17);
    EXPECT_EQ(Call(kPIEPictureVertexCount, P(&object)), 16);
    Call(kPIEPictureVertex, P(&object), I(1), P(&x), P(&y));
    EXPECT_EQ(x, 1601.0);
    XPlugInObjects::Install(4, before[0]);
    XPlugInObjects::Install(8, before[1]);
    XPlugInObjects::Install(16, before[2]);
}

TEST_F(HostCallbackTest, LayerParameterSamplesLeaveOtherNamesAlone) {
    auto layer = NewObjectLayer();
    // The layer takes over the new expressions, and the destructor of ObjectLayer deletes them.
    layer->AddParameter(AParameterInfo::kLayerKind, "Head", "m", HandlerForCode(48), new AExpression(layer.get()));
    layer->AddParameter(AParameterInfo::kElementKind, "Area", "", HandlerForCode(48), new AExpression(layer.get()));
    layer->GetLayerInfo().SetParameterText(ALayer::kAllParameters, "2*3.5", 0);
    // 99 marks an untouched list. "Area" belongs to elements and not to the layer, so asking for
    // it must neither empty nor resize the list. "Head" replaces it with 2 * 3.5 = 7 for each of
    // the two positions.
    std::vector<double> values{99.0};
    layer->LayerParameterValuesAt("Area", std::vector<double>{1.0, 2.0}, std::vector<double>{1.0, 2.0}, values);
    EXPECT_EQ(values, std::vector<double>{99.0});
    layer->LayerParameterValuesAt("Head", std::vector<double>{1.0, 2.0}, std::vector<double>{1.0, 2.0}, values);
    EXPECT_EQ(values, (std::vector<double>{7.0, 7.0}));
}

// --- Keep-alive and progress ---

int gUpdates = 0;
// The update hook is a plain function, so it counts in a global that the test sets to zero itself.
void CountUpdate() { ++gUpdates; }

TEST_F(HostCallbackTest, KeepAliveBreathesOnlyAfterMoreThan500Ms) {
    hostcb::SetKeepAliveUpdate(&CountUpdate);
    hostcb::ResetKeepAliveClock();
    gUpdates = 0;
    // The first call comes 1000 ms after the reset and updates. The next four follow at steps of
    // 400 ms and do not, although 800 ms have passed since the update by the third call: the time
    // is counted from the previous call, not from the last update.
    kit::clock::Advance(1000);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Call(kPIEKeepAlive), 1);
        kit::clock::Advance(400);
    }
    EXPECT_EQ(gUpdates, 1);
    // The loop ended with 400 ms on the clock since its last call. 200 more make 600, which is
    // over the limit, so the next call updates again.
    kit::clock::Advance(200);
    Call(kPIEKeepAlive);
    EXPECT_EQ(gUpdates, 2);
    // The hook is global, so it is taken out again to keep later tests from counting through it.
    hostcb::SetKeepAliveUpdate(nullptr);
}

TEST_F(HostCallbackTest, ProgressReportsABreakWithOppositeValues) {
    // A range from 5 to 5 has no length to show progress on, so the dialog opens in its busy form.
    // The range from 0 to 10 below gives an ordinary one.
    EXPECT_EQ(Call(kPIEOpenProgress, I(5), I(5), P("Working")), 0);
    ASSERT_NE(gProgressDialog, nullptr);
    EXPECT_EQ(gProgressDialog->IsBusy(), 1);
    Call(kPIECloseProgress);
    Call(kPIEOpenProgress, I(0), I(10), P("Working"));
    ASSERT_NE(gProgressDialog, nullptr);
    EXPECT_EQ(gProgressDialog->IsBusy(), 0);
    // The two codes use opposite signs: to go on, updating answers 1 and stepping answers 0. After
    // an abort request they answer 0 and 1, so a caller must not treat them alike.
    EXPECT_EQ(Call(kPIEUpdateProgress, I(3)), 1);
    EXPECT_EQ(Call(kPIEStepProgress), 0);
    gAbortRequested = 1;
    EXPECT_EQ(Call(kPIEUpdateProgress, I(4)), 0);
    EXPECT_EQ(Call(kPIEStepProgress), 1);
    // The abort flag is global and would otherwise reach the next piece of work that checks it.
    gAbortRequested = 0;
    Call(kPIECloseProgress);
    // Without an open dialog, updating answers 0, the same as for an abort.
    EXPECT_EQ(Call(kPIEUpdateProgress, I(4)), 0);
}

// --- Properties ---

TEST_F(HostCallbackTest, LayerPropertiesAreReadByKeywordInAnyCase) {
    ALayer* density = Named("Density");
    char* name = nullptr;
    // A text property comes back as a new block through the address given, and the plug-in has to
    // free it.
    EXPECT_EQ(Call(kPIEGetLayerProperty, P(density), P("name"), I(4160), P(&name)), 1);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "Density");
    Call(kPIEFree, P(&name));
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    // Goes through all four vertical settings, because only 1 may report that y points up; the
    // others, 3 included, must give 0.
    for (const std::int32_t vertical : {0, 1, 2, 3}) {
        scale->SetDirections(scale->GetHorizontalDirection(), vertical);
        std::int32_t up = -1;
        EXPECT_EQ(Call(kPIEGetLayerProperty, P(density), P("COORDYUP"), I(32), P(&up)), 1);
        EXPECT_EQ(up, vertical == 1 ? 1 : 0) << vertical;
    }
    scale->SetUnitsAndScale(scale->GetHorizontalDirection(), scale->GetVerticalDirection(), 0, 6, 1.0, 1.0, 1.0,
                            false);
    char* units = nullptr;
    Call(kPIEGetLayerProperty, P(density), P("COORDUNITS"), I(4160), P(&units));
    ASSERT_NE(units, nullptr);
    EXPECT_STREQ(units, "\"");
    Call(kPIEFree, P(&units));
    std::int32_t untouched = 5;
    // An unknown keyword answers 0 and leaves the output as it was, so a plug-in can put a default
    // there beforehand.
    EXPECT_EQ(Call(kPIEGetLayerProperty, P(density), P("COLOUR"), I(32), P(&untouched)), 0);
    EXPECT_EQ(untouched, 5);
    // The name can be read as a property but not set as one; kPIERenameLayer is the code that
    // changes it.
    EXPECT_EQ(Call(kPIESetLayerProperty, P(density), P("NAME"), I(4160), P("Other")), 0);
}

// A plug-in keeps a text with a layer in one of its tags ("TAG <name>"),
// which the project saves with the layer.
TEST_F(HostCallbackTest, TagsAreReadAndSetAsLayerProperties) {
    ALayer* density = Named("Density");
    char* text = nullptr;
    // A tag that was never set answers 0, so a plug-in can tell it from one that exists.
    EXPECT_EQ(Call(kPIEGetLayerProperty, P(density), P("TAG PRJ"), I(4160), P(&text)), 0);
    EXPECT_EQ(Call(kPIESetLayerProperty, P(density), P("tag PRJ"), I(4160), P("GEOGCS[\"WGS 84\"]")), 1);
    EXPECT_EQ(Call(kPIESetLayerProperty, P(density), P("TAG Other"), I(4160), P("kept")), 1);
    // Setting a tag again replaces its value in place. The list checked below therefore has two
    // entries, with PRJ still first.
    EXPECT_EQ(Call(kPIESetLayerProperty, P(density), P("TAG PRJ"), I(4160), P("PROJCS[\"UTM\"]")), 1);
    const double real = 1.0;
    // A tag takes no other type than text. The refused call must also leave the stored text alone,
    // which the list below confirms.
    EXPECT_EQ(Call(kPIESetLayerProperty, P(density), P("TAG PRJ"), I(48), P(&real)), 0) << "texts only";
    const ALayerInfo& info = density->GetLayerInfoConst();
    std::vector<std::pair<std::string, std::string>> tags;
    for (std::int32_t i = 0; i < info.TagNames().Count(); ++i) tags.emplace_back(info.TagNames()[i], info.TagValues()[i]);
    EXPECT_EQ(tags, (std::vector<std::pair<std::string, std::string>>{{"PRJ", "PROJCS[\"UTM\"]"}, {"Other", "kept"}}));
    EXPECT_EQ(Call(kPIEGetLayerProperty, P(density), P("Tag PRJ"), I(4160), P(&text)), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "PROJCS[\"UTM\"]");
    Call(kPIEFree, P(&text));
    // The keyword is found in any letter case, as "tag" and "Tag" above show, but the tag's name
    // behind it has to match exactly.
    EXPECT_EQ(Call(kPIEGetLayerProperty, P(density), P("TAG prj"), I(4160), P(&text)), 0) << "names as written";
}

TEST_F(HostCallbackTest, ParameterPropertiesSetOnlyFromTexts) {
    ALayer* density = Named("Density");
    const ALayerInfo& info = density->GetLayerInfoConst();
    const std::string name = info.GetParameterName(ALayer::kAllParameters, 0);
    const double real = 3.5;
    // The name could be set from a text, so this refusal is due to the type alone, and the name
    // must stay as it was.
    EXPECT_EQ(Call(kPIESetParameterProperty, P(density), I(0), P("NAME"), I(48), P(&real)), 0);
    EXPECT_EQ(info.GetParameterName(ALayer::kAllParameters, 0), name);
    EXPECT_EQ(Call(kPIESetParameterProperty, P(density), I(0), P("units"), I(4160), P("m/d")), 1);
    EXPECT_EQ(info.GetParameterUnits(ALayer::kAllParameters, 0), "m/d");

    // LOCK replaces the flags with those in the comma-separated list, +LOCK adds to them and -LOCK
    // takes away. An added empty list therefore changes nothing.
    EXPECT_EQ(Call(kPIESetParameterProperty, P(density), I(0), P("LOCK"), I(4160), P("LOCKNAME,LOCKUNITS")), 1);
    const std::int32_t locked = info.GetParameterLockFlags(ALayer::kAllParameters, 0);
    EXPECT_EQ(locked, AParameterInfo::kLockName | AParameterInfo::kLockUnits);
    EXPECT_EQ(Call(kPIESetParameterProperty, P(density), I(0), P("+LOCK"), I(4160), P("")), 1);
    EXPECT_EQ(info.GetParameterLockFlags(ALayer::kAllParameters, 0), locked);
    // ~0 has every bit set, so the text names every flag that has a name. Taking them all away
    // must give 0, whichever were set before.
    const std::string every = AParameterInfo::LockFlagsText(~0);
    EXPECT_EQ(Call(kPIESetParameterProperty, P(density), I(0), P("-LOCK"), I(4160), P(every.c_str())), 1);
    EXPECT_EQ(info.GetParameterLockFlags(ALayer::kAllParameters, 0), 0);

    std::int32_t kind = 0;
    EXPECT_EQ(Call(kPIEGetParameterProperty, P(density), I(0), P("PARAMTYPE"), I(32), P(&kind)), 1);
    EXPECT_EQ(kind, info.GetParameterKind(0));
    const std::int32_t count = density->CountParameters(ALayer::kAllParameters);
    // count is one past the last parameter, so even a known keyword answers 0.
    EXPECT_EQ(Call(kPIEGetParameterProperty, P(density), I(count), P("NAME"), I(32), P(&kind)), 0);
}

// The record of a document-type plug-in that counts its notices.
std::vector<std::int32_t> gNotices;
// Records the count and then the last object as a number, which shows that the whole list arrived.
// One object 7 gives 1, 7, and the pair 8, 9 gives 2, 9. The objects are only numbers in pointer
// form and are never followed.
void CountObjects(APIEHostContext*, intptr_t, void*, std::int32_t count, void* const* objects, std::int32_t) {
    gNotices.push_back(count);
    if (count > 0) gNotices.push_back(static_cast<std::int32_t>(reinterpret_cast<intptr_t>(objects[count - 1])));
}
// Accepts the project without data of its own: the second argument stays unwritten, and the text
// is a literal that nobody has to free.
std::int32_t AcceptNewProject(APIEHostContext*, intptr_t*, const char** text) {
    *text = "";
    return 1;
}

TEST_F(HostCallbackTest, OnlyDocumentTypesOfVersion3HearOfObjectChanges) {
    // The two rounds differ only in the version. Both records carry the notice function, so
    // version 2 hears nothing because of its number and not for want of a function.
    for (const std::int32_t version : {2, 3}) {
        DocumentTypeRecord record{};
        record.version = version;
        record.name = "Counting";
        record.newProject = &AcceptNewProject;
        record.objectsNotify = &CountObjects;
        AMeshDocument project;
        project.InitDocument(application.get(), nullptr, &record);
        ALayer layer(&project, nullptr, {}, "Data", Manager());
        // Emptied only after the project and the layer exist, so that notices from setting them up
        // are not counted.
        gNotices.clear();
        layer.NotifyDocumentPIE(reinterpret_cast<void*>(7), 1);
        layer.NotifyDocumentPIEEvent({reinterpret_cast<void*>(8), reinterpret_cast<void*>(9)}, 2);
        if (version == 2) {
            EXPECT_TRUE(gNotices.empty());
        } else {
            EXPECT_EQ(gNotices, (std::vector<std::int32_t>{1, 7, 2, 9}));
        }
    }
}

// --- Evaluation ---

TEST_F(HostCallbackTest, APreparedExpressionEvaluatesAtPositions) {
    ALayer* density = Named("Density");
    // The expression is prepared once and can then be evaluated at any number of positions through
    // the handle, until the handle is released. At x = 3, X()*2 gives 6.
    const intptr_t handle = Call(kPIEPrepareEvaluation, P(density), I(48), P("X()*2"));
    ASSERT_NE(handle, 0);
    const double x = 3.0, y = 4.0;
    double value = 0.0;
    EXPECT_EQ(Call(kPIEEvaluateAt, P(reinterpret_cast<void*>(handle)), P(&x), P(&y), P(&value)), 1);
    EXPECT_EQ(value, 6.0);
    EXPECT_EQ(Call(kPIEReleaseEvaluation, P(reinterpret_cast<void*>(handle))), 0);
    // A missing text or an unknown type code gives no handle, so there is nothing to release
    // afterwards.
    EXPECT_EQ(Call(kPIEPrepareEvaluation, P(density), I(48), P(nullptr)), 0);
    EXPECT_EQ(Call(kPIEPrepareEvaluation, P(density), I(12345), P("1")), 0);
}

TEST_F(HostCallbackTest, EvaluationOnceUsesTheLayersPositionAndHandsOutTexts) {
    ALayer* density = Named("Density");
    // This code has no slots for a position, so the expression sees whatever the layer's own
    // context holds: 5 + 1 = 6.
    density->GetEvaluateContext().fX = 5.0;
    double value = 0.0;
    EXPECT_EQ(Call(kPIEEvaluate, P(density), I(48), P("X()+1"), P(&value)), 1);
    EXPECT_EQ(value, 6.0);
    char* text = nullptr;
    // The quotes belong to the expression and not to its value. The text comes as a host block
    // that has to be freed.
    EXPECT_EQ(Call(kPIEEvaluate, P(density), I(4160), P("\"abc\""), P(&text)), 1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "abc");
    Call(kPIEFree, P(&text));
    // Without a layer the current one.
    value = 0.0;
    // Only the answer is checked: type 32 does not store a double, so value could not be compared
    // as one.
    EXPECT_EQ(Call(kPIEEvaluate, P(nullptr), I(32), P("2+2"), P(&value)), 1);
}

// --- Objects ---

TEST_F(HostCallbackTest, ObjectValuesGoInAndComeBack) {
    auto layer = NewObjectLayer();
    layer->AddParameter(AParameterInfo::kLayerKind, "Head", "m", HandlerForCode(48), new AExpression(layer.get()));
    layer->GetLayerInfo().SetParameterText(ALayer::kAllParameters, "2*3.5", 0);
    layer->points = {{1, 2, false}, {3, 4, false}};
    ASSERT_EQ(Call(kPIECountObjects, P(layer.get()), I(32)), 2);
    // Data layers offer kind 32 only. Any other kind counts 0, and the reason is left in the
    // context's message for the plug-in to read.
    EXPECT_EQ(Call(kPIECountObjects, P(layer.get()), I(1)), 0);
    EXPECT_STREQ(context.message, "Data layers may only handle Data Point objects.");
    EXPECT_EQ(Call(kPIEObjectAt, P(layer.get()), I(32), I(2)), 0);
    EXPECT_STREQ(context.message, "Object index (2) must be between 0 and 1.");
    void* second = reinterpret_cast<void*>(Call(kPIEObjectAt, P(layer.get()), I(32), I(1)));
    ASSERT_EQ(second, &layer->points[1]);

    const std::int32_t types[] = {48, 48};
    // The layer has one parameter, so 0 exists and 5 does not. One bad entry makes the whole
    // answer 0, but the good one is still filled in with 7, and the output of the bad one keeps
    // its -1.
    const std::int16_t parameters[] = {0, 5};
    double got[2] = {0.0, -1.0};
    void* outs[] = {&got[0], &got[1]};
    EXPECT_EQ(Call(kPIEGetObjectValues, P(layer.get()), I(32), P(second), I(2), P(types), P(parameters), P(outs)), 0);
    EXPECT_EQ(got[0], 7.0);
    EXPECT_EQ(got[1], -1.0);
    const double set = 9.5;
    const void* words[] = {&set};
    // The count of 1 limits the call to the first entry of the arrays, so the missing parameter 5
    // is not touched and the answer is 1.
    EXPECT_EQ(Call(kPIESetObjectValues, P(layer.get()), I(32), P(second), I(1), P(types), P(parameters), P(words)),
              1);
    EXPECT_EQ(Call(kPIEGetObjectValues, P(layer.get()), I(32), P(second), I(1), P(types), P(parameters), P(outs)), 1);
    // The value stored for this point now comes before the parameter's expression, which would
    // still give 7.
    EXPECT_EQ(got[0], 9.5);
    // A value that is not available reaches a real word as NaN, an integer
    // word as 0, a text word as its text.
    layer->GetLayerInfo().SetParameterText(ALayer::kAllParameters, "$N/A", 0);
    // Uses the first point, because it has no value of its own and so follows the new text; the
    // second would still answer 9.5.
    void* first = reinterpret_cast<void*>(Call(kPIEObjectAt, P(layer.get()), I(32), I(0)));
    EXPECT_EQ(Call(kPIEGetObjectValues, P(layer.get()), I(32), P(first), I(1), P(types), P(parameters), P(outs)), 1);
    EXPECT_TRUE(std::isnan(got[0]));
    const std::int32_t asText[] = {4160};
    char* text = nullptr;
    void* textOut[] = {&text};
    EXPECT_EQ(Call(kPIEGetObjectValues, P(layer.get()), I(32), P(first), I(1), P(asText), P(parameters), P(textOut)),
              1);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "$N/A");
    Call(kPIEFree, P(&text));
    double x = 0.0, y = 0.0;
    // Data points count from 1 here, unlike the index of kPIEObjectAt, so number 2 is the second
    // point, (3, 4).
    Call(kPIEDataPoint, P(layer.get()), I(2), P(&x), P(&y));
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, 4.0);
}

TEST_F(HostCallbackTest, ANullLayerFallsBackOnlyToAnInformationLayer) {
    const std::int32_t types[] = {48};
    const std::int16_t parameters[] = {0};
    double got = 0.0;
    void* outs[] = {&got};
    context.layer = Named("TriMesh");
    EXPECT_EQ(Call(kPIEGetObjectValues, P(nullptr), I(4), P(&got), I(1), P(types), P(parameters), P(outs)), 0);
    EXPECT_EQ(Call(kPIESetObjectValues, P(nullptr), I(4), P(&got), I(1), P(types), P(parameters), P(outs)), 0);
    const double xy[] = {0, 0, 1, 0, 1, 1};
    EXPECT_EQ(Call(kPIENewContour, P(nullptr), I(3), P(xy)), 0);
}

TEST_F(HostCallbackTest, ContoursAreMadeFromVerticesAndReadByHandle) {
    auto layer = NewObjectLayer();
    const double xy[] = {0, 0, 4, 0, 4, 3};
    // The count is in vertices, not numbers: three vertices take six doubles, x before y.
    void* contour = reinterpret_cast<void*>(Call(kPIENewContour, P(layer.get()), I(3), P(xy)));
    ASSERT_NE(contour, nullptr);
    EXPECT_EQ(Call(kPIEContourVertexCount, P(contour)), 3);
    double x = 0.0, y = 0.0;
    // Vertices count from 0, so index 2 is the last one, (4, 3).
    Call(kPIEContourVertex, P(contour), I(2), P(&x), P(&y));
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(y, 3.0);
    // Kinds with no access installed answer 0.
    EXPECT_EQ(Call(kPIEPictureVertexCount, P(contour)), 0);
}

// A contour or polygon a plug-in makes farther out than a project keeps
// coordinates (where its width would be no number) is refused, and the
// plug-in is told which point; 1e300 is made.
TEST_F(HostCallbackTest, ObjectsFartherOutThanAProjectKeepsAreRefusedWithAWord) {
    auto layer = NewObjectLayer();
    // Each of these numbers still fits a double, but the distance between two such extremes would
    // not: 1.7e308 + 1.7e308 overflows to infinity. The limit in the message is a quarter of the
    // largest double, about 1.798e308 / 4, which leaves room for such differences.
    const double far[] = {0, 0, 4, 0, -1.7e308, 1.7e308};
    for (const std::int32_t code : {kPIENewContour, kPIENewPicturePolygon}) {
        SCOPED_TRACE(code);
        // Emptied so that the second code cannot pass with the message the first one left.
        context.message[0] = '\0';
        EXPECT_EQ(Call(code, P(layer.get()), I(3), P(far)), 0);
        // Points in the message count from 1: the third pair of the array is the one too far out.
        EXPECT_STREQ(context.message,
                     "Point 3 of the new object reaches (-1.7e+308, 1.7e+308): a project keeps no coordinate larger "
                     "than 4.49423e+307.");
    }
    // 1e300 is huge but below the limit, so the check must not refuse large coordinates as such.
    const double large[] = {0, 0, 1e300, 0, 1e300, 1e300};
    EXPECT_NE(Call(kPIENewContour, P(layer.get()), I(3), P(large)), 0);
}

}  // namespace
