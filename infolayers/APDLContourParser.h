// The contour reader of picture description text (the text a "Maps" layer
// writes, after its leading "*"): every point, line, polygon and square
// becomes a contour with the values of its "EXTRA INFO" text, every arc and
// circle a contour of points spaced by the project's arc splice angle.
// Texts, images and charts are passed over.  The target is the import's
// AImportContourInfo.
#pragma once

#include <cstdint>
#include <string>

#include "framework/base/ATokenParser.h"

class AImportContourInfo;
struct ARealRect;

class APDLContourParser : public ATokenParser {
public:
    // Paste 0 for an import, 1 for a paste (the messages' numbers); every
    // vertex of a contour made widens the extent.
    APDLContourParser(std::int32_t paste, double arcStepDegrees, ARealRect& extent);
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void BeginBlock(void* target) override;

private:
    int HandlePolygon(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleArc(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    std::int32_t paste_;
    double arcStep_;
    ARealRect* extent_;
    static inline ParserDispatchMap* sMap = nullptr;
};
