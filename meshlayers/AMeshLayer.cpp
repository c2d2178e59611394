#include "meshlayers/AMeshLayer.h"

AMeshLayer::AMeshLayer() : mesh_(this) {}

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
