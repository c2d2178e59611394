// The information layer: a layer of contours that carry parameter values.
// It owns one contour family, made when first needed.
#pragma once

#include <cstdint>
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

    // Display settings of the contours.
    virtual std::int32_t FillsClosedContours() const { return fillClosedContours_; }
    virtual std::int32_t ShowsContourNames() const { return showContourNames_; }
    virtual std::int32_t ShowsContourValues() const { return showContourValues_; }
    virtual std::int32_t ShowsContourIcons() const { return showContourIcons_; }
    virtual std::int32_t DrawsBlackOutline() const { return blackOutline_; }
    void SetFillClosedContours(std::int32_t on) { fillClosedContours_ = on; }
    void SetShowContourNames(std::int32_t on) { showContourNames_ = on; }
    void SetShowContourValues(std::int32_t on) { showContourValues_ = on; }
    void SetShowContourIcons(std::int32_t on) { showContourIcons_ = on; }
    void SetBlackOutline(std::int32_t on) { blackOutline_ = on; }

    // --- Drawing (AContourLayerDrawing.cpp) ---
    // The contours in the area, plain while the layer is not active.
    void DrawContents(const ALocalRect& area) override;

private:
    std::unique_ptr<AGraphicContourFamily> family_;
    std::int32_t fillClosedContours_ = 0;
    std::int32_t showContourNames_ = 1;
    std::int32_t showContourIcons_ = 1;
    std::int32_t showContourValues_ = 1;
    std::int32_t blackOutline_ = 1;
};
