#include "geometry/JoinContourPieces.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr double kMatchTolerance = 1e-5;

bool CoordinatesMatch(double a, double b) {
    const double scale = a == 0 ? 1.0 : std::abs(a);
    return std::abs(a - b) < kMatchTolerance * scale;
}

// One end of a piece: which piece, and whether it is its start.
struct PieceEnd {
    std::int32_t piece = -1;
    bool start = false;
    bool IsSet() const { return piece >= 0; }
};

struct OpenEnd {
    ARealPoint point;
    PieceEnd end;
};

struct PieceLinks {
    PieceEnd atStart;
    PieceEnd atEnd;
    bool closesLoop = false;
    bool used = false;
    PieceEnd& At(bool start) { return start ? atStart : atEnd; }
};

}  // namespace

bool ContourPointsMatch(const ARealPoint& a, const ARealPoint& b) {
    return CoordinatesMatch(a.x, b.x) && CoordinatesMatch(a.y, b.y);
}

void RemoveShortContourPieces(APtrBlock& pieces) {
    int kept = 0;
    for (int i = 0; i < pieces.Count(); ++i) {
        auto* piece = static_cast<ARealPointBlock*>(pieces[i]);
        if (piece != nullptr && piece->Count() >= 2) {
            pieces[kept++] = piece;
        } else {
            delete piece;
        }
    }
    pieces.SetCount(kept);
}

void JoinContourPieces(APtrBlock& pieces) {
    const std::int32_t count = pieces.Count();
    auto piece = [&pieces](std::int32_t i) -> const ARealPointBlock& {
        return *static_cast<ARealPointBlock*>(pieces[i]);
    };
    std::vector<PieceLinks> links(static_cast<std::size_t>(count));
    std::vector<OpenEnd> open;
    for (std::int32_t p = 0; p < count; ++p) {
        assert(piece(p).Count() >= 2);
        const ARealPoint first = piece(p)[0];
        const ARealPoint last = piece(p).Last();
        PieceLinks& own = links[p];
        for (auto i = static_cast<std::int32_t>(open.size()) - 1; i >= 0; --i) {
            if (own.atStart.IsSet() && own.atEnd.IsSet()) break;
            const OpenEnd candidate = open[i];
            bool start = false;
            if (!own.atStart.IsSet() && ContourPointsMatch(first, candidate.point)) {
                start = true;
            } else if (own.atEnd.IsSet() || !ContourPointsMatch(last, candidate.point)) {
                continue;
            }
            own.At(start) = candidate.end;
            links[candidate.end.piece].At(candidate.end.start) = {p, start};
            open[i] = open.back();
            open.pop_back();
        }
        if (!own.atStart.IsSet()) open.push_back({first, {p, true}});
        if (!own.atEnd.IsSet()) open.push_back({last, {p, false}});
        if (own.atStart.IsSet() && own.atEnd.IsSet()) {
            // Follow the line from the new piece's end; coming back to it
            // closes a loop.
            PieceEnd at = own.atEnd;
            for (std::int32_t steps = 0; at.IsSet() && at.piece != p && steps <= count; ++steps) {
                at = links[at.piece].At(!at.start);
            }
            own.closesLoop = at.piece == p;
        }
    }

    APtrBlock joined;
    joined.SetCapacity(count);
    for (std::int32_t p = 0; p < count; ++p) {
        PieceLinks& own = links[p];
        if (own.used || (own.atStart.IsSet() && own.atEnd.IsSet() && !own.closesLoop)) continue;
        if (!own.atStart.IsSet() && !own.atEnd.IsSet()) {
            own.used = true;
            joined.InsertAt(pieces[p], -1);
            pieces[p] = nullptr;
            continue;
        }
        auto line = std::make_unique<ARealPointBlock>();
        // Enter the piece at its free end (at its end when its start is
        // linked), copy it through and go on across the link at the other.
        PieceEnd at{p, !own.atStart.IsSet()};
        for (bool firstPiece = true; at.IsSet() && !links[at.piece].used; firstPiece = false) {
            const ARealPointBlock& points = piece(at.piece);
            const int n = points.Count();
            for (int k = firstPiece ? 0 : 1; k < n; ++k) line->InsertAt(points[at.start ? k : n - 1 - k], -1);
            links[at.piece].used = true;
            const PieceEnd next = links[at.piece].At(!at.start);
            delete static_cast<ARealPointBlock*>(pieces[at.piece]);
            pieces[at.piece] = nullptr;
            at = next;
        }
        joined.InsertAt(line.release(), -1);
    }
    // Every piece is in a line by now; keep any other as it is.
    for (std::int32_t p = 0; p < count; ++p) {
        if (pieces[p] != nullptr) joined.InsertAt(pieces[p], -1);
    }
    pieces = std::move(joined);
}
