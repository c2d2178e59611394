// The search of an information or domain layer's contours, in the family's
// order; each is evaluated at its first vertex.
#pragma once

#include "dialogs/ASearchCommand.h"

class AContour;
class AContourLayer;
class AGraphicContourFamily;

class ASearchContoursCommand : public ASearchCommand {
public:
    static constexpr std::int32_t kLayerKind = 3;
    static constexpr std::int32_t kContours = 3;

    ASearchContoursCommand(std::int32_t menuCommand, AContourLayer* layer, AGraphicContourFamily* family);

    ASearchDialog* CreateSearchDialog(ALayer* layer) override;
    std::int32_t Search() override;

    // 0 closed, 1 open, 2 a single point.
    static std::int32_t ContourTypeOf(const AContour& contour);

protected:
    void RestartFindNext() override;

private:
    bool PassesContourType(const AContour& contour) const;

    AContourLayer* fContourLayer;
    AGraphicContourFamily* fFamily;
};
