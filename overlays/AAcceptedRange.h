// The accepted values of a run of nodes, as one pass over them in order
// finds them: the smallest and the largest accepted value, each the first
// of equals (so -0 and +0 keep their order).  A pass whose first accepted
// value is not a number ends with that value on both sides, since nothing
// compares with it; later ones are passed over.  Runs made apart, on
// several threads, and followed in the order of their nodes give the one
// pass's answer.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

class AOverlayValidRangInfo;

class AAcceptedRange {
public:
    // Sets the bit of each accepted node of the words [firstWord, lastWord)
    // of accepted (64 nodes a word, the last one's missing nodes 0) and
    // gives their range.
    static AAcceptedRange MarkAccepted(std::span<const double> values, const AOverlayValidRangInfo& conditions,
                                       std::uint64_t* accepted, std::size_t firstWord, std::size_t lastWord);

    // The range of this run's nodes and then next's.
    void Follow(const AAcceptedRange& next);

    bool Any() const { return fAny; }
    // 0 for a run without an accepted value.
    double Lowest() const { return fFirstIsNaN ? fFirst : fLowest; }
    double Highest() const { return fFirstIsNaN ? fFirst : fHighest; }

private:
    // Each of the values in turn, as Take.
    void TakeEach(std::span<const double> values);
    // The next accepted value.
    void Take(double v) {
        if (!fAny) {
            fFirst = v;
            fFirstIsNaN = std::isnan(v);
        }
        fAny = true;
        if (std::isnan(v)) return;
        if (!fAnyNumber || v > fHighest) fHighest = v;
        if (!fAnyNumber || v < fLowest) fLowest = v;
        fAnyNumber = true;
    }

    bool fAny = false;
    bool fFirstIsNaN = false;
    bool fAnyNumber = false;
    double fFirst = 0.0;
    double fLowest = 0.0;
    double fHighest = 0.0;
};
