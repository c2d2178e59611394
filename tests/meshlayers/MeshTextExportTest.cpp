// The fixed-layout mesh export: its text by the settings, its dialog, and
// the import reading it back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "document/layers/ALayerManager.h"
#include "framework/ACommandHandler.h"
#include "geometry/AElement.h"
#include "kit/testing/testing.h"
#include "meshlayers/AQuadMeshLayer.h"
#include "tests/meshlayers/MeshLayerFixture.h"

namespace {

using meshtest::Node;
using meshtest::Tri;

// The tests share one path: AddLayer makes a mesh layer from document text, TwoTriangles fills its
// mesh, Export returns the written text, and Listing turns a mesh into lines that can be compared
// after an import.
class MeshExportTest : public meshtest::MeshLayerTest {
protected:
    // The layer is found again by its name, so each layer of a test needs a name of its own. The
    // name goes into the text unescaped and must hold no quotation mark. The result is null when
    // no layer has the name or when it is not a mesh layer, which is why callers check it.
    AMeshLayer* AddLayer(const std::string& name, const std::string& type, const std::string& parameters) {
        ALayerManager* manager = document->GetLayerManager();
        manager->AddLayersFromText("Layer: { Name: \"" + name + "\" Type: \"" + type + "\" " + parameters + " }\n",
                                   nullptr);
        return dynamic_cast<AMeshLayer*>(manager->FindLayerByName(name));
    }

    // Nodes 1 (0,0), 2 (1,0), 3 (1,1), 4 (0,1); triangles 1: 1 2 3, 2: 1 3 4.
    static void TwoTriangles(AGraphicMesh& m) {
        // Nodes 1 and 3 belong to both triangles, so the mesh has four nodes and not six. The
        // expected texts rely on these numbers and on this order.
        AGraphicNode* a = Node(0, 0, 1);
        AGraphicNode* b = Node(1, 0, 2);
        AGraphicNode* c = Node(1, 1, 3);
        AGraphicNode* d = Node(0, 1, 4);
        m.AddElement(Tri(a, b, c, 1));
        m.AddElement(Tri(a, c, d, 2));
    }

    // Without an info the export follows the layer's stored preferences; a given info is handed
    // over and cannot be used by the caller afterwards.
    static std::string Export(AMeshLayer& target, std::unique_ptr<AMeshLayerExportInfo> info = nullptr) {
        std::ostringstream out;
        target.WriteMeshExport(out, std::move(info));
        return out.str();
    }

    // Every node and element with its values, as text.
    static std::vector<std::string> Listing(AMeshLayer& target) {
        // Nodes and elements are listed by index with their numbers, so two meshes give equal
        // listings only if their order and numbering agree too.
        AGraphicMesh& m = target.GetGraphicMesh();
        std::vector<std::string> lines;
        for (std::int32_t i = 0; i < m.NodeCount(); ++i) {
            std::ostringstream line;
            AGraphicNode* node = m.GetGraphicNode(i);
            line << "N " << node->GetNumber() << " " << node->Position().x << " " << node->Position().y;
            lines.push_back(line.str());
        }
        for (std::int32_t i = 0; i < m.ElementCount(); ++i) {
            std::string line = "E " + std::to_string(m.GetElement(i)->GetNumber());
            for (std::int32_t n : meshtest::NodeNumbers(m.GetElementHandle(i))) line += " " + std::to_string(n);
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(MeshExportTest, DefaultSettingsWriteCountsNodesAndElements) {
    AMeshLayer* bare = AddLayer("Bare", "Mesh", "");
    ASSERT_NE(bare, nullptr);
    TwoTriangles(bare->GetGraphicMesh());
    // The first row gives elements, nodes, element parameters and node parameters: 2 4 0 0. A
    // blank line follows, then the nodes as number, x and y, and the elements as number and node
    // numbers.
    EXPECT_EQ(Export(*bare), "2 4 0 0\n\nN 1 0 0\nN 2 1 0\nN 3 1 1\nN 4 0 1\nE 1 1 2 3\nE 2 1 3 4\n");
}

TEST_F(MeshExportTest, SeparatorsAndPrefixesShapeTheLines) {
    AMeshLayer* bare = AddLayer("Bare", "Mesh", "");
    TwoTriangles(bare->GetGraphicMesh());
    struct Case {
        const char* separator;
        const char* nodePrefix;
        const char* elementPrefix;
        const char* text;
    };
    // Both ^t and ^T stand for a tab, while other separators are written as they are. An empty
    // prefix takes its separator with it: the node line starts with 1 and not with a tab.
    for (const Case& c : {Case{"^t", "N", "E", "2\t4\t0\t0\n\nN\t1\t0\t0\nN\t2\t1\t0\nN\t3\t1\t1\nN\t4\t0\t1\n"
                                                "E\t1\t1\t2\t3\nE\t2\t1\t3\t4\n"},
                          Case{"^T", "", "", "2\t4\t0\t0\n\n1\t0\t0\n2\t1\t0\n3\t1\t1\n4\t0\t1\n1\t1\t2\t3\n2\t1\t3\t4\n"},
                          Case{", ", "Node", "El", "2, 4, 0, 0\n\nNode, 1, 0, 0\nNode, 2, 1, 0\nNode, 3, 1, 1\n"
                                                   "Node, 4, 0, 1\nEl, 1, 1, 2, 3\nEl, 2, 1, 3, 4\n"}}) {
        // This is a reference to the layer's own preferences, so the export below sees the changes
        // without an info. Every case sets all three values, and nothing carries over from the
        // case before.
        APreferences& preferences = *AMeshLayerExportInfo::PreferencesOf(*bare);
        preferences.exportSeparator = c.separator;
        preferences.nodeLinePrefix = c.nodePrefix;
        preferences.elemLinePrefix = c.elementPrefix;
        EXPECT_EQ(Export(*bare), c.text) << c.separator;
        // The setting keeps what the user gave.
        EXPECT_EQ(preferences.exportSeparator, c.separator);
    }
}

TEST_F(MeshExportTest, SelectionOnlyWritesThePartialMarkAndTheSelectedObjects) {
    AMeshLayer* bare = AddLayer("Bare", "Mesh", "");
    AGraphicMesh& m = bare->GetGraphicMesh();
    TwoTriangles(m);
    // The third triangle reuses nodes 2 and 3, found at indexes 1 and 2, and brings in node 5,
    // which lands at index 4.
    m.AddElement(Tri(m.GetGraphicNode(1), Node(2, 0, 5), m.GetGraphicNode(2), 3));
    m.GetGraphicNode(1)->Select(bare);
    // Indexes 1 and 4 are nodes 2 and 5. Both are corners of triangle 3, yet no element counts as
    // selected, so the first row reads 0 2 0 0.
    m.GetGraphicNode(4)->Select(bare);
    m.Update(0, nullptr, 0);
    auto info = std::make_unique<AMeshLayerExportInfo>(*bare);
    info->selectionOnly = 1;
    EXPECT_EQ(Export(*bare, std::move(info)), "# Partial mesh!\n0 2 0 0\n\nN 2 1 0\nN 5 2 0\n");
}

TEST_F(MeshExportTest, TitlesAndParametersReadBackToTheSameMesh) {
    // K belongs to elements, H to nodes, and L, a layer parameter, is written with both. The first
    // row therefore ends in 2 2: K and L for elements, L and H for nodes.
    const std::string parameters =
        "Parameter: { Name: \"K\" Value Type: Real Value: \"X()*Y()\" Parameter Type: Element } "
        "Parameter: { Name: \"L\" Value Type: Real Value: \"X()+0.125\" Parameter Type: Layer } "
        "Parameter: { Name: \"H\" Value Type: Real Value: \"Y()/3\" Parameter Type: Node }";
    for (bool quad : {false, true}) {
        SCOPED_TRACE(quad);
        const std::string type = quad ? "QuadMesh" : "Mesh";
        AMeshLayer* source = AddLayer(quad ? "QSource" : "Source", type, parameters);
        // The target gets the same type and parameters as the source but starts with an empty
        // mesh, so everything in its listing comes from the import.
        AMeshLayer* target = AddLayer(quad ? "QTarget" : "Target", type, parameters);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
        AGraphicMesh& m = source->GetGraphicMesh();
        if (quad) {
            // The numbers 10 to 40 and 7 do not follow the indexes, so an import that numbered the
            // objects afresh would fail the comparison.
            m.AddElement(new AGraphicQuadElement(Node(0, 0, 10), Node(1.25, 0, 20), Node(1.25, 1, 30),
                                                 Node(-2.5e-3, 1, 40)));
            m.GetElement(0)->SetNumber(7);
        } else {
            TwoTriangles(m);
            // Index 3 is node 4. A large negative and a very small coordinate make the text carry
            // more than plain short numbers.
            m.GetGraphicNode(3)->SetPosition(ARealPoint(-123456.75, 1e-7), 0);
        }
        auto info = std::make_unique<AMeshLayerExportInfo>(*source);
        info->titles = 1;
        info->parameters = 1;
        const std::string text = Export(*source, std::move(info));
        // The title row has one column for each corner of an element, four for quads and three for
        // triangles, and then the element parameters.
        EXPECT_NE(text.find(quad ? "# Elem No. Node-1 Node-2 Node-3 Node-4 K L\n" : "# Elem No. Node-1 Node-2 Node-3 K L\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("# Node No. x Pos yPos L H\n"), std::string::npos) << text;
        // A reverse search limited to position 0 finds the string only at the very start, so this
        // checks how the text begins.
        EXPECT_EQ(text.rfind(quad ? "# Elements count Nodes count Number of Element Parameters Number of Node "
                                    "Parameters\n1 4 2 2\n\n"
                                  : "# Elements count Nodes count Number of Element Parameters Number of Node "
                                    "Parameters\n2 4 2 2\n\n",
                             0),
                  0u)
            << text;
        std::istringstream in(text);
        ARealRect extent;
        // The text still has its title lines, so the import must pass over the lines that begin
        // with #.
        ASSERT_FALSE(testsupport::RaisedBy([&] { target->ImportMesh(in, extent, false); }));
        EXPECT_EQ(Listing(*target), Listing(*source));
    }
}

TEST_F(MeshExportTest, ElementTitlesOfAMeshWithoutElementsNameNoNodes) {
    AMeshLayer* bare = AddLayer("Bare", "Mesh", "");
    bare->GetGraphicMesh().AddNode(Node(1, 2, 1));
    auto info = std::make_unique<AMeshLayerExportInfo>(*bare);
    info->titles = 1;
    info->parameters = 0;
    // Switching parameters off removes their two counts from the first row along with their
    // titles: it reads 0 1, not 0 1 0 0.
    EXPECT_EQ(Export(*bare, std::move(info)),
              "# Elements count Nodes count\n0 1\n\n# Node No. x Pos yPos\nN 1 1 2\n\n# Elem No.\n");
}

TEST_F(MeshExportTest, ABreakStopsTheLoopsAndKeepsWhatWasWritten) {
    AMeshLayer* bare = AddLayer("Bare", "Mesh", "");
    TwoTriangles(bare->GetGraphicMesh());
    auto info = std::make_unique<AMeshLayerExportInfo>(*bare);
    info->titles = 1;
    // The flag is global. It is set just before the export and cleared right after it, ahead of
    // the comparison, so that a failed check cannot leave it set for later tests.
    gAbortRequested = 1;
    const std::string text = Export(*bare, std::move(info));
    gAbortRequested = 0;
    // The counts still speak of 2 elements and 4 nodes, and all titles are there, but not one node
    // or element row follows.
    EXPECT_EQ(text,
              "# Elements count Nodes count Number of Element Parameters Number of Node Parameters\n2 4 0 0\n\n"
              "# Node No. x Pos yPos\n\n# Elem No. Node-1 Node-2 Node-3\n");
}

TEST_F(MeshExportTest, TheDialogShowsAndStoresTheSettings) {
    AMeshLayer* bare = AddLayer("Bare", "Mesh", "");
    APreferences& preferences = *AMeshLayerExportInfo::PreferencesOf(*bare);
    // The starting values differ from what the clicks below choose, so a setting that was wrongly
    // stored, or not stored, can be told from the right one.
    preferences.exportSeparator = ";";
    preferences.exportTitles = true;
    // Cancel: nothing changes.
    kit::testing::PlayScriptText("click dExportDBox/Comma*TButton\nclick dExportDBox/Cancel*TButton\n", "cancel.script");
    std::int32_t kind = -1;
    // The script has to be in place before this call, as it supplies the clicks for the dialog.
    // Cancel makes the result 0, and the comma clicked before it is dropped.
    EXPECT_EQ(bare->ExportOptions(kind), 0);
    EXPECT_EQ(preferences.exportSeparator, ";");
    // A comma, a new node prefix and no titles are stored.
    kit::testing::PlayScriptText("click dExportDBox/Comma*TButton\n"
                                 "click dExportDBox/Titles*TButton\n"
                                 "key dExportDBox/NodePrefix*TField Ctrl+A\ntype dExportDBox/NodePrefix*TField \"K\"\n"
                                 "click dExportDBox/Ok*TButton\n",
                                 "ok.script");
    // Ctrl+A selects the old prefix first, so the typed K replaces it instead of being added to
    // it. Ok makes the result 1.
    EXPECT_EQ(bare->ExportOptions(kind), 1);
    kit::testing::StopScript();
    EXPECT_EQ(preferences.exportSeparator, ",");
    EXPECT_FALSE(preferences.exportTitles);
    EXPECT_EQ(preferences.nodeLinePrefix, "K");
    // The script never touches the element prefix, which must come through the dialog unchanged.
    EXPECT_EQ(preferences.elemLinePrefix, "E");
    TwoTriangles(bare->GetGraphicMesh());
    std::ostringstream out;
    bare->WriteExport(out, kind, 0, 0);
    // The first 19 characters are the count row with its blank line (9), the first node line (8)
    // and the start of the second (2). They show the stored comma and prefix at work and no title
    // row.
    EXPECT_EQ(out.str().substr(0, 19), "2,4,0,0\n\nK,1,0,0\nK,");
}

}  // namespace
