#include "infolayers/AContourLayer.h"

#include "infolayers/AGraphicContourFamily.h"

AContourLayer::AContourLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                             const std::string& typeName, ALayerManager* manager)
    : ALayer(nextHandler, superView, origin, typeName, manager) {}

AContourLayer::AContourLayer() = default;

AContourLayer::~AContourLayer() = default;

AGraphicContourFamily* AContourLayer::CreateContourFamily() { return new AGraphicContourFamily(this, 0); }

AGraphicContourFamily& AContourLayer::EnsureContourFamily() {
    if (!family_) family_.reset(CreateContourFamily());
    return *family_;
}
