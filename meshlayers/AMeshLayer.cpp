#include "meshlayers/AMeshLayer.h"

#include "framework/ACommand.h"
#include "framework/ACommandHandler.h"

namespace {

AMeshLayer::AMGCommandMaker& TheAMGCommandMaker() {
    static AMeshLayer::AMGCommandMaker maker = nullptr;
    return maker;
}

}  // namespace

void AMeshLayer::SetAMGCommandMaker(AMGCommandMaker maker) { TheAMGCommandMaker() = maker; }

AMeshLayer::AMGCommandMaker AMeshLayer::GetAMGCommandMaker() { return TheAMGCommandMaker(); }

void AMeshLayer::CreateAMGCommand(std::int32_t commandNumber, AContour* domainContour) {
    AMGCommandMaker maker = TheAMGCommandMaker();
    if (maker == nullptr) return;
    ACommandHandler* context = GetNextHandler();
    ACommand* command = maker(commandNumber, context, this, domainContour, GeneratesTriangles());
    if (command != nullptr) PostCommand(command);
}

AMeshLayer::AMeshLayer() : mesh_(this) {}

AMeshLayer::AMeshLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                       const std::string& typeName, ALayerManager* manager)
    : ALayer(nextHandler, superView, origin, typeName, manager), mesh_(this) {}

AMeshLayer::~AMeshLayer() = default;

ALocalSize AMeshLayer::IconSize() const {
    if (ShowNodeIcons() == 0) return ALocalSize{0, 0};
    const std::int32_t side = smallIcons_ ? 16 : 32;
    return ALocalSize{side, side};
}

std::string AMeshLayer::ObjectLabel(const std::string& iconName, std::int32_t number, std::int32_t showNames,
                                    std::int32_t showNumbers) {
    std::string label;
    if (showNames != 0 && !iconName.empty()) label = iconName;
    if (showNumbers != 0) {
        if (!label.empty()) label += "\n";
        label += std::to_string(number);
    }
    return label;
}

std::int32_t AMeshLayer::ObjectHasLabel(const std::string& iconName, std::int32_t showNames,
                                        std::int32_t showNumbers) {
    if (showNumbers != 0) return 1;
    return showNames != 0 && !iconName.empty() ? 1 : 0;
}
