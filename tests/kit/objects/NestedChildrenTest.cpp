// Windows whose resource nests panels far deeper than any dialog does: a
// plug-in's resource file is input from outside, so building, walking and
// disposing such a window may not recurse once per level.
#include "../KitFixture.h"

#include "kit/objects/internal.h"
#include "kit/objects/object.h"
#include "kit/objects/win.h"

#include <string>

namespace {

using kittest::KitTest;

constexpr int kDepth = 20000;

std::string NestedPanels(int depth) {
    std::string text = "module Deep\nwindow wDeep box 0 0 10 10 {\n";
    for (int i = 0; i < depth; ++i) text += "panel p" + std::to_string(i) + " box 0 0 1 1 {\n";
    for (int i = 0; i <= depth; ++i) text += "}\n";
    return text;
}

TEST_F(KitTest, DeeplyNestedPanelsAreBuiltWalkedAndDisposed) {
    kit::res::OpenLibraryText("Deep", NestedPanels(kDepth), "/deep/deep.dat");
    const std::size_t before = kit::LiveObjectCount();
    kit::Window* window = WIN_Load("Deep", "wDeep");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(kit::LiveObjectCount(), before + 1 + kDepth);

    // Every level holds exactly the next one, with its parent set.
    int depth = 0;
    for (kit::Panel* panel = window; !panel->children.empty(); ++depth) {
        ASSERT_EQ(panel->children.size(), 1u);
        ASSERT_EQ(panel->children[0]->parent, panel);
        panel = panel->children[0]->AsPanel();
        ASSERT_NE(panel, nullptr);
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(window->FindDescendant("p" + std::to_string(kDepth - 1))->resName, "p" + std::to_string(kDepth - 1));

    int visited = 0;
    kit::detail::ForEachObject(window, [&](kit::Object*) { ++visited; });
    EXPECT_EQ(visited, 1 + kDepth);

    WIN_Show(window);
    WIN_SelfTerminate(window);
    kit::detail::FlushDisposed();
    EXPECT_EQ(kit::LiveObjectCount(), before);
    kit::res::CloseLibrary("Deep");
}

}  // namespace
