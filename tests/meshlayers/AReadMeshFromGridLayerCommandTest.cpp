// Reading a quadrilateral mesh from a grid: nodes at the line crossings row
// by row, elements for the active blocks, rotation, the answers about
// elements the grid covers, and the choice among several grid layers.
#include "meshlayers/AReadMeshFromGridLayerCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "document/layers/XGraphicGridAccess.h"
#include "framework/AMenuManager.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"
#include "kit/testing/testing.h"
#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"
#include "meshlayers/AGraphicQuadElement.h"
#include "meshlayers/Commands.h"
#include "tests/meshlayers/MeshInLayerFixture.h"
#include "tests/support/ScopedLayerTypes.h"

namespace {

using meshtest::Node;

// A grid held in plain vectors that the tests edit directly. With its three row lines and four
// column lines it has 12 crossings and 2 x 3 = 6 blocks, and the uneven last gaps (1.5 instead of
// 1) show up a reader that assumes equal spacing.
class SmallGrid : public XGraphicGridAccess {
public:
    std::int32_t CountRowLines() const override { return static_cast<std::int32_t>(rows.size()); }
    std::int32_t CountColumnLines() const override { return static_cast<std::int32_t>(columns.size()); }
    double GetRowLine(std::int32_t i) const override { return rows[static_cast<std::size_t>(i)]; }
    double GetColumnLine(std::int32_t i) const override { return columns[static_cast<std::size_t>(i)]; }
    // The extent is that of the unturned grid: 3.5 wide and 2.5 high at the default lines. Both
    // vectors need at least one line, since front and back are read without a check.
    ARealRect GetExtent() const override {
        return ARealRect(origin.x, origin.y, columns.back() - columns.front(), rows.back() - rows.front());
    }
    double GetAngle() const override { return angle; }
    std::int32_t IsNotBlockCentred() const override { return 1; }
    void BuildOutline(APolygon& polygon) const override {
        const ARealRect e = GetExtent();
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        // Turns a point given relative to the origin, then shifts it by the origin, so (0, 0)
        // stays in place at any angle. With a quarter turn, (3.5, 0) lands at (2, 6.5).
        const auto turned = [&](double x, double y) { return ARealPoint(e.x + x * c - y * s, e.y + x * s + y * c); };
        // The first corner is repeated at the end to close the outline.
        polygon = APolygon{turned(0, 0), turned(e.width, 0), turned(e.width, e.height), turned(0, e.height),
                           turned(0, 0)};
    }
    // A block is active unless its key's word is in the set, so an empty set means a fully active
    // grid.
    std::int32_t IsBlockActive(ABlockKey key) override { return inactive.count(key.Word()) == 0 ? 1 : 0; }
    void GetBlockValue(GeneralValue&, AExpression*, ABlockKey, std::int32_t) override {}

    std::vector<double> rows{0.0, 1.0, 2.5};
    std::vector<double> columns{0.0, 1.0, 2.0, 3.5};
    ARealPoint origin{2.0, 3.0};
    double angle = 0.0;
    std::set<std::int32_t> inactive;
};

// A layer whose grid can be taken away by clearing hasGrid, so one type serves both as a grid
// layer and as a layer without one. The pointer it answers refers to its own member and must not
// be deleted.
class GridHoldingLayer : public ALayer {
public:
    using ALayer::ALayer;
    XGraphicGridAccess* GetGraphicGridAccess() override { return hasGrid ? &grid : nullptr; }
    SmallGrid grid;
    bool hasGrid = true;
};

ALayer* MakeGridHolding(ACommandHandler* handler, ALayer* parent, const std::string& type, ALayerManager* manager) {
    return new GridHoldingLayer(handler, parent, {}, type, manager);
}

// Stands in for the person at the two questions the command can ask. It notes what was asked and
// answers from its fields; left alone, it chooses no layer and cancels.
class AnsweringCommand : public AReadMeshFromGridLayerCommand {
public:
    using AReadMeshFromGridLayerCommand::AReadMeshFromGridLayerCommand;
    std::string ChooseGridLayer(const std::vector<std::string>& names) override {
        offered = names;
        return choice;
    }
    std::string AskAboutElements() override {
        ++questions;
        return answer;
    }
    std::vector<std::string> offered;
    std::string choice;
    std::string answer = kCancel;
    int questions = 0;
};

class ReadMeshFromGridTest : public projecttest::NewProjectTest {
protected:
    void SetUp() override {
        NewProjectTest::SetUp();
        // Static because the registry is given its address, which has to stay valid after SetUp
        // returns.
        static ALayerTypeInfo holding{.factory = &MakeGridHolding, .displayName = "Grid Holder"};
        // The type must be known before AddLayer is asked for a "GridHolder" below.
        RegisterLayerType("GridHolder", &holding);
        ALayerManager* manager = document->GetLayerManager();
        layer = dynamic_cast<AQuadMeshLayer*>(manager->AddLayer("Quads", "QuadMesh", nullptr));
        ASSERT_NE(layer, nullptr);
        gridLayer = dynamic_cast<GridHoldingLayer*>(manager->AddLayer("Grid A", "GridHolder", nullptr));
        ASSERT_NE(gridLayer, nullptr);
        mesh = &layer->GetGraphicMesh();
    }
    // Each call replaces the command made before it, so a reference from an earlier call must not
    // be used after the next one. The counters start afresh with each command.
    AnsweringCommand& Command() {
        command = std::make_unique<AnsweringCommand>(cmd::kReadMeshFromGrid, document.get(), layer);
        return *command;
    }
    // Lists the numbers in the mesh's own order, so comparing the result checks the order of the
    // nodes as well as their numbers.
    std::vector<std::int32_t> NodeNumbers() {
        std::vector<std::int32_t> numbers;
        for (std::int32_t i = 0; i < mesh->NodeCount(); ++i) numbers.push_back(mesh->GetGraphicNode(i)->GetNumber());
        return numbers;
    }
    std::vector<std::int32_t> ElementNumbers() {
        std::vector<std::int32_t> numbers;
        for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) {
            numbers.push_back(mesh->GetElementHandle(i)->GetElement()->GetNumber());
        }
        return numbers;
    }

    ScopedLayerTypes types;
    AQuadMeshLayer* layer = nullptr;
    GridHoldingLayer* gridLayer = nullptr;
    AGraphicMesh* mesh = nullptr;
    std::unique_ptr<AnsweringCommand> command;
};

TEST_F(ReadMeshFromGridTest, EveryCrossingBecomesANodeRowByRowAndEveryBlockAnElement) {
    Command().DoIt();
    EXPECT_EQ(NodeNumbers(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(ElementNumbers(), (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
    // Row line i, column line j: node 4 i + j + 1.
    EXPECT_EQ(mesh->FindNode(7)->Position(), ARealPoint(2.0 + 2.0, 3.0 + 1.0));
    EXPECT_EQ(mesh->FindNode(12)->Position(), ARealPoint(2.0 + 3.5, 3.0 + 2.5));
    // Made of the crossings 1, 5, 6, 2, which run clockwise over rising
    // lines; the element turns itself counter-clockwise.
    EXPECT_EQ(meshtest::NodeNumbers(mesh->FindElement(1)), (std::vector<std::int32_t>{1, 2, 6, 5}));
    EXPECT_GT(mesh->FindElement(1)->GetElement()->Area(), 0.0);
    // With a single grid layer and an empty mesh there is nothing to choose and nothing to ask
    // about.
    EXPECT_EQ(command->questions, 0);
    EXPECT_TRUE(command->offered.empty());
}

TEST_F(ReadMeshFromGridTest, AnInactiveCornerBlockLeavesItsCornerNodeOut) {
    // Of this block's corners 1, 2, 5 and 6, only node 1 belongs to no other block. Nodes keep the
    // numbers of their crossings, so the list starts at 2, while elements are numbered without a
    // gap.
    gridLayer->grid.inactive.insert(ABlockKey(1, 1).Word());
    Command().DoIt();
    EXPECT_EQ(NodeNumbers(), (std::vector<std::int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(ElementNumbers(), (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
}

TEST_F(ReadMeshFromGridTest, ARotatedGridTurnsItsCrossingsAboutTheOrigin) {
    gridLayer->grid.angle = std::numbers::pi / 2;
    Command().DoIt();
    // Column line 2.0, row line 1.0: (-1, 2) from the origin.
    const ARealPoint p = mesh->FindNode(7)->Position();
    // The cosine of the rounded quarter turn is not exactly zero, hence a tolerance here instead
    // of equality.
    EXPECT_NEAR(p.x, 2.0 - 1.0, 1e-12);
    EXPECT_NEAR(p.y, 3.0 + 2.0, 1e-12);
    // Turning the grid must not reverse the elements: their signed area stays positive.
    for (std::int32_t i = 0; i < mesh->ElementCount(); ++i) {
        EXPECT_GT(mesh->GetElementHandle(i)->GetElement()->Area(), 0.0);
    }
}

TEST_F(ReadMeshFromGridTest, ElementsOutsideTheGridAreKeptAndNumbersContinue) {
    // The grid reaches from (2, 3) to (5.5, 5.5), so this element is clear of it and no question
    // is due. New nodes go on after the highest number, 43, and run from 44 to 55.
    mesh->AddElement(new AGraphicQuadElement(Node(10, 10, 40), Node(11, 10, 41), Node(11, 11, 42), Node(10, 11, 43)));
    Command().DoIt();
    EXPECT_EQ(command->questions, 0);
    EXPECT_EQ(mesh->ElementCount(), 7);
    EXPECT_EQ(mesh->NodeCount(), 16);
    EXPECT_NE(mesh->FindNode(44), nullptr);
    EXPECT_NE(mesh->FindNode(55), nullptr);
    EXPECT_EQ(mesh->LastElementNumber(), 7);
}

TEST_F(ReadMeshFromGridTest, TheAnswerAboutCoveredElementsDecidesWhatHappens) {
    // A firstNewNode of 0 marks the case in which no nodes are added. Deleting everything restarts
    // the numbers at 1. Deleting only the covered element leaves element 2 and nodes up to 44, so
    // the new nodes start at 45 and the six new elements are 3 to 8.
    const struct {
        const char* answer;
        std::int32_t elements;
        std::int32_t firstNewNode;
        std::int32_t lastElement;
    } cases[] = {
        {AReadMeshFromGridLayerCommand::kDeleteAll, 6, 1, 6},
        {AReadMeshFromGridLayerCommand::kDeleteOver, 7, 45, 8},
        {AReadMeshFromGridLayerCommand::kCancel, 2, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        // Clears what the previous case left, so that the two elements below are numbered 1 and 2
        // again.
        mesh->RemoveAll();
        // One element under the grid, one beside it.
        mesh->AddElement(new AGraphicQuadElement(Node(2.2, 3.2, 30), Node(2.8, 3.2, 31), Node(2.8, 3.8, 32),
                                                 Node(2.2, 3.8, 33)));
        mesh->AddElement(new AGraphicQuadElement(Node(10, 10, 40), Node(11, 10, 41), Node(11, 11, 42),
                                                 Node(10, 11, 44)));
        AnsweringCommand& read = Command();
        read.answer = c.answer;
        read.DoIt();
        EXPECT_EQ(read.questions, 1);
        EXPECT_EQ(mesh->ElementCount(), c.elements);
        if (c.firstNewNode != 0) {
            ASSERT_NE(mesh->FindNode(c.firstNewNode), nullptr);
            EXPECT_EQ(mesh->FindNode(c.firstNewNode)->GetNumber(), c.firstNewNode);
            // The first crossing is the grid's origin.
            EXPECT_EQ(mesh->FindNode(c.firstNewNode)->Position(), ARealPoint(2.0, 3.0));
        }
        EXPECT_EQ(mesh->LastElementNumber(), c.lastElement);
    }
}

TEST_F(ReadMeshFromGridTest, SeveralGridLayersAreOfferedAndNoChoiceChangesNothing) {
    ALayerManager* manager = document->GetLayerManager();
    auto* second = dynamic_cast<GridHoldingLayer*>(manager->AddLayer("Grid B", "GridHolder", nullptr));
    auto* empty = dynamic_cast<GridHoldingLayer*>(manager->AddLayer("Grid C", "GridHolder", nullptr));
    // This layer has the right type but no grid, so only two of the three may be offered.
    empty->hasGrid = false;
    // Two column lines and three row lines make two blocks, against six in Grid A, so the element
    // count tells which grid was read.
    second->grid.columns = {0.0, 1.0};
    AnsweringCommand& cancelled = Command();
    cancelled.DoIt();
    // Checked before Command() is called again, which destroys this command.
    ASSERT_EQ(cancelled.offered.size(), 2u);
    EXPECT_EQ(mesh->NodeCount(), 0);
    AnsweringCommand& read = Command();
    read.choice = "Grid B";
    read.DoIt();
    EXPECT_EQ(mesh->ElementCount(), 2);
}

TEST_F(ReadMeshFromGridTest, AQuadLayerOffersReadingFromAGridButNeverRefinement) {
    ALayerManager* manager = document->GetLayerManager();
    manager->SetCurrentLayer(layer);
    document->GetMainWindow()->Show();
    kit::testing::Drain();
    // As the main loop's idle turn sets the menus up.
    const auto enabled = [&](std::int32_t number) {
        application->MenuManager().RefreshMenus();
        return IsMenuCommandEnabled(number);
    };
    EXPECT_TRUE(enabled(cmd::kReadMeshFromGrid));
    // Makes sure the command is in the menus, so that the next check means disabled and not
    // absent.
    ASSERT_TRUE(HasMenuCommand(cmd::kRefineMesh));
    EXPECT_FALSE(enabled(cmd::kRefineMesh));
    EXPECT_FALSE(enabled(cmd::kGenerateMesh));
    EXPECT_EQ(layer->GridLayerAvailable(), 1);
    // Grid A is the only grid here, so without it nothing is left to read from.
    gridLayer->hasGrid = false;
    EXPECT_EQ(layer->GridLayerAvailable(), 0);
    EXPECT_FALSE(enabled(cmd::kReadMeshFromGrid));
    // Generation waits for a linked domain layer with a contour.
    auto* domain = dynamic_cast<AContourLayer*>(manager->AddLayer("D", "Domain", nullptr));
    ASSERT_NE(domain, nullptr);
    layer->GetLayerInfo().SetDomainLayer(domain);
    // Makes the quadrilateral layer current again after the domain layer was added, since the
    // menus are checked for it.
    manager->SetCurrentLayer(layer);
    // The link alone is not enough while the domain has no contour.
    EXPECT_FALSE(enabled(cmd::kGenerateMesh));
    domain->AddContour(domain->NewContour(APolygon{{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}}), true);
    EXPECT_TRUE(enabled(cmd::kGenerateMesh));
    // The command itself is used here, not the answering one: with no grid layer left it must
    // finish without adding a node.
    AReadMeshFromGridLayerCommand none(cmd::kReadMeshFromGrid, document.get(), layer);
    none.DoIt();
    EXPECT_EQ(mesh->NodeCount(), 0);
    std::string name;
    none.GetName(name, true);
    EXPECT_EQ(name, "Read Mesh From Grid...");
}

}  // namespace
