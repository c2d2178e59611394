// Converts a DXF drawing into the object text that layers import: LINE,
// POINT, CIRCLE, ARC, TEXT, POLYLINE, LWPOLYLINE and INSERT entities become
// either the sectioned text ("%%BEGIN LINE" ... "%%END LINE", read by the
// picture and data layers) or plain point lists (a count line with a value,
// then a line of x and y per point, read by the other layers; an object on
// a drawing layer other than "0" is named after it by a "## Name:" line).
// Circles, arcs and the curved sides of polylines (their bulges) become
// point lists stepped by the arc step.  Entities of other kinds are counted
// by kind.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "infolayers/dxf/ADXFReader.h"

class ADXFConverter {
public:
    // Called once per turn of the entity loop and per point written of a
    // polyline, circle or arc, with how far into the input the reader is;
    // false breaks the conversion off.
    using Progress = bool (*)(void* context, std::uint64_t position);

    // The arc step in degrees is held to 0.5 to 90.
    ADXFConverter(std::istream& in, bool sectioned, double arcStepDegrees);

    void SetProgress(Progress progress, void* context) {
        progress_ = progress;
        progressContext_ = context;
    }
    // Converts the whole drawing.
    void Convert();

    const std::string& Text() const { return out_; }
    // The objects converted (each replay of a block's entity counts).
    std::int32_t ObjectCount() const { return objects_; }
    // The drawing was read up to its "EOF", not broken off, and every
    // number written is finite.
    bool Complete() const { return reader_.Complete() && !aborted_ && !overflowed_; }
    // Insertions carried a coordinate past the largest number.
    bool Overflowed() const { return overflowed_; }
    bool Aborted() const { return aborted_; }
    ADXFReader& Reader() { return reader_; }
    double ArcStep() const { return arcStep_; }

    // The entities of the drawing that were not converted, by kind in the
    // order first met: what the layer does not get.
    const std::vector<std::pair<std::string, std::uint64_t>>& Unconverted() const { return unconverted_; }
    // "12 HATCH and 3 SPLINE entities were not imported"; empty when every
    // entity was converted.
    std::string UnconvertedText() const;

    static double ClampArcStep(double degrees);
    // The steps of a sweep (degrees) of the given step: whole steps, a
    // sweep a rounding error short of a whole number of steps counting as
    // that number.
    static int StepCount(double sweep, double step);

private:
    // The groups of one entity that the converters use: 1 text, 2 name,
    // 10-30 and 11-31 points, 40 radius or height, 41-43 scales, 50 and 51
    // angles, 62 colour, 70 flags (group 8, the layer, goes to layer_).
    struct Entity {
        std::string text;
        std::string name;
        double x = 0.0, y = 0.0, z = 0.0, x2 = 0.0, y2 = 0.0, z2 = 0.0;
        double size = 0.0;
        bool hasSize = false;
        double scaleX = 1.0, scaleY = 1.0, scaleZ = 1.0;
        double angle = 0.0, endAngle = 0.0;
        std::int32_t color = 256;
        std::int32_t flags = 0;
    };
    // Reads the entity's groups; answers the code that ended them (0, or
    // -1 at the end of the input).
    int ReadEntity(Entity& entity);
    // Each converter reads its entity's groups, writes its text and answers
    // the keyword after the entity.
    int ConvertLine();
    int ConvertPoint();
    int ConvertCircle();
    int ConvertArc();
    int ConvertText();
    int ConvertPolyline();
    int ConvertLwPolyline();
    int ConvertInsert();
    // The entity with its section markers in the sectioned text.
    int ConvertMarked(int keyword);
    void ReadSection();

    bool Pulse();
    void Number(double value);
    void Integer(std::int64_t value);
    void Text(std::string_view text) { out_.append(text); }
    void Char(char c) { out_.push_back(c); }
    // "x y" and "x y z", each with its line feed.
    void Point(double x, double y);
    void Point(double x, double y, double z);
    // LF, the colour (that of the layer for 256) held to 0..10 unsigned, LF.
    void Color(std::int32_t color, const std::string& layer);
    // n + 1 points of the ring or arc from `start` by `step` (radians).
    void ArcPoints(double cx, double cy, double radius, double start, double step, int n, bool closeRing);
    // A vertex of a polyline as read: its point and the bulge of the side
    // that starts at it (0 straight; the tangent of a quarter of the
    // included angle, positive counter-clockwise).
    struct PolylineVertex {
        double x = 0.0;
        double y = 0.0;
        double bulge = 0.0;
    };
    // Writes a polyline of the vertices read (in the entity's own
    // coordinates): repeated vertices once, curved sides stepped, the
    // points carried through the insertions.
    void WritePolyline(std::vector<PolylineVertex>& vertices, bool closed, double elevation, std::int32_t color);
    // The points of the curved side from a to b with the bulge, without a
    // and b, appended as x, y pairs.
    void BulgePoints(const PolylineVertex& a, const PolylineVertex& b, std::vector<double>& xy) const;
    // The "## Name:" line of a plain object on a drawing layer other than
    // "0" (the layer of the insertion for an inserted entity on "0").
    void PlainName();
    // Counts the entity whose word the reader read last, when it is one.
    void CountUnconverted();

    ADXFReader reader_;
    std::string out_;
    bool sectioned_;
    double arcStep_;
    std::int32_t objects_ = 0;
    bool aborted_ = false;
    bool overflowed_ = false;
    Progress progress_ = nullptr;
    void* progressContext_ = nullptr;
    std::string layer_;
    // The polyline being converted: its vertices as read and their states,
    // the vertices kept, and its points (kept between polylines, so that
    // a drawing of many polylines allocates them once).
    std::vector<PolylineVertex> polyline_;
    std::vector<std::uint8_t> vertexStates_;
    std::vector<PolylineVertex> keptVertices_;
    std::vector<double> polylinePoints_;
    // Inside the ENTITIES section (where unconverted entities are counted).
    bool inEntities_ = false;
    std::vector<std::pair<std::string, std::uint64_t>> unconverted_;
};
