// The shape body of a picture description (POINT, LINE, POLYGON, SQUARE)
// as the contour reader takes it: the vertices, and the "EXTRA INFO" text
// that holds the contour's values.
#pragma once

#include <string>

#include "geometry/APolygonParser.h"

class APDLContourPolygonParser : public APolygonParser {
public:
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }

    // The extra-info text of the body, unescaped; empty when it has none.
    const std::string& ExtraInfo() const { return extraInfo_; }

private:
    int HandleExtraInfo(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    std::string extraInfo_;
    static inline ParserDispatchMap* sMap = nullptr;
};
