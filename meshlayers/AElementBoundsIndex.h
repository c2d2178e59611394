// A bucket grid of the bounding boxes of a mesh's elements, so that the
// questions of a single point, side or element (is it inside, does it cross,
// does it overlap) look only at the elements near it.  Built on first use;
// the owner builds it again when its elements or the geometry of its nodes
// changed.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/ARealRect.h"

class AGraphicElement;

class AElementBoundsIndex {
public:
    // The stamp of what the index was built from.
    struct Stamp {
        std::uint64_t elements = 0;
        std::uint64_t nodes = 0;
        std::uint64_t geometry = 0;
        bool operator==(const Stamp&) const = default;
    };

    bool IsCurrent(const Stamp& stamp) const { return built_ && stamp_ == stamp; }
    void Build(const std::vector<AGraphicElement*>& elements, const Stamp& stamp);
    // The elements whose boxes meet the rectangle (given by its corners),
    // each once, as positions for Handle.
    void Query(double left, double bottom, double right, double top, std::vector<std::int32_t>& out) const;
    AGraphicElement* Handle(std::int32_t position) const { return handles_[static_cast<std::size_t>(position)]; }

private:
    void CellRange(double low, double high, double origin, double size, std::int32_t cells, std::int32_t& first,
                   std::int32_t& last) const;

    bool built_ = false;
    Stamp stamp_;
    double originX_ = 0.0, originY_ = 0.0, cellW_ = 1.0, cellH_ = 1.0;
    std::int32_t columns_ = 0, rows_ = 0;
    // Cell c holds items_[starts_[c] .. starts_[c + 1]).
    std::vector<std::int32_t> starts_;
    std::vector<std::int32_t> items_;
    // The elements as they were when built (the mesh's order may change
    // later without a change of its elements).
    std::vector<AGraphicElement*> handles_;
    // Each element's box, grown by more than its point test's tolerance:
    // left, bottom, right, top.
    std::vector<double> boxes_;
};
