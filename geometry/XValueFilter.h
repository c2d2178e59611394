// Which node values take part in a computation.  The contours overlay's pair
// of exclude conditions derives from it; the contouring asks only Accepts.
#pragma once

class XValueFilter {
public:
    virtual ~XValueFilter() = default;

    // Whether the value passes the filter.  No side effects.
    virtual bool Accepts(const double* value) const = 0;
};
