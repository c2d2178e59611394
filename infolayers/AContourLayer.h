// The information layer: a layer of contours that carry parameter values.
// It owns one contour family, made when first needed.
#pragma once

#include <memory>
#include <string>

#include "document/ALayer.h"

class AGraphicContourFamily;

class AContourLayer : public ALayer {
public:
    AContourLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
                  ALayerManager* manager);
    AContourLayer();
    ~AContourLayer() override;

    // The family, or null before EnsureContourFamily.
    AGraphicContourFamily* GetContourFamily() const { return family_.get(); }
    // A new family bound to this layer (the domain layer makes its own kind).
    virtual AGraphicContourFamily* CreateContourFamily();
    // The family, made first when there is none.
    AGraphicContourFamily& EnsureContourFamily();

private:
    std::unique_ptr<AGraphicContourFamily> family_;
};
