#include "meshlayers/AMeshLayer.h"

AMeshLayer::AMeshLayer() : mesh_(this) {}

AMeshLayer::~AMeshLayer() = default;

ALocalSize AMeshLayer::IconSize() const {
    if (ShowNodeIcons() == 0) return ALocalSize{0, 0};
    const std::int32_t side = smallIcons_ ? 16 : 32;
    return ALocalSize{side, side};
}
