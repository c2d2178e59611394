// The program's windows that stand beside the project window: the layers
// window and the values windows are tool windows, windows of their own to
// the window manager, so that minimising one minimises it alone (the kit's
// WindowRolesUnderXvfb shows a tool window doing so under Openbox).
#include <gtest/gtest.h>

#include "kit/objects/object.h"
#include "kit/objects/win.h"
#include "tests/document/NewProjectFixture.h"

namespace {

class ToolWindowsTest : public projecttest::NewProjectTest {};

TEST_F(ToolWindowsTest, TheLayersAndValuesWindowsMinimiseAlone) {
    const struct {
        const char* module;
        const char* window;
    } cases[] = {{"LayersMod", "LayersWindow"}, {"OverlayMod", "wDataPoints"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        kit::Window* window = WIN_Load(c.module, c.window);
        ASSERT_NE(window, nullptr);
        EXPECT_NE(window->flags & kit::kFlagToolWindow, 0u);
        WIN_SelfTerminate(window);
    }
}

}  // namespace
