/*
 * Makes rulers through an installed maker function and converts points between ruler and content
 * pixels. Both conversions use the scroller's present scroll position and content origin, so a
 * result holds only until either changes.
 */
#include "framework/ARulerBase.h"

#include <algorithm>

#include "framework/AScroller.h"

namespace {

ARulerBase::Maker& TheMaker() {
    static ARulerBase::Maker maker = nullptr;
    return maker;
}

// Values beyond 16 bits wrap: 40000 becomes -25536.
std::int16_t Cut16(std::int32_t v) { return static_cast<std::int16_t>(v); }

}  // namespace

void ARulerBase::SetMaker(Maker maker) { TheMaker() = maker; }

ARulerBase* ARulerBase::Make(std::int32_t orientation, AScroller* scroller) {
    return TheMaker() != nullptr ? TheMaker()(orientation, scroller) : nullptr;
}

void ARulerBase::RulerToContent(ALocalPoint& content, kit::Point ruler) {
    if (fScroller == nullptr) {
        content = ALocalPoint{};
        return;
    }
    ALocalPoint scroll, part;
    fScroller->GetScrollPosition(scroll);
    fScroller->GetContentPartOrigin(part);
    // With ruler x 50, scroll position 300 and part origin 20 the content x is 330.
    content = ALocalPoint{ruler.x + scroll.x - part.x, ruler.y + scroll.y - part.y};
}

void ARulerBase::ContentToRuler(kit::Point& ruler, ALocalPoint content) {
    if (fScroller == nullptr) {
        ruler = kit::Point{};
        return;
    }
    ALocalPoint scroll, part;
    fScroller->GetScrollPosition(scroll);
    fScroller->GetContentPartOrigin(part);
    // The reverse of RulerToContent: 330 + 20 - 300 gives 50 again.
    ruler = kit::Point{Cut16(content.x + part.x - scroll.x), Cut16(content.y + part.y - scroll.y)};
}
