// The stored-data role: a layer kind whose parameters hold values that came
// from somewhere (a file, another layer, a plug-in) rather than from their
// formulas, as the layers dialog shows them.
#pragma once

#include <cstdint>
#include <string>

class XStoredData {
public:
    XStoredData() = default;
    XStoredData(const XStoredData&) = delete;
    XStoredData& operator=(const XStoredData&) = delete;
    virtual ~XStoredData() = default;

    // Where the values came from ("< No Data >" before any came).
    virtual const std::string& GetDataSource() const = 0;
    // How many of the layer's first parameters hold stored values.
    virtual std::int32_t CountDataParameters() const = 0;
};
