#include "document/layers/AGroupLayer.h"

#include "document/layers/AMenuCommandInfo.h"
#include "document/layers/LayerTypeRegistry.h"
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
    static ALayerTypeInfo record{&MakeGroup, 0, 0, ALayerTypeInfo::kGroup, "Group", GroupCommandTable()};
    RegisterLayerType("Group", &record);
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new AGroupLayer()); },
                          AStreamTag("grpl"));
    return true;
}();

}  // namespace

AMenuCommandInfo* const* GroupCommandTable() {
    static AMenuCommandInfo rows[AGroupLayer::kCommandCount] = {
        AMenuCommandInfo(551), AMenuCommandInfo(552), AMenuCommandInfo(553), AMenuCommandInfo(554),
        AMenuCommandInfo(555), AMenuCommandInfo(556), AMenuCommandInfo(565), AMenuCommandInfo(561),
        AMenuCommandInfo(562), AMenuCommandInfo(563), AMenuCommandInfo(564), AMenuCommandInfo(566),
        AMenuCommandInfo(501), AMenuCommandInfo(502), AMenuCommandInfo(503), AMenuCommandInfo(504),
        AMenuCommandInfo(505), AMenuCommandInfo(510), AMenuCommandInfo(511), AMenuCommandInfo(512),
        AMenuCommandInfo(513)};
    static AMenuCommandInfo* const table[AGroupLayer::kCommandCount + 1] = {
        &rows[0],  &rows[1],  &rows[2],  &rows[3],  &rows[4],  &rows[5],  &rows[6],  &rows[7],
        &rows[8],  &rows[9],  &rows[10], &rows[11], &rows[12], &rows[13], &rows[14], &rows[15],
        &rows[16], &rows[17], &rows[18], &rows[19], &rows[20], nullptr};
    return table;
}

AGroupLayer::AGroupLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                         const std::string& typeName, ALayerManager* manager)
    : ALayer(nextHandler, superView, origin, typeName, manager) {
    ClearCapabilities();
}

AGroupLayer::AGroupLayer() { ClearCapabilities(); }

void AGroupLayer::ClearCapabilities() {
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
    if (stream.GetVersion().DataVersion() >= kGroupFlagVersion) stream.ReadBool(flag);
    GetLayerInfo().SetGroupFlag(flag ? 1 : 0);
}

AStreamTag AGroupLayer::StreamTag() const { return AStreamTag("grpl"); }

void AGroupLayer::HitTest(AView*, ALocalPoint, int, XSelectionHandler*& owner, ASelectionPart& part, int& partKind) {
    owner = this;
    part = ASelectionPart{};
    partKind = 0;
}
