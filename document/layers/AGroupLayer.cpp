/*
 * Registers a layer kind under its name and its stream tag, and defines a layer that starts with
 * its capabilities switched off. Saving and loading leave the body to the base class and then
 * handle one more flag, so both must keep that order.
 */
#include "document/layers/AGroupLayer.h"

#include "document/layers/LayerKinds.h"
#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"

namespace {

// Stream version from which the group flag is stored.
constexpr int kGroupFlagVersion = 77;

ALayer* MakeGroup(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                  ALayerManager* manager) {
    return new AGroupLayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

const bool gRegistered = [] {
    // Static, because the registry is given the record's address.
    static ALayerTypeInfo record = layerkind::WithClass(layerkind::Group(), &MakeGroup);
    RegisterLayerType("Group", &record);
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new AGroupLayer()); },
                          AStreamTag("grpl"));
    return true;
}();

}  // namespace

AGroupLayer::AGroupLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                         const std::string& typeName, ALayerManager* manager)
    : ALayer(nextHandler, superView, origin, typeName, manager) {
    ClearCapabilities();
}

// A stream's own capability flags replace these when the base class reads the body.
AGroupLayer::AGroupLayer() { ClearCapabilities(); }

void AGroupLayer::ClearCapabilities() {
    // Export by template is handed back as it stands; the other four become 0.
    SetCapabilities(0, CanExportByTemplate(), 0, 0, 0);
    SetColoringAvailable(0);
}

void AGroupLayer::Write(AStream& stream) {
    ALayer::Write(stream);
    stream.WriteBool(GetLayerInfoConst().GetGroupFlag() != 0);
}

void AGroupLayer::Read(AStream& stream) {
    ALayer::Read(stream);
    bool flag = false;
    // An older stream has no such flag, and reading one would eat into the data that follows.
    if (stream.GetVersion().DataVersion() >= kGroupFlagVersion) stream.ReadBool(flag);
    GetLayerInfo().SetGroupFlag(flag ? 1 : 0);
}

AStreamTag AGroupLayer::StreamTag() const { return AStreamTag("grpl"); }

void AGroupLayer::HitTest(AView*, ALocalPoint, int, XSelectionHandler*& owner, ASelectionPart& part, int& partKind) {
    owner = this;
    part = ASelectionPart{};
    partKind = 0;
}
