// Sorted arrays of records {double key, 32-bit tag, two 32-bit words}.
//
// The polygon's edge caches hold edge-end records: the key is one coordinate
// of an edge end, the tag the edge id (-i at the end with the smaller
// coordinate of edge i, +i at the other), and the two words the cover range
// (first and last position of the records of the edges that span this one).
// The intersection lists hold edge-hit records: the key is the parameter t
// along an edge, the tag the index of the crossing edge of the other polygon,
// and both words are 0.
//
// Records order by key ascending, equal keys by tag ascending; a key that is
// not a number compares equal to every key.
#pragma once

#include <cstdint>

#include "framework/base/ABlock.h"

struct ASortedRecord {
    double key = 0.0;
    std::int32_t tag = 0;
    std::int32_t first = 0;
    std::int32_t last = 0;

    bool operator==(const ASortedRecord&) const = default;
};

using AEdgeEndRecord = ASortedRecord;
using AEdgeHitRecord = ASortedRecord;

inline int BlockOrder(const ASortedRecord& a, const ASortedRecord& b) {
    if (a.key < b.key) return -1;
    if (a.key > b.key) return 1;
    if (a.tag < b.tag) return -1;
    if (a.tag > b.tag) return 1;
    return 0;
}

using ASortedRecordBlock = ABlock<ASortedRecord>;
