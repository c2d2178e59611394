// Fuzz target of the resource files: the text of a resource file.  The
// target checks what the reader promises:
// - a refused file raises the resource error (severity 4, code -996) and
//   registers nothing;
// - a file that is accepted builds every resource it names: windows and
//   dialogs with exactly the children of their blocks, pop-up menus, string
//   lists, key equivalents and the drawing resources;
// - the windows built are disposed of completely.
#include "fuzz/FuzzSupport.h"
#include "kit/draw/DrawResources.h"
#include "kit/objects/menu.h"
#include "kit/objects/object.h"
#include "kit/objects/win.h"
#include "kit/res/res.h"
#include "kit/testing/testing.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using fuzzsupport::Check;

namespace {

// ParseText and OpenLibraryText get the same two names, so the parsed list and the opened library
// describe one text, and CloseLibrary ends the library by the same name.
const char* const kLibrary = "Fuzz";
const char* const kFile = "/nonexistent/fuzz/resources.dat";
std::size_t gBaseObjects = 0;  // the objects alive before any input

// The window's widgets follow the resource's blocks, child by child.
void CheckChildren(kit::Window& window, const kit::res::Node& node) {
    // The pairs wait in a list instead of on the call stack, because the input decides how deep
    // the blocks nest. The order of the visits doesn't matter, since each pair is checked on its
    // own.
    std::vector<std::pair<kit::Panel*, const kit::res::Node*>> pending{{&window, &node}};
    while (!pending.empty()) {
        auto [panel, block] = pending.back();
        pending.pop_back();
        // The counts are compared first because the loop below indexes both lists with the same i.
        Check(panel->children.size() == block->children.size(), "a panel has other children than its block");
        for (std::size_t i = 0; i < block->children.size(); ++i) {
            kit::Widget& child = *panel->children[i];
            const kit::res::Node& childNode = block->children[i];
            Check(child.resName == childNode.name, "a child has another name than its line");
            Check(child.parent == panel, "a child has another parent than its panel");
            if (kit::Panel* inner = child.AsPanel()) {
                pending.emplace_back(inner, &childNode);
            } else {
                // Such a child has no list of children to compare with, so lines nested under it
                // would go unnoticed without this check.
                Check(childNode.children.empty(), "the block of a child that is no panel was dropped");
            }
        }
    }
}

template <class T>
void CheckDrawResource(T* resource) {
    Check(resource != nullptr, "a drawing resource of the file was not built");
    // Gives back the reference the load returned; if it were kept, the object could still be
    // counted at the end of the input.
    kit::Unref(resource);
}

// Loads one parsed resource by module and name through the loader of its kind, compares the result
// with the parsed node and disposes of it at once. The library must be open by then.
void Build(const kit::res::Resource& r) {
    const std::string& kind = r.node.kind;
    const std::string& module = r.module;
    const std::string& name = r.node.name;
    if (kind == "window" || kind == "dialog" || kind == "alert") {
        kit::Window* window = WIN_Load(module, name);
        Check(window != nullptr, "a window of the file was not built");
        CheckChildren(*window, r.node);
        // Comparing two truth values catches both cases: a menu bar named but not built, and one
        // built but not named.
        Check((window->menuBar != nullptr) == r.node.Has("menubar"), "a window's menu bar was not built");
        WIN_SelfTerminate(window);
    } else if (kind == "menu") {
        kit::Menu* menu = MENU_Load(module, name);
        Check(menu != nullptr, "a pop-up menu of the file was not built");
        Check(menu->items.size() == r.node.children.size(), "a pop-up menu has other items than its block");
        MENU_Terminate(menu);
    } else if (kind == "string") {
        // Only presence is asked for, so an empty string passes.
        Check(kit::res::String(module, name).has_value(), "a string of the file is missing");
    } else if (kind == "strings") {
        Check(kit::res::StringListCount(module, name) == static_cast<int>(r.node.texts.size()),
              "a string list of the file has another count");
    } else if (kind == "shortcut") {
        Check(kit::res::Shortcut(module, name).has_value(), "a shortcut of the file is missing");
    } else if (kind == "color") {
        CheckDrawResource(COLOR_Load(module, name));
    } else if (kind == "pen") {
        CheckDrawResource(PEN_Load(module, name));
    } else if (kind == "pattern") {
        CheckDrawResource(PATT_Load(module, name));
    } else if (kind == "fontfamily") {
        CheckDrawResource(FFAM_Load(module, name));
    } else if (kind == "font") {
        CheckDrawResource(FONT_Load(module, name));
    } else if (kind == "cursor") {
        CheckDrawResource(CURS_Load(module, name));
    } else if (kind == "icon") {
        CheckDrawResource(ICON_Load(module, name));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Set before the first toolkit call; the 1 replaces a value already in the environment.
    setenv("KIT_BACKEND", "headless", 1);
    kit::testing::Reset();
    // Counted after the reset, the same state in which each input ends, so that objects the
    // toolkit itself keeps alive aren't taken for leftovers.
    gBaseObjects = kit::LiveObjectCount();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ERR_Clear();
    std::vector<kit::res::Resource> parsed;
    try {
        // Parsing alone comes first: a refused text returns from the handler before a library is
        // opened. An exception of another type isn't caught here and leaves the target.
        parsed = kit::res::ParseText(text, kFile, kLibrary);
    } catch (const kit::res::ResourceError& error) {
        Check(error.Record().severity == 4 && error.Record().code == -996,
              "a refused resource file raised something else than a resource error");
        fuzzsupport::EndError();
        return 0;
    }
    // The loaders look resources up by module and name, so this comes before Find and Build. The
    // list parsed above stays separate and serves as the expectation.
    kit::res::OpenLibraryText(kLibrary, text, kFile);
    for (const kit::res::Resource& r : parsed) {
        // The kind is compared too, since a lookup by name alone could give a resource of another
        // kind.
        const kit::res::Resource* found = kit::res::Find(r.module, r.node.name);
        Check(found != nullptr && found->node.kind == r.node.kind, "a resource of the file cannot be found");
        Build(r);
    }
    kit::testing::Reset();
    kit::res::CloseLibrary(kLibrary);
    // Counted last, after the reset and the close have released what they hold. The match is
    // exact: with a base of 5, both 6 and 4 fail.
    Check(kit::LiveObjectCount() == gBaseObjects, "objects built from the file outlive their disposal");
    return 0;
}
