/*
 * Makes quadrilaterals known to the stream reader under their tag, ties their nodes on
 * construction and takes their memory from a slot pool.
 */
#include "meshlayers/AGraphicQuadElement.h"

#include "framework/base/AObjectPool.h"

namespace {

const int registered =
    RegisterStreamFactory([]() -> XSaveable* { return new AGraphicQuadElement(); }, AStreamTag("gQEt"));

}  // namespace

AGraphicQuadElement::AGraphicQuadElement(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c, AGraphicNode* d) {
    (void)registered;
    SetNodes(a, b, c, d);
}

// Called here rather than in a base destructor, where virtual calls would no longer reach this
// class.
AGraphicQuadElement::~AGraphicQuadElement() { ElementDying(); }

void* AGraphicQuadElement::operator new(std::size_t size) { return PooledNew<AGraphicQuadElement>(size); }

void AGraphicQuadElement::operator delete(void* object, std::size_t size) noexcept { PooledDelete<AGraphicQuadElement>(object, size); }

const AObjectPool* AGraphicQuadElement::SlotPool() const { return SlotPoolOf(*this); }
