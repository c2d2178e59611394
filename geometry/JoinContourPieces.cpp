#include "geometry/JoinContourPieces.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// One end of a piece: which piece, and whether it is its start.
struct PieceEnd {
    std::int32_t piece = -1;
    bool start = false;
    bool IsSet() const { return piece >= 0; }
};

struct PieceLinks {
    PieceEnd atStart;
    PieceEnd atEnd;
    bool closesLoop = false;
    bool used = false;
    PieceEnd& At(bool start) { return start ? atStart : atEnd; }
};

struct NamedEnd {
    AContourCrossing crossing;
    PieceEnd end;
};

}  // namespace

void AppendContourPoint(ARealPointBlock& line, const ARealPoint& p) {
    const int n = line.Count();
    if (n > 0 && line[n - 1] == p) return;
    if (n > 1 && line[n - 2] == p) {
        line.SetCount(n - 1);
        return;
    }
    line.InsertAt(p, -1);
}

bool TrimContourLine(ARealPointBlock& line) {
    int first = 0;
    int last = line.Count() - 1;
    while (last - first >= 2 && line[first] == line[last] && line[first + 1] == line[last - 1]) {
        ++first;
        --last;
    }
    if (first > 0) {
        for (int i = first; i <= last; ++i) line[i - first] = line[i];
        line.SetCount(last - first + 1);
    }
    return line.Count() >= 2 && !(line.Count() == 2 && line[0] == line[1]);
}

void JoinContourPieces(APtrBlock& pieces, const std::vector<AContourPieceEnds>& ends) {
    // Drop the short pieces, keeping each one's crossings beside it.
    std::vector<AContourPieceEnds> kept;
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < pieces.Count(); ++i) {
        auto* piece = static_cast<ARealPointBlock*>(pieces[i]);
        if (piece != nullptr && piece->Count() >= 2) {
            pieces[count++] = piece;
            kept.push_back(static_cast<std::size_t>(i) < ends.size() ? ends[static_cast<std::size_t>(i)]
                                                                     : AContourPieceEnds{});
        } else {
            delete piece;
        }
    }
    pieces.SetCount(count);
    auto piece = [&pieces](std::int32_t i) -> const ARealPointBlock& {
        return *static_cast<ARealPointBlock*>(pieces[i]);
    };

    // Ends naming the same crossing meet, two by two.
    std::vector<NamedEnd> named;
    for (std::int32_t p = 0; p < count; ++p) {
        if (kept[p].start.IsSet()) named.push_back({kept[p].start, {p, true}});
        if (kept[p].end.IsSet()) named.push_back({kept[p].end, {p, false}});
    }
    std::stable_sort(named.begin(), named.end(),
                     [](const NamedEnd& a, const NamedEnd& b) { return a.crossing < b.crossing; });
    std::vector<PieceLinks> links(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i + 1 < named.size();) {
        if (named[i].crossing != named[i + 1].crossing) {
            ++i;
            continue;
        }
        const PieceEnd a = named[i].end;
        const PieceEnd b = named[i + 1].end;
        links[a.piece].At(a.start) = b;
        links[b.piece].At(b.start) = a;
        const AContourCrossing joint = named[i].crossing;
        while (i < named.size() && named[i].crossing == joint) ++i;
    }
    // A closed line starts with its piece of the highest number.  Each ring
    // is walked once.
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (std::int32_t p = 0; p < count; ++p) {
        if (seen[p] || !links[p].atStart.IsSet() || !links[p].atEnd.IsSet()) continue;
        PieceEnd at = links[p].atEnd;
        std::int32_t highest = p;
        seen[p] = true;
        for (std::int32_t steps = 0; at.IsSet() && at.piece != p && steps <= count; ++steps) {
            seen[at.piece] = true;
            highest = std::max(highest, at.piece);
            at = links[at.piece].At(!at.start);
        }
        if (at.piece == p) links[highest].closesLoop = true;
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
        while (at.IsSet() && !links[at.piece].used) {
            const ARealPointBlock& points = piece(at.piece);
            const int n = points.Count();
            for (int k = 0; k < n; ++k) AppendContourPoint(*line, points[at.start ? k : n - 1 - k]);
            links[at.piece].used = true;
            const PieceEnd next = links[at.piece].At(!at.start);
            delete static_cast<ARealPointBlock*>(pieces[at.piece]);
            pieces[at.piece] = nullptr;
            at = next;
        }
        if (TrimContourLine(*line)) joined.InsertAt(line.release(), -1);
    }
    // Pieces in a ring of links that no walk reached (none when every
    // crossing joins two ends) stay as they are.
    for (std::int32_t p = 0; p < count; ++p) {
        if (pieces[p] != nullptr) joined.InsertAt(pieces[p], -1);
    }
    pieces = std::move(joined);
}
