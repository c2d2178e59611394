// The domain layer ("Domain"): an information layer whose contours are the
// outlines, islands and wells of the model area that the mesh and grid
// generators read.  Its contours may cross only when the project allows
// intersecting domains.  Saved under "geol" with the body of "cntl".
#pragma once

#include "infolayers/AContourLayer.h"

class AGeographicLayer : public AContourLayer {
public:
    AGeographicLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin, const std::string& typeName,
                     ALayerManager* manager);
    // For the stream factory: the intersection rule is fixed until Attach.
    AGeographicLayer();

    // The project's preference decides again whether the intersection rule
    // may change.
    void Attach(ACommandHandler* document, AView* parentView) override;
    // A domain family with the layer's intersection rule.
    AGraphicContourFamily* CreateContourFamily() override;
    AStreamTag StreamTag() const override;

    // The project preference flDomainCanIntersect of the document, 0 for
    // none.
    static std::int32_t DomainsMayIntersect(ACommandHandler* document);
};
