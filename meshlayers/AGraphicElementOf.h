// The drawable element over a geometric shape (triangle or quadrilateral):
// what triangles and quadrilaterals of a drawable mesh share.
#pragma once

#include <cstdint>

#include "framework/base/AStream.h"
#include "meshlayers/AGraphicElement.h"
#include "meshlayers/AGraphicNode.h"

template <class Shape, std::int16_t N>
class AGraphicElementOf : public Shape, public AGraphicElement {
public:
    AGraphicElementOf() = default;
    AGraphicElementOf(const AGraphicElementOf&) = delete;
    AGraphicElementOf& operator=(const AGraphicElementOf&) = delete;

    AElement* GetElement() override { return this; }
    AGraphicElement* GetGraphicElement() override { return this; }

    void SetNode(std::int16_t i, ANode* node) override {
        Shape::SetNode(i, node);
        CornerChanged();
        ScreenCachesChanged();
    }
    // The first other element of corner `edge`'s node that holds the next
    // corner, found through the node's handles.
    AElement* NeighbourAcrossEdge(std::int16_t edge) const override {
        const std::int16_t from = static_cast<std::int16_t>(((edge % N) + N) % N);
        const auto* start = static_cast<const AGraphicNode*>(this->GetNode(from));
        const ANode* to = this->GetNode(static_cast<std::int16_t>((from + 1) % N));
        for (std::int32_t k = 0; k < start->ElementCount(); ++k) {
            AGraphicElement* other = start->GetElementHandle(k);
            if (other != this && other->HasCorner(to)) return other->GetElement();
        }
        return nullptr;
    }
    bool HasCorner(const ANode* node) override {
        for (std::int16_t i = 0; i < N; ++i) {
            if (Shape::GetNode(i) == node) return true;
        }
        return false;
    }
    void VisitEdges(XEdgeCollector& collector) override {
        for (std::int16_t i = 0; i < N; ++i) {
            collector.CollectEdge(this->GetNode(i), this->GetNode(static_cast<std::int16_t>((i + 1) % N)));
        }
    }
    void CollectInto(AMeshCollection&) override {}

    // The nodes by reference, the number, the icon name and the flags.
    void Write(AStream& stream) override {
        for (std::int16_t i = 0; i < N; ++i) WriteObjectRef(stream, static_cast<AGraphicNode*>(this->GetNode(i)));
        AGraphicElement::Write(stream);
    }
    // A missing node makes no element: the file is refused.
    void Read(AStream& stream) override {
        for (std::int16_t i = 0; i < N; ++i) {
            AGraphicNode* node = nullptr;
            // The mesh claims the node once it takes this element.
            ReadObjectRef(stream, node);
            if (node == nullptr) AStream::FailBadFormat();
            SetNode(i, node);
            node->AttachElement(this);
        }
        AGraphicElement::Read(stream);
    }
};
