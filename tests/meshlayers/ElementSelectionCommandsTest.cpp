// Selecting adjoining elements and badly shaped ones: which elements end
// selected, the first found shown, the "dNoBadGuys" dialog, and that
// neither is an undo item.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "kit/testing/testing.h"
#include "meshlayers/ASelectAcuteElements.h"
#include "meshlayers/ASelectAdjoiningElements.h"
#include "meshlayers/Commands.h"
#include "tests/meshlayers/MeshInLayerFixture.h"

namespace {

using meshtest::Node;
using meshtest::SelectedElementNumbers;
using meshtest::Tri;

class ElementSelectionCommandsTest : public meshtest::MeshInLayerTest {
protected:
    void SetUp() override {
        MeshInLayerTest::SetUp();
        document->GetLayerManager()->SetCurrentLayer(layer);
    }
    void TearDown() override {
        kit::testing::StopScript();
        MeshInLayerTest::TearDown();
    }
    // Runs the menu command as the menu does, with the queue it posts to.
    void Choose(std::int32_t command) {
        layer->DoMenuCommand(command);
        while (AEvent* event = application->NextEvent()) application->ProcessEvent(event);
    }
};

TEST_F(ElementSelectionCommandsTest, AdjoiningFillsThePartOfTheSelectedElementOnly) {
    // Two lattices side by side that share no node: 8 and 18 triangles.
    meshtest::Lattice(*mesh, 2, 2, 1, 1, 1);
    std::vector<AGraphicNode*> nodes;
    for (int j = 0; j <= 3; ++j) {
        for (int i = 0; i <= 3; ++i) nodes.push_back(Node(6 + i, 1 + j));
    }
    const auto at = [&](int i, int j) { return nodes[static_cast<std::size_t>(j * 4 + i)]; };
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            mesh->AddElement(Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            mesh->AddElement(Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    }
    ASSERT_EQ(mesh->ElementCount(), 26);
    mesh->FindElement(12)->Select(layer);  // in the second part
    ACommand* previous = document->GetLastCommand();
    Choose(cmd::kSelectAdjoining);
    std::set<std::int32_t> second;
    for (std::int32_t n = 9; n <= 26; ++n) second.insert(n);
    EXPECT_EQ(SelectedElementNumbers(*mesh), second);
    EXPECT_EQ(document->GetLastCommand(), previous);

    // One more in the first part: both parts, nothing deselected.
    mesh->FindElement(3)->Select(layer);
    Choose(cmd::kSelectAdjoining);
    EXPECT_EQ(SelectedElementNumbers(*mesh).size(), 26u);
}

TEST_F(ElementSelectionCommandsTest, AdjoiningWalksALongStripWithoutDeepNesting) {
    // Deep recursion over a strip this long overflows the stack under ASan.
    const auto strip = meshtest::Strip(*mesh, 100000);
    strip.back()->Select(layer);
    ASelectAdjoiningElements command(layer, mesh);
    command.DoIt();
    EXPECT_EQ(mesh->CountSelectedElements(), 100000);
}

TEST_F(ElementSelectionCommandsTest, AcuteSelectsElementsOutsideTheAngleLimits) {
    const double kDegree = std::numbers::pi / 180.0;
    // A triangle with a 20 degree corner at the origin.
    const double cos20 = std::cos(20 * kDegree);
    const double sin20 = std::sin(20 * kDegree);
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> corners;
        bool selected;
    } cases[] = {
        {"Triangle20", {{0, 0}, {3, 0}, {3 * cos20, 3 * sin20}}, true},
        {"Equilateral", {{0, 0}, {2, 0}, {1, std::sqrt(3.0)}}, false},
        // Corners of 61, 170, 61 and 67 degrees.
        {"Quad170", {{0, 0}, {1, -0.0875}, {2, 0}, {1, 1.5}}, true},
        {"Square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false},
        // A dart whose reflex corner measures 127 degrees: counted as 233.
        {"ReflexQuad", {{0, 0}, {2, 1}, {4, 0}, {2, 4}}, true},
    };
    std::set<std::int32_t> expected;
    std::int32_t number = 0;
    double offset = 0.0;
    for (const auto& c : cases) {
        std::vector<AGraphicNode*> n;
        for (const auto& [x, y] : c.corners) n.push_back(Node(offset + x, y));
        offset += 6.0;
        AGraphicElement* handle = nullptr;
        if (n.size() == 3) {
            handle = Tri(n[0], n[1], n[2], ++number);
        } else {
            handle = new AGraphicQuadElement(n[0], n[1], n[2], n[3]);
            handle->GetElement()->SetNumber(++number);
        }
        mesh->AddElement(handle);
        if (c.selected) expected.insert(number);
    }
    mesh->FindElement(2)->Select(layer);  // selected before: deselected
    ACommand* previous = document->GetLastCommand();
    const std::size_t alerts = kit::testing::Alerts().size();
    Choose(cmd::kSelectAcute);
    EXPECT_EQ(SelectedElementNumbers(*mesh), expected);
    EXPECT_EQ(document->GetLastCommand(), previous);
    // The first found was shown by Find Next: the search goes on after it.
    EXPECT_EQ(layer->GetSearchCursor(), 1);
    EXPECT_EQ(kit::testing::Alerts().size(), alerts);
}

TEST_F(ElementSelectionCommandsTest, AcuteWithoutBadElementsClearsTheSelectionAndSaysSo) {
    meshtest::Lattice(*mesh, 2, 2, 1, 1, 1);
    mesh->FindElement(1)->Select(layer);
    layer->SetSearchCursor(5);
    // The picture proves the dialog was up when the script came to it.
    const std::string shot = testing::TempDir() + "nobadguys.png";
    std::remove(shot.c_str());
    kit::testing::PlayScriptText("snapshot dNoBadGuys " + shot + "\nclick dNoBadGuys/Ok*TButton\n", "nobadguys.script");
    Choose(cmd::kSelectAcute);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(SelectedElementNumbers(*mesh).empty());
    EXPECT_EQ(mesh->CountSelectedNodes(), 0);
    EXPECT_EQ(layer->GetSearchCursor(), 5);
}

}  // namespace
