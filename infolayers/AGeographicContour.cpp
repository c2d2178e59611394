/*
 * Gives domain contours their look and decides which of them join a drag. Being an island follows
 * from having a parent contour, and pens and pattern are chosen from that. They sit in one shared
 * set, filled at startup or on first use.
 */
#include "infolayers/AGeographicContour.h"

#include "framework/AOIResource.h"
#include "framework/ProgramEntry.h"

namespace {

constexpr const char* kModule = "Contour";

XSaveable* MakeDomainContour() { return new AGeographicContour; }
const int gRegistered = RegisterStreamFactory(&MakeDomainContour, AStreamTag("gect"));

struct DomainResources {
    APen outline;
    APen island;
    APattern islandPattern;
    APattern empty;
    bool loaded = false;
};

DomainResources& Storage() {
    static DomainResources resources;
    return resources;
}

const DomainResources& Resources() {
    // Covers a contour that asks for its pen before the startup function has run.
    if (!Storage().loaded) AGeographicContour::LoadDomainResources();
    return Storage();
}

const RegisterStartupFunction gLoadResources(&AGeographicContour::LoadDomainResources);

}  // namespace

void AGeographicContour::LoadDomainResources() {
    DomainResources& r = Storage();
    r.outline = APen(kModule, "pnGeographic");
    r.island = APen(kModule, "pnIsland");
    r.islandPattern = APattern(kModule, "ptIsland");
    r.empty = APattern::APatternEmpty();
    r.loaded = true;
}

int AGeographicContour::IsDragged(int vertexDrag) const {
    if (IsSelected() != 0) return 1;
    const auto* owner = dynamic_cast<const AGraphicContour*>(GetParent());
    if (owner == nullptr || owner->IsSelected() == 0) return 0;
    // For an unselected island whose outline is selected: with some outline vertices selected,
    // vertexDrag 1 gives 0 and vertexDrag 0 gives 1. With no vertices selected the result is 1
    // either way.
    return owner->HasSelectedVertices() == 0 || vertexDrag == 0 ? 1 : 0;
}

const APen& AGeographicContour::GetPen() const {
    return IsIsland() != 0 ? Resources().island : Resources().outline;
}

const APattern& AGeographicContour::GetPattern() const {
    return IsIsland() != 0 && IsClosed() ? Resources().islandPattern : Resources().empty;
}

AStreamTag AGeographicContour::StreamTag() const { return AStreamTag("gect"); }
