// A quadrilateral of a drawable mesh.  Stream body "gQEt".  Quadrilaterals
// are not refined.
#pragma once

#include "geometry/AQuadElement.h"
#include "meshlayers/AGraphicElementOf.h"

class AGraphicQuadElement : public AGraphicElementOf<AQuadElement, 4> {
public:
    // No nodes: the stream reader fills them.
    AGraphicQuadElement() = default;
    // Attaches itself to the nodes and turns counter-clockwise.
    AGraphicQuadElement(AGraphicNode* a, AGraphicNode* b, AGraphicNode* c, AGraphicNode* d);
    ~AGraphicQuadElement() override;
    // Made by the hundred thousand: from a pool of slots.
    static void* operator new(std::size_t size);
    static void operator delete(void* object, std::size_t size) noexcept;
    const AObjectPool* SlotPool() const override;

    void DeleteElement() override { delete this; }

    AStreamTag StreamTag() const override { return AStreamTag("gQEt"); }
};
