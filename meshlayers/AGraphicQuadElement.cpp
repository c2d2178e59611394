#include "meshlayers/AGraphicQuadElement.h"

namespace {

const int registered =
    RegisterStreamFactory([]() -> XSaveable* { return new AGraphicQuadElement(); }, AStreamTag("gQEt"));

}  // namespace

AGraphicQuadElement::AGraphicQuadElement(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c, AGraphicNode* d) {
    (void)registered;
    SetNodes(a, b, c, d);
}

AGraphicQuadElement::~AGraphicQuadElement() { ElementDying(); }
