// Builds windows, their children, menu bars and pop-up menus from resources.
#include "kit/objects/internal.h"
#include "kit/objects/menu.h"
#include "kit/objects/object.h"

namespace kit::detail {
namespace {

// A path longer than this loses its tail, so one of 130 characters keeps its first 100. Objects
// whose paths differ only beyond that point end up with the same resPath.
constexpr std::size_t kMaxResPath = 100;

std::string CutPath(std::string path) {
    if (path.size() > kMaxResPath) path.resize(kMaxResPath);
    return path;
}

// The four numbers are x, y, width and height, in the order of Rect. Each is narrowed to 16 bits,
// so coordinates must lie between -32768 and 32767.
Rect BoxOf(const res::Node& node) {
    return {static_cast<std::int16_t>(node.Int("box", 0)), static_cast<std::int16_t>(node.Int("box", 1)),
            static_cast<std::int16_t>(node.Int("box", 2)), static_cast<std::int16_t>(node.Int("box", 3))};
}

void Stamp(Object& object, const res::Resource& resource, const std::string& name, const std::string& path) {
    object.resName = name;
    object.module = resource.module;
    object.library = resource.library;
    object.resPath = CutPath(path);
}

void FillWidget(Widget& w, const res::Node& node) {
    w.box = BoxOf(node);
    // Keeps the geometry as the resource gave it, since box itself follows later moves and
    // resizes.
    w.resBox = w.box;
    w.label = node.Text("label");
    w.text = node.Text("text");
    w.value = static_cast<std::int32_t>(node.Int("value"));
    w.style = static_cast<std::uint32_t>(node.Int("style"));
    // Ready is run-time state: MakeReady in menu.cpp, for one, skips the created notification of
    // an object that already has the bit. It is therefore masked out whatever the resource says.
    w.flags = static_cast<std::uint32_t>(node.Int("flags")) & ~kFlagReady;
    // The last argument is the value for a missing entry, so a widget is enabled and visible
    // unless the resource says 0.
    w.enabled = node.Int("enabled", 0, 1) != 0;
    w.visible = node.Int("visible", 0, 1) != 0;
    if (node.Has("anchor")) {
        // An anchor entry replaces the anchors the widget was made with instead of adding to them:
        // "lr" leaves exactly left and right. Other letters are ignored, and without an entry the
        // widget keeps what it had.
        w.anchors = 0;
        for (const char c : node.Text("anchor")) {
            if (c == 'l') w.anchors |= kAnchorLeft;
            if (c == 't') w.anchors |= kAnchorTop;
            if (c == 'r') w.anchors |= kAnchorRight;
            if (c == 'b') w.anchors |= kAnchorBottom;
        }
    }
}

// Panels nest as deep as the file says: the blocks still to build wait in a
// list instead of on the call stack.
void BuildChildren(Panel& panel, const res::Node& node, const res::Resource& resource,
                   const std::string& windowPath) {
    std::vector<std::pair<Panel*, const res::Node*>> pending{{&panel, &node}};
    while (!pending.empty()) {
        // The entry is copied out before it is popped, because emplace_back below may reallocate
        // the list and would leave a reference to it dangling.
        auto [parent, block] = pending.back();
        pending.pop_back();
        // Children of one parent are added in file order, but the panels themselves are taken last
        // in, first out: with panels A and B in a window, the children of B are built before those
        // of A.
        for (const res::Node& childNode : block->children) {
            std::unique_ptr<Widget> child = MakeWidget(childNode.kind);
            // The path starts from the window at every depth, so the names of the panels in
            // between do not appear in it.
            Stamp(*child, resource, childNode.name, windowPath + "." + childNode.name);
            FillWidget(*child, childNode);
            // Runs after the common fields are filled, so it can read or override them, and before
            // the widget joins its parent.
            child->ReadResource(childNode);
            Widget* added = parent->Add(std::move(child));
            // Blocks nested in a widget that is not a panel are not visited here.
            if (Panel* inner = added->AsPanel()) pending.emplace_back(inner, &childNode);
        }
    }
}

void FillItem(MenuItem& item, const res::Node& node) {
    item.label = MENU_UnmarkLabel(node.name, &item.mnemonic);
    // Item numbers are 16 bits wide; a larger one keeps its low bits, so 65546 becomes 10.
    item.id = static_cast<std::uint16_t>(node.Int("id"));
    item.visible = node.Int("visible", 0, 1) != 0;
    item.enabled = node.Int("enabled", 0, 1) != 0;
    item.checkMode = static_cast<int>(node.Int("checkmode"));
    item.checked = node.Int("checked") != 0;
    if (node.Has("key")) item.key = res::ParseKey(node.Text("key"));
}

// BuildItem and BuildItems call each other, one round for each level of submenus.
void BuildItems(Menu& menu, const res::Node& node, const res::Resource& resource, const std::string& path);

// Consulted only while an item is being built, so menus built before a finder is installed stay
// without the icons their resource names.
IconFinder gIconFinder = nullptr;

std::unique_ptr<MenuItem> BuildItem(const res::Node& node, const res::Resource& resource, const std::string& path) {
    auto item = std::make_unique<MenuItem>();
    item->module = resource.module;
    item->library = resource.library;
    // A separator leaves early, with no number, label, key or resPath of its own.
    if (node.kind == "separator") {
        item->separator = true;
        item->sepStyle = static_cast<int>(node.Int("style"));
        return item;
    }
    FillItem(*item, node);
    if (node.Has("icon") && gIconFinder) item->icon = gIconFinder(resource.module, node.Text("icon"));
    // Uses the label without its mark: "&Open" under "app.edit" gives "app.edit.Open".
    item->resPath = CutPath(path + "." + item->label);
    if (node.kind == "menu") {
        auto sub = std::make_unique<Menu>();
        sub->label = item->label;
        sub->mnemonic = item->mnemonic;
        sub->headId = item->id;
        sub->module = resource.module;
        sub->library = resource.library;
        sub->resPath = item->resPath;
        BuildItems(*sub, node, resource, item->resPath);
        // The plain pointer stays valid when the item is handed to its menu, because moving the
        // unique_ptr does not move the item on the heap.
        sub->parent = item.get();
        item->submenu = std::move(sub);
    }
    return item;
}

void BuildItems(Menu& menu, const res::Node& node, const res::Resource& resource, const std::string& path) {
    for (const res::Node& child : node.children) {
        auto item = BuildItem(child, resource, path);
        item->parent = &menu;
        menu.items.push_back(std::move(item));
    }
    // A built menu starts with its first item current, even when that is a separator.
    menu.current = menu.items.empty() ? -1 : 0;
}

std::unique_ptr<MenuBar> BuildMenuBar(const res::Resource& resource) {
    auto bar = std::make_unique<MenuBar>();
    Stamp(*bar, resource, resource.node.name, resource.module + "." + resource.node.name);
    for (const res::Node& menuNode : resource.node.children) {
        auto menu = std::make_unique<Menu>();
        menu->label = MENU_UnmarkLabel(menuNode.name, &menu->mnemonic);
        menu->headId = static_cast<std::uint16_t>(menuNode.Int("id"));
        menu->enabled = menuNode.Int("enabled", 0, 1) != 0;
        menu->visible = menuNode.Int("visible", 0, 1) != 0;
        menu->module = resource.module;
        menu->library = resource.library;
        menu->resPath = CutPath(bar->resPath + "." + menu->label);
        BuildItems(*menu, menuNode, resource, menu->resPath);
        menu->parent = bar.get();
        bar->menus.push_back(std::move(menu));
    }
    return bar;
}

}  // namespace

void InstallIconFinder(IconFinder finder) { gIconFinder = finder; }

std::unique_ptr<Window> BuildWindow(const res::Resource& resource) {
    const res::Node& node = resource.node;
    auto window = std::make_unique<Window>();
    const std::string path = resource.module + "." + node.name;
    Stamp(*window, resource, node.name, path);
    window->box = BoxOf(node);
    window->resBox = window->box;
    window->label = node.Text("label");
    window->iconLabel = node.Text("iconlabel", window->label);
    // Ready and shown describe a running window, so the resource cannot preset them.
    window->flags = static_cast<std::uint32_t>(node.Int("flags")) & ~(kFlagReady | kFlagShown);
    // Without a mode entry the kind of the block decides: "window" is modeless and any other kind
    // modal. A mode word other than "modal" counts as modeless.
    const std::string mode = node.Text("mode", node.kind == "window" ? "modeless" : "modal");
    window->mode = mode == "modal" ? 1 : 0;
    window->hasStatus = node.Int("status") != 0;
    // The entry's presence alone makes the window resizable; its two numbers are the smallest
    // width and height.
    if (node.Has("resizable")) {
        window->resizable = true;
        window->minSize = Point{static_cast<std::int16_t>(node.Int("resizable", 0)),
                                static_cast<std::int16_t>(node.Int("resizable", 1))};
    }
    BuildChildren(*window, node, resource, path);
    if (node.Has("menubar")) {
        // The bar is looked up in the window's own module. When it is missing or of another kind,
        // the window is built without a bar and no error is reported.
        const res::Resource* barResource = res::Find(resource.module, node.Text("menubar"));
        if (barResource && barResource->node.kind == "menubar") {
            window->menuBar = BuildMenuBar(*barResource);
            window->menuBar->parent = window.get();
        }
    }
    return window;
}

std::unique_ptr<Menu> BuildPopUpMenu(const res::Resource& resource) {
    auto menu = std::make_unique<Menu>();
    Stamp(*menu, resource, resource.node.name, resource.module + "." + resource.node.name);
    menu->label = resource.node.Text("label");
    BuildItems(*menu, resource.node, resource, menu->resPath);
    // MENU_Terminate frees only menus with this mark.
    menu->owned = true;
    return menu;
}

}  // namespace kit::detail
