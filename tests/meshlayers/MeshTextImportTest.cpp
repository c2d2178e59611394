// Mesh text import into triangle and quadrilateral layers: what it makes,
// and the errors that leave the mesh as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "document/commands/AImportLayerCommand.h"
#include "document/layers/ALayerManager.h"
#include "geometry/AElement.h"
#include "meshlayers/AQuadMeshLayer.h"
#include "kit/testing/testing.h"
#include "tests/document/OldLayerStream.h"
#include "tests/meshlayers/MeshLayerFixture.h"

namespace {

class MeshImportTest : public meshtest::MeshLayerTest {
protected:
    void SetUp() override {
        MeshLayerTest::SetUp();
        quads = dynamic_cast<AMeshLayer*>(document->GetLayerManager()->AddLayer("Quads", "QuadMesh", nullptr));
        ASSERT_NE(quads, nullptr);
    }

    std::optional<kit::ErrorRecord> Import(AMeshLayer& target, const std::string& text) {
        std::istringstream in(text);
        extent = ARealRect(0.0, 0.0, -1.0, -1.0);
        return testsupport::RaisedBy([&] { target.ImportMesh(in, extent, false); });
    }

    // The layer as the project file holds it.
    static std::string Saved(AMeshLayer& target) {
        MemoryFile file;
        streamtest::WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, &target); });
        return file.bytes;
    }

    // "number:x,y" of every node, then "number:n1 n2 n3" of every element.
    static std::vector<std::string> Listing(AGraphicMesh& m) {
        std::vector<std::string> lines;
        for (std::int32_t i = 0; i < m.NodeCount(); ++i) {
            const AGraphicNode* node = m.GetGraphicNode(i);
            std::ostringstream line;
            line << node->GetNumber() << ":" << node->Position().x << "," << node->Position().y;
            lines.push_back(line.str());
        }
        for (std::int32_t i = 0; i < m.ElementCount(); ++i) {
            std::string line = std::to_string(m.GetElement(i)->GetNumber()) + ":";
            for (std::int32_t n : meshtest::NodeNumbers(m.GetElementHandle(i))) line += " " + std::to_string(n);
            lines.push_back(line);
        }
        return lines;
    }

    AMeshLayer* quads = nullptr;
    ARealRect extent;
};

TEST_F(MeshImportTest, NodesAndElementsArriveWithTheirNumbersAndTheExtentGrows) {
    ASSERT_FALSE(Import(*layer,
                        "# a comment before the header\n"
                        "\n"
                        "3 5 0 0\n"
                        "\n"
                        "# Node No. x y\n"
                        "N 10 0 0 1.5 extra\n"
                        "N 11 2 0\n"
                        "N 12 2.5e0 +1E1\n"
                        "N 13 0 2\n"
                        "N 99 7 -7\n"
                        "\n"
                        "# Elem No. Node-1 Node-2 Node-3\n"
                        "E 5 10 11 13 4.25\n"
                        "E 2 11 12 13\n"
                        "E 5 10 11 13\n"));
    // Node 99 belongs to no element; both elements numbered 5 stay, in
    // number order.
    EXPECT_EQ(Listing(*mesh), (std::vector<std::string>{"10:0,0", "11:2,0", "12:2.5,10", "13:0,2", "2: 11 12 13",
                                                        "5: 10 11 13", "5: 10 11 13"}));
    // Every node read widens the extent, the unused one too.
    EXPECT_EQ(extent, ARealRect(0.0, -7.0, 7.0, 17.0));
}

TEST_F(MeshImportTest, AQuadrilateralLayerReadsFourNodesPerElement) {
    ASSERT_FALSE(Import(*quads, "1 4\nN 1 0 0\nN 2 1 0\nN 3 1 1\nN 4 0 1\nE 7 1 2 3 4\n"));
    AGraphicMesh& qm = quads->GetGraphicMesh();
    ASSERT_EQ(qm.ElementCount(), 1);
    EXPECT_EQ(meshtest::NodeNumbers(qm.GetElementHandle(0)), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(qm.GetElement(0)->GetNumber(), 7);
}

// Element lines past the header's count are not read: the elements
// counted arrive, and the person is told how many lines were left.
TEST_F(MeshImportTest, ElementLinesPastTheHeadersCountAreToldOf) {
    const std::size_t shown = kit::testing::Alerts().size();
    ASSERT_FALSE(Import(*layer, "1 4\r\nN 1 0 0\r\nN 2 1 0\r\nN 3 1 1\r\nN 4 0 1\r\nE 1 1 2 3\r\nE 2 1 3 4\r\n\r\n"));
    EXPECT_EQ(Listing(*mesh), (std::vector<std::string>{"1:0,0", "2:1,0", "3:1,1", "1: 1 2 3"}));
    ASSERT_EQ(kit::testing::Alerts().size(), shown + 1);
    EXPECT_EQ(kit::testing::Alerts().back().text,
              "The import file holds 1 more lines after its 1 elements; they were not read.");
    // A text that ends with its last element, or with comments, says nothing.
    ASSERT_FALSE(Import(*quads, "1 4\nN 1 0 0\nN 2 1 0\nN 3 1 1\nN 4 0 1\nE 7 1 2 3 4\n# end\n  \n"));
    EXPECT_EQ(kit::testing::Alerts().size(), shown + 1);
}

TEST_F(MeshImportTest, ImportIsOfferedForAnEmptyMeshAndExportForAFullOne) {
    layer->UpdateMenuState();
    EXPECT_EQ(layer->CanImport(), 1);
    EXPECT_EQ(layer->IsExportEnabled(), 0);
    // Through the layer's import operation, as the import command calls it
    // for a file: with the progress dialog.
    std::istringstream in("1 3\nN 1 0 0\nN 2 1 0\nN 3 0 1\nE 1 1 2 3\n");
    const std::string path = "mesh.txt";
    ARealRect read;
    const std::unique_ptr<AObject> record(layer->Import(in, 0, read, 0, 0, 0, &path));
    EXPECT_NE(record, nullptr) << "what undo takes back";
    ASSERT_EQ(mesh->ElementCount(), 1);
    layer->UpdateMenuState();
    EXPECT_EQ(layer->CanImport(), 0);
    EXPECT_EQ(layer->IsExportEnabled(), 1);
    EXPECT_EQ(layer->IsCopyEnabled() + layer->IsCutEnabled() + layer->IsPasteEnabled(), 0);
}

TEST_F(MeshImportTest, AnEmptyHeaderImportsNothing) {
    ASSERT_FALSE(Import(*layer, "0 0\n"));
    EXPECT_EQ(mesh->NodeCount(), 0);
    EXPECT_EQ(mesh->ElementCount(), 0);
}

TEST_F(MeshImportTest, ErrorsLeaveTheMeshAsItWas) {
    const std::string nodes = "N 1 0 0\nN 2 1 0\nN 3 0 1\n";
    const std::string quadNodes = "N 1 0 0\nN 2 1 0\nN 3 1 1\nN 4 0 1\n";
    struct Case {
        bool quad;
        std::string text;
        std::int32_t message;
        std::string first;
        std::string second;
    };
    const std::vector<Case> cases = {
        {false, "", 2002, "", ""},
        {false, "abc 3\n", 2002, "", ""},
        {false, "-1 3\n" + nodes, 2002, "", ""},
        {false, "1 -3\n" + nodes, 2002, "", ""},
        {false, "99999999999 3\n" + nodes, 2002, "", ""},
        // Nothing is reserved from the counts: the first missing line fails.
        {false, "2000000000 2000000000\nN 1 0 0\n", 2004, "1", ""},
        {false, "1 5\nX 3 0 0\n", 2003, "", ""},
        {false, "1 5\nN 1 0 0\nN 2 1 0\nN 4 0 1\nN 9 1 1\nX 3 0 0\n", 2004, "9", ""},
        {false, "1 3\nN 7 0 0\nN 7 1 0\nN 3 0 1\n", 2005, "7", ""},
        {false, "1 3\n" + nodes + "E 12 1 2 99\n", 2008, "12", ""},
        // The text ends after 2 of 5 node lines, or before the first.
        {false, "1 5\nN 1 0 0\nN 2 1 0\n", 2004, "2", ""},
        {false, "1 5\n# nothing but a comment\n", 2002, "", ""},
        // An unreadable number is never taken for a value.
        {false, "1 3\nN 1 0 0\nN 2 x 0\nN 3 0 1\n", 2004, "1", ""},
        {false, "1 3\nN 1 0 0\nN 2 1\nN 3 0 1\n", 2004, "1", ""},
        {false, "1 3\nN\n", 2002, "", ""},
        {false, "2 3\n" + nodes + "F 1 1 2 3\n", 2006, "", ""},
        {false, "2 3\n" + nodes + "E 1 1 2 3\nF 2 1 2 3\n", 2007, "1", ""},
        {false, "2 3\n" + nodes + "E 1 1 2 3\nE 2 1 2\n", 2007, "1", ""},
        {false, "2 3\n" + nodes + "E 1 1 2\n", 2002, "", ""},
        {true, "2 4\n" + quadNodes + "F 1 1 2 3 4\n", 2006, "", " <node-4>"},
        {true, "2 4\n" + quadNodes + "E 4 1 2 3 4\nF 2 1 2 3 4\n", 2007, "4", " <node-4>"},
        // A triangle line on a quadrilateral layer lacks its fourth node.
        {true, "1 4\n" + quadNodes + "E 4 1 2 3\n", 2002, "", ""},
    };
    // Each layer holds a mesh already.
    meshtest::TriangleGrid(*mesh, 2, 1);
    quads->GetGraphicMesh().AddElement(
        new AGraphicQuadElement(meshtest::Node(5, 5, 1), meshtest::Node(6, 5, 2), meshtest::Node(6, 6, 3),
                                meshtest::Node(5, 6, 4)));
    const std::string triangleBefore = Saved(*layer);
    const std::string quadBefore = Saved(*quads);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AMeshLayer& target = c.quad ? *quads : *layer;
        const std::optional<kit::ErrorRecord> error = Import(target, c.text);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->severity, 3);
        EXPECT_EQ(error->code, 2001);
        EXPECT_EQ(error->messageId, c.message);
        EXPECT_EQ(error->args[0], c.first);
        EXPECT_EQ(error->args[1], c.second);
        EXPECT_EQ(Saved(target), c.quad ? quadBefore : triangleBefore);
    }
}

// File > Import as a user runs it: the import command keeps a record, Undo
// takes the imported mesh away and Redo brings it back exactly, on both
// layer kinds; an import that adds nothing keeps no record.
TEST_F(MeshImportTest, UndoTakesAnImportedMeshAwayAndRedoBringsItBack) {
    const struct {
        bool quad;
        std::string text;
        std::size_t lines;
    } cases[] = {
        {false, "2 4\nN 1 0 0\nN 2 1 0\nN 3 1 1\nN 4 0 1\nE 7 1 2 3\nE 8 1 3 4\n", 6},
        {true, "1 5\nN 1 0 0\nN 2 1 0\nN 3 1 1\nN 4 0 1\nN 5 9 9\nE 3 1 2 3 4\n", 5},
        {false, "0 0\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AMeshLayer& target = c.quad ? *quads : *layer;
        const std::string path = testing::TempDir() + "undone-mesh.txt";
        {
            std::ofstream out(path, std::ios::binary);
            out << c.text;
        }
        kit::testing::AnswerFile(path);
        auto import = std::make_unique<AImportLayerCommand>(AImportLayerCommand::kNumber, &target);
        import->DoIt();
        const std::string imported = Saved(target);
        const std::vector<std::string> listing = Listing(target.GetGraphicMesh());
        EXPECT_EQ(listing.size(), c.lines);
        EXPECT_EQ(import->CanUndo(), c.lines > 0);
        if (c.lines == 0) continue;
        std::string undone;
        for (int round = 0; round < 2; ++round) {
            import->UndoIt();
            EXPECT_EQ(target.GetGraphicMesh().ElementCount(), 0);
            EXPECT_EQ(target.GetGraphicMesh().NodeCount(), 0);
            if (round == 0) undone = Saved(target);
            EXPECT_EQ(Saved(target), undone);
            import->RedoIt();
            EXPECT_EQ(Listing(target.GetGraphicMesh()), listing);
            EXPECT_EQ(Saved(target), imported);
        }
        // Undone for good: the command frees what the import made (the
        // leak checker watches).
        import->UndoIt();
        import.reset();
        EXPECT_EQ(Saved(target), undone);
    }
}

}  // namespace
