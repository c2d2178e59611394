/*
 * Keeps the references on kit drawing objects in step with the wrappers that hold them: a copy
 * takes one more, an assignment trades one for another and a destructor gives one back. Objects
 * from the load and create calls arrive with a reference and are adopted, while the empty pattern
 * is passed with adopt 0 so that the wrapper takes its own.
 */
#include "framework/AKitResources.h"

template <class Kit>
AKitResource<Kit>::AKitResource(Kit* object, int adopt) : AOIResource(object, adopt) {}

template <class Kit>
Kit* AKitResource<Kit>::Get() const {
    // The downcast is unchecked; it holds because the typed constructors accept only objects of
    // this kind.
    return static_cast<Kit*>(fObject);
}

// Each line pairs with an extern template declaration in the header, so a new kind of resource
// needs an entry in both places.
template class AKitResource<kit::Font>;
template class AKitResource<kit::Pen>;
template class AKitResource<kit::Cursor>;
template class AKitResource<kit::Pattern>;
template class AKitResource<kit::Color>;
template class AKitResource<kit::Icon>;

AOIResource::AOIResource(kit::DrawResource* object, int adopt) : fObject(object) {
    if (adopt == 0) kit::Ref(fObject);
}

AOIResource::AOIResource(const AOIResource& other) : fObject(other.fObject) { kit::Ref(fObject); }

AOIResource& AOIResource::operator=(const AOIResource& other) {
    // Two wrappers of the same object already hold one reference each, so nothing has to change
    // hands.
    if (this != &other && fObject != other.fObject) {
        // Take the new reference first: the old object may be the only
        // thing keeping the new one alive.
        kit::Ref(other.fObject);
        Release();
        fObject = other.fObject;
    }
    return *this;
}

AOIResource::~AOIResource() { Release(); }

void AOIResource::Release() {
    kit::Unref(fObject);
    // Clearing the pointer keeps a later Release from giving the same reference back twice.
    fObject = nullptr;
}

// The kit's fetches by module and name answer the object with a reference
// for the caller, which the wrapper keeps.

AFont::AFont(const std::string& module, const std::string& name) { Adopt(FONT_Load(module, name)); }

// Adopt overwrites the pointer without a release, which is right in these constructors because the
// base has just left the wrapper empty.
APen::APen(const std::string& module, const std::string& name) { Adopt(PEN_Load(module, name)); }

APen APen::APenById(int id) { return APen(PEN_LoadById(id), 1); }

ACursor::ACursor(const std::string& module, const std::string& name) { Adopt(CURS_Load(module, name)); }

ACursor::ACursor(int id) { Adopt(CURS_LoadById(id)); }

ACursor::ACursor(const ACursorId& id) {
    // A stock number of 0 or more wins; only a negative one makes the module and name count.
    Adopt(id.stock >= 0 ? CURS_LoadById(id.stock) : CURS_Load(id.module, id.name));
}

APattern::APattern(const std::string& module, const std::string& name) { Adopt(PATT_Load(module, name)); }

APattern APattern::APatternEmpty() { return APattern(PATT_Empty(), 0); }

APattern APattern::APatternById4() { return APattern(PATT_LoadById(4), 1); }

AColor::AColor(const std::string& module, const std::string& name) { Adopt(COLOR_Load(module, name)); }

AColor::AColor(bool create) {
    if (create) Adopt(COLOR_Create());
}

AColor AColor::AColorById(int id) { return AColor(COLOR_LoadById(id), 1); }

void AColor::SetRgb(std::uint16_t red, std::uint16_t green, std::uint16_t blue) {
    if (Get() != nullptr) COLOR_SetRgb(Get(), red, green, blue);
}

void AColor::SetHsv(std::uint16_t hue, std::uint16_t saturation, std::uint16_t value) {
    if (Get() != nullptr) COLOR_SetHsv(Get(), hue, saturation, value);
}
