/*
 * Registers the domain layer type and its stream factory, and sets the layer up as a contour layer
 * with a density parameter and its own family of contours. The document's preference decides
 * whether the intersection rule may change. It is read on construction with a document, and again
 * in Attach.
 */
#include "infolayers/AGeographicLayer.h"

#include "document/project/AMeshDocument.h"
#include "document/layers/LayerKinds.h"
#include "infolayers/AGeographicFamily.h"

namespace {

constexpr const char* kDensity = "Density";

ALayer* MakeGeographicLayer(ACommandHandler* nextHandler, ALayer* parent, const std::string& typeName,
                            ALayerManager* manager) {
    return new AGeographicLayer(nextHandler, parent, ALocalPoint{}, typeName, manager);
}

const bool gRegistered = [] {
    // Static because the registration is given its address, so the record has to outlive this
    // function.
    static ALayerTypeInfo record =
        layerkind::WithClass(layerkind::Domain(), &MakeGeographicLayer, ContourMenuCommandTable(),
                             {.objectContext = &layerrole::Of<AGeographicLayer, XObjectContext>,
                              .plugInObjects = &layerrole::Of<AGeographicLayer, XLayerPlugInObjects>,
                              .coloring = &layerrole::Of<AGeographicLayer, XLayerColoring>,
                              .valuesWindow = &layerrole::Of<AGeographicLayer, XValuesTable>},
                             ContourOwnedCommands(), ContourValuesWindows());
    RegisterLayerType("Domain", &record);
    RegisterStreamFactory([]() -> XSaveable* { return static_cast<XSaveable*>(new AGeographicLayer()); },
                          AStreamTag("geol"));
    return true;
}();

}  // namespace

AGeographicLayer::AGeographicLayer(ACommandHandler* nextHandler, AView* superView, ALocalPoint origin,
                                   const std::string& typeName, ALayerManager* manager)
    : AContourLayer(nextHandler, superView, origin, typeName, manager) {
    // The next handler is taken for the document here; a handler of another class leaves the rule
    // fixed.
    SetAllowIntersectionChangeable(DomainsMayIntersect(nextHandler));
    GetLayerInfo().SetParameterName(kAllParameters, kDensity, 0, 0);
    GetLayerInfo().SetUnits(kDensity);
}

// No document is known yet while a layer is made from a stream, so the rule stays fixed until
// Attach asks the preference.
AGeographicLayer::AGeographicLayer() { SetAllowIntersectionChangeable(0); }

std::int32_t AGeographicLayer::DomainsMayIntersect(ACommandHandler* document) {
    // The cast gives null both for a null document and for one that is not an AMeshDocument, and
    // the answer is then 0.
    auto* project = dynamic_cast<AMeshDocument*>(document);
    return project != nullptr && project->GetPreferences().domainCanIntersect ? 1 : 0;
}

void AGeographicLayer::Attach(ACommandHandler* document, AView* parentView) {
    AContourLayer::Attach(document, parentView);
    SetAllowIntersectionChangeable(DomainsMayIntersect(document));
}

AGraphicContourFamily* AGeographicLayer::CreateContourFamily() {
    // A family made after the rule was set takes it, so that the layer and
    // its family never disagree.
    return new AGeographicFamily(this, GetAllowIntersection());
}

AStreamTag AGeographicLayer::StreamTag() const { return AStreamTag("geol"); }
