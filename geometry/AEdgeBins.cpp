#include "geometry/AEdgeBins.h"

#include <algorithm>
#include <cassert>
#include <cmath>

void AEdgeBins::Clear() {
    bins_ = 0;
    starts_.clear();
    edges_.clear();
}

bool AEdgeBins::Build(const ARealPoint* v, int n, double ymin, double ymax) {
    Clear();
    if (n < 2 || !std::isfinite(ymin) || !std::isfinite(ymax)) return false;
    const int edges = n - 1;
    const double span = ymax - ymin;
    ymin_ = ymin;
    auto setBins = [&](int bins) {
        bins_ = bins;
        top_ = static_cast<double>(bins - 1);
        scale_ = span > 0.0 ? static_cast<double>(bins) / span : 0.0;
        if (!std::isfinite(scale_)) {
            bins_ = 1;
            top_ = 0.0;
            scale_ = 0.0;
        }
    };
    auto range = [&](int k, int& b0, int& b1) {
        double a = v[k - 1].y;
        double b = v[k].y;
        b0 = BinOf(a < b ? a : b);
        b1 = BinOf(a < b ? b : a);
    };
    // A band per edge, fewer when edges long in y would be listed in so many
    // bands that the lists outgrow a few entries per edge.
    setBins(edges);
    std::int64_t total = 0;
    for (;;) {
        // The change of the count at each band, and the entries in all.
        starts_.assign(static_cast<std::size_t>(bins_) + 1, 0);
        total = 0;
        for (int k = 1; k <= edges; ++k) {
            int b0, b1;
            range(k, b0, b1);
            total += b1 - b0 + 1;
            ++starts_[static_cast<std::size_t>(b0)];
            --starts_[static_cast<std::size_t>(b1) + 1];
        }
        std::int64_t spread = total - edges;  // grows with the band count
        if (bins_ == 1 || spread <= 3 * static_cast<std::int64_t>(edges)) break;
        // Fewer bands each time: the loop ends at one band at the latest.
        auto fewer = static_cast<int>(static_cast<double>(bins_) * 2.0 * edges / static_cast<double>(spread));
        setBins(std::clamp(fewer, 1, bins_ - 1));
    }
    // Counts from their changes, and from the counts where each band begins.
    std::int32_t count = 0;
    std::int32_t begin = 0;
    for (int b = 0; b < bins_; ++b) {
        count += starts_[static_cast<std::size_t>(b)];
        starts_[static_cast<std::size_t>(b)] = begin;
        begin += count;
    }
    starts_[static_cast<std::size_t>(bins_)] = begin;
    assert(begin == total);
    edges_.resize(static_cast<std::size_t>(total));
    // Filled through starts_[b], which then holds where band b ends: the
    // start of band b + 1.
    for (int k = 1; k <= edges; ++k) {
        int b0, b1;
        range(k, b0, b1);
        for (int b = b0; b <= b1; ++b) edges_[static_cast<std::size_t>(starts_[static_cast<std::size_t>(b)]++)] = k;
    }
    for (int b = bins_; b > 0; --b) starts_[static_cast<std::size_t>(b)] = starts_[static_cast<std::size_t>(b) - 1];
    starts_[0] = 0;
    return true;
}
