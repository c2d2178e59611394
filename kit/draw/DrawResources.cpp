/*
 * Turns resource nodes into drawing objects through one shared cache. Each loader passes Fetch its
 * kind and a builder; Fetch finds the node, runs the builder when the slot is empty or the node's
 * origin has changed, and answers the object with a reference for the caller. The cache holds a
 * reference of its own, so objects outlive their callers. Fonts call back into the cache for their
 * family, and menu icons are lent out through a finder that is installed during static
 * initialisation.
 */
#include "kit/draw/DrawResources.h"

#include <functional>
#include <map>

#include "kit/draw/DisplayScale.h"
#include "kit/files/fmgr.h"
#include "kit/objects/internal.h"
#include "kit/res/res.h"

namespace {

struct Cached {
    std::string where;  // file and line the object was built from
    kit::DrawResource* object = nullptr;
};

// Finds the resource of that kind and builds (once) or reuses its object.
kit::DrawResource* Fetch(const std::string& kind, const std::string& module,
                         const std::string& name,
                         const std::function<kit::DrawResource*(const kit::res::Resource&)>& build) {
    const kit::res::Resource* r = kit::res::Find(module, name);
    // The kind test is what makes the static_cast in each loader valid: a pen's name asked for as
    // a colour answers null.
    if (!r || r->node.kind != kind) return nullptr;
    // The kit keeps one reference on everything it built, for the program's
    // lifetime.
    static auto* cache = new std::map<std::string, Cached>();
    // The separator keeps the parts apart, so that module "ab" with name "c" and module "a" with
    // name "bc" get different slots. A builder may enter Fetch again and add slots; a std::map
    // keeps this reference valid through that.
    Cached& slot = (*cache)[kind + '\x1f' + r->library + '\x1f' + module + '\x1f' + name];
    // A picture is built again for another display scale (its 2× form).
    const std::string where = r->node.Where() + (kind == "icon" ? "@" + std::to_string(kit::DisplayScale()) : "");
    if (!slot.object || slot.where != where) {
        // Builds before letting go of the old object, so a builder that answers null leaves the
        // slot as it was.
        kit::DrawResource* built = build(*r);
        if (!built) return nullptr;
        // A library opened again replaces what it built before; the old
        // object stays alive while others hold it.
        kit::Unref(slot.object);
        slot.object = built;
        slot.where = where;
    }
    // The builder's first reference stays with the cache; this one is the caller's, so a newly
    // created object leaves with a count of 2.
    slot.object->Ref();
    return slot.object;
}

// Clamps instead of letting the cast wrap: 70000 becomes 65535, not 4464, and -5 becomes 0.
std::uint16_t Component(const kit::res::Node& n, std::size_t i) {
    const std::int64_t v = n.Int("rgb", i, 0);
    return std::uint16_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v);
}

std::string IconPath(const kit::res::Resource& r) {
    const std::string file = r.node.Text("file");
    // An absolute path is taken as it stands; others are looked up in the icons folder of the
    // resource's own folder.
    if (!file.empty() && file[0] == '/') return file;
    return r.folder + "/icons/" + file;
}

}  // namespace

kit::Color* COLOR_Load(const std::string& module, const std::string& name) {
    return static_cast<kit::Color*>(Fetch("color", module, name, [](const kit::res::Resource& r) {
        kit::Color* c = COLOR_Create();
        COLOR_SetRgb(c, Component(r.node, 0), Component(r.node, 1), Component(r.node, 2));
        return c;
    }));
}

kit::Pen* PEN_Load(const std::string& module, const std::string& name) {
    return static_cast<kit::Pen*>(Fetch("pen", module, name, [](const kit::res::Resource& r) {
        std::vector<double> dash;
        if (const kit::res::Attr* a = r.node.Find("dash")) {
            for (std::size_t i = 0; i < a->values.size(); ++i) {
                const std::int64_t v = r.node.Int("dash", i, 1);
                // Lengths below 1 are raised to 1.
                dash.push_back(double(v < 1 ? 1 : v));
            }
        }
        // Lengths go in pairs of on and off, so an odd list repeats its last entry: 4 2 1 becomes
        // 4 2 1 1. An empty list has even size, so back() is not reached on it.
        if (dash.size() % 2) dash.push_back(dash.back());
        return PEN_Create(int(r.node.Int("width", 0, 1)), dash);
    }));
}

kit::Pattern* PATT_Load(const std::string& module, const std::string& name) {
    return static_cast<kit::Pattern*>(Fetch("pattern", module, name, [](const kit::res::Resource& r) {
        std::array<std::uint8_t, 8> rows{};
        // Keeps the low byte of each row: 300 becomes 44.
        for (std::size_t i = 0; i < 8; ++i) rows[i] = std::uint8_t(r.node.Int("bits", i, 0) & 0xFF);
        return PATT_CreateBitmap(rows);
    }));
}

kit::FontFamily* FFAM_Load(const std::string& module, const std::string& name) {
    return static_cast<kit::FontFamily*>(Fetch("fontfamily", module, name, [](const kit::res::Resource& r) {
        auto* family = new kit::FontFamily();
        family->name = family->macFamily = family->xFamily = family->mswFacename =
            r.node.Text("face", r.node.name);
        return family;
    }));
}

kit::Font* FONT_Load(const std::string& module, const std::string& name) {
    return static_cast<kit::Font*>(Fetch("font", module, name, [&module](const kit::res::Resource& r) {
        const std::string familyName = r.node.Text("family");
        kit::FontFamily* family = FFAM_Load(module, familyName);
        kit::Font* font = nullptr;
        // The family text is first tried as a fontfamily of the same module; when there is none,
        // it is handed on as a face name.
        if (family) {
            font = new kit::Font(family, int(r.node.Int("size", 0, 80)), int(r.node.Int("style", 0, 0)));
            family->Unref();  // the font holds its own reference
        } else {
            font = kit::CreateFont(familyName, int(r.node.Int("size", 0, 80)),
                                   int(r.node.Int("style", 0, 0)));
        }
        return font;
    }));
}

kit::Cursor* CURS_Load(const std::string& module, const std::string& name) {
    return static_cast<kit::Cursor*>(Fetch("cursor", module, name, [](const kit::res::Resource& r) -> kit::DrawResource* {
        if (r.node.Has("stock")) return CURS_LoadById(int(r.node.Int("stock")));
        kit::Image* image = IMAGE_FileLoad(IconPath(r));
        kit::Cursor* cursor = kit::CreateImageCursor(
            *image, kit::Point{kit::ClampCoord(int(r.node.Int("hotspot", 0, 0))),
                               kit::ClampCoord(int(r.node.Int("hotspot", 1, 0)))});
        IMAGE_Dispose(image);
        return cursor;
    }));
}

kit::Icon* ICON_Load(const std::string& module, const std::string& name) {
    return static_cast<kit::Icon*>(Fetch("icon", module, name, [](const kit::res::Resource& r) {
        const std::string path = IconPath(r);
        // On a display of scale 2, the picture's 2× form where there is one:
        // twice the pixels each way, drawn at the same size.
        if (kit::DisplayScale() == 2) {
            const std::size_t dot = path.rfind('.');
            const std::string twice = dot == std::string::npos || path.find('/', dot) != std::string::npos
                                          ? path + "@2x"
                                          : path.substr(0, dot) + "@2x" + path.substr(dot);
            if (FMGR_Exists(twice)) {
                kit::Icon* icon = kit::LoadIconFile(twice);
                // Halves the size in units, so a picture of 32 pixels still measures 16.
                icon->image.pixels.SetScale(2);
                return icon;
            }
        }
        return kit::LoadIconFile(path);
    }));
}

namespace {

// The icons of menu items: borrowed from what the kit keeps.
kit::Icon* MenuItemIcon(const std::string& module, const std::string& name) {
    kit::Icon* icon = ICON_Load(module, name);
    // The cache's reference keeps the icon alive after this one is given back, so the receiver
    // must not Unref it. That lasts until the slot is rebuilt; holding it longer takes a Ref.
    kit::Unref(icon);
    return icon;
}

// The variable exists for its initialiser: the comma expression installs the finder before main's
// code needs it and then yields true.
[[maybe_unused]] const bool gIconFinderInstalled = (kit::detail::InstallIconFinder(&MenuItemIcon), true);

}  // namespace
