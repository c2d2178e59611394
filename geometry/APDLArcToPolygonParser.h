// The ARC and CIRCLE bodies of the picture description text as points:
//     Circle: { Center: { X: 5 Y: 5 } Radius: 2 }
//     Arc: { Center: { X: 0 Y: 0 } Radius: 1 Start Angle: 0 End Angle: 90 }
// The points go along the arc from the start angle, one every step degrees,
// and are appended to the APolygon target at the end of the body.  A full
// turn ends with its first point again, so it makes a closed polygon.
#pragma once

#include <cstdint>
#include <string>

#include "framework/base/ATokenParser.h"
#include "geometry/ARealPoint.h"

class APolygon;

class APDLArcToPolygonParser : public ATokenParser {
public:
    // The most points one arc gives: a sweep of many turns, or a step too
    // small for its sweep, is cut to this many.
    static constexpr std::int32_t kMaxPoints = 1 << 16;
    // The smallest step: a smaller one (a 0 stored by an old project) is
    // raised to it, so that an arc always ends.
    static constexpr double kLeastStepDegrees = 1.0;

    // The step in degrees, at least kLeastStepDegrees.
    explicit APDLArcToPolygonParser(double stepDegrees);
    void RegisterKeys() override;
    ParserDispatchMap** DispatchMapSlot() override { return &sMap; }
    void BeginBlock(void* target) override;
    void EndBlock(void* target) override;

    // The body text read and its points appended to the polygon.
    static void AppendArc(const std::string& body, double stepDegrees, APolygon& polygon);

private:
    int HandleRadius(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleCenter(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleStartAngle(const std::string& key, const std::string& value, void* target, AResourceParser& reader);
    int HandleEndAngle(const std::string& key, const std::string& value, void* target, AResourceParser& reader);

    double step_;
    ARealPoint centre_{0.0, 0.0};
    // A body without a radius puts every point at the centre.
    double radius_ = 0.0;
    double start_ = 0.0;
    double end_ = 360.0;

    static inline ParserDispatchMap* sMap = nullptr;
};
