// Value wrappers of the kit's drawing resources: fonts, colours, pens,
// cursors and fill patterns (icons: AIcon.h).
//
// A wrapper holds one reference to its kit object, shares it on copy and
// assignment and gives it back when it goes, so wrappers are passed and
// stored by value.  A wrapper may hold no object (a resource the resource
// file does not have); it is then passed to the kit as none.
//
// This header names the kit's resources without their declarations, so that
// a model may hold and pass wrappers and still compile without the kit's
// drawing (and Cairo).  Code that draws with them, or reaches into the kit
// objects, includes framework/AKitResources.h.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AResourceIds.h"

namespace kit {
class Color;
class Cursor;
class DrawResource;
class Font;
class Icon;
class Pattern;
class Pen;
}  // namespace kit

class AOIResource {
public:
    // No object.
    AOIResource() = default;
    // With adopt 0 the wrapper takes a reference of its own; otherwise the
    // caller's reference passes to the wrapper.
    AOIResource(kit::DrawResource* object, int adopt);
    AOIResource(const AOIResource& other);
    AOIResource& operator=(const AOIResource& other);
    virtual ~AOIResource();

    kit::DrawResource* GetObject() const { return fObject; }
    bool IsEmpty() const { return fObject == nullptr; }

protected:
    // Gives back the reference held and holds nothing.
    void Release();
    // Holds the object with the caller's reference (Release first).
    void Adopt(kit::DrawResource* object) { fObject = object; }

    kit::DrawResource* fObject = nullptr;
};

// The typed part shared by every wrapper: the kit object as its own type.
template <class Kit>
class AKitResource : public AOIResource {
public:
    using KitType = Kit;

    AKitResource() = default;
    AKitResource(Kit* object, int adopt);

    Kit* Get() const;
    operator Kit*() const { return Get(); }
};

// Made once, in AOIResource.cpp, where the kit's types are complete.
extern template class AKitResource<kit::Font>;
extern template class AKitResource<kit::Pen>;
extern template class AKitResource<kit::Cursor>;
extern template class AKitResource<kit::Pattern>;
extern template class AKitResource<kit::Color>;
extern template class AKitResource<kit::Icon>;

class AFont : public AKitResource<kit::Font> {
public:
    AFont() = default;
    AFont(kit::Font* font, int adopt) : AKitResource(font, adopt) {}
    AFont(const std::string& module, const std::string& name);
};

class APen : public AKitResource<kit::Pen> {
public:
    APen() = default;
    APen(kit::Pen* pen, int adopt) : AKitResource(pen, adopt) {}
    APen(const std::string& module, const std::string& name);
    // The kit's stock pen of that number (PEN_LoadById).
    static APen APenById(int id);
};

class ACursor : public AKitResource<kit::Cursor> {
public:
    ACursor() = default;
    ACursor(kit::Cursor* cursor, int adopt) : AKitResource(cursor, adopt) {}
    ACursor(const std::string& module, const std::string& name);
    explicit ACursor(const ACursorId& id);
    // The kit's stock cursor of that number (CURS_LoadById).
    explicit ACursor(int id);
};

class APattern : public AKitResource<kit::Pattern> {
public:
    APattern() = default;
    APattern(kit::Pattern* pattern, int adopt) : AKitResource(pattern, adopt) {}
    APattern(const std::string& module, const std::string& name);
    // The empty pattern (no fill).
    static APattern APatternEmpty();
    // The kit's stock pattern 4, the 50 % checker.
    static APattern APatternById4();
};

class AColor : public AKitResource<kit::Color> {
public:
    AColor() = default;
    AColor(kit::Color* color, int adopt) : AKitResource(color, adopt) {}
    AColor(const std::string& module, const std::string& name);
    // With create set, a new kit colour of the wrapper's own; otherwise none.
    explicit AColor(bool create);
    // A new kit colour (black until set).
    static AColor AColorNew() { return AColor(true); }
    // The kit's stock colour of that number (COLOR_LoadById).
    static AColor AColorById(int id);

    // 16-bit components; nothing happens to an empty wrapper.
    void SetRgb(std::uint16_t red, std::uint16_t green, std::uint16_t blue);
    void SetHsv(std::uint16_t hue, std::uint16_t saturation, std::uint16_t value);
};
