// Converts a DXF drawing into the object text that layers import: LINE,
// POINT, CIRCLE, ARC, TEXT, POLYLINE, LWPOLYLINE and INSERT entities become
// either the sectioned text ("%%BEGIN LINE" ... "%%END LINE", read by the
// picture and data layers) or plain point lists (a count line with a value,
// then a line of x and y per point, read by the other layers; an object on
// a drawing layer other than "0" is named after it by a "## Name:" line).
// Circles, arcs and the curved sides of polylines (their bulges) become
// point lists stepped by the arc step.  The boundary paths of HATCH
// entities become closed point lists, a path that lies inside an odd
// number of the hatch's other paths a hole (without the value of the
// count line).  Entities of other kinds, entities of the paper space,
// polygon and polyface meshes, and hatch paths of spline or ellipse edges
// are counted by kind.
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
    // Boundary paths of HATCH entities that were not converted: those
    // with spline edges and those with ellipse edges (and none of spline).
    std::uint64_t SplineHatchPaths() const { return splinePaths_; }
    std::uint64_t EllipseHatchPaths() const { return ellipsePaths_; }
    // "12 HATCH and 3 SPLINE entities were not imported", "1 paper-space
    // LINE entity and 2 HATCH boundary paths with spline edges were not
    // imported"; empty when everything was converted.
    std::string UnconvertedText() const;

    static double ClampArcStep(double degrees);
    // The steps of a sweep (degrees) of the given step: whole steps, a
    // sweep a rounding error short of a whole number of steps counting as
    // that number.
    static int StepCount(double sweep, double step);

private:
    // The groups of one entity that the converters use: 1 text, 2 name,
    // 10-30 and 11-31 points, 40 radius or height, 41-43 scales, 44 and 45
    // spacings, 50 and 51 angles, 62 colour, 67 paper space, 70 flags (the
    // columns of an insertion), 71 the rows of an insertion, 210-230 the
    // extrusion direction and 330 the owner (group 8, the layer, goes to
    // layer_).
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
        std::int32_t rows = 1;
        double columnSpacing = 0.0, rowSpacing = 0.0;
        double extrusionX = 0.0, extrusionY = 0.0, extrusionZ = 1.0;
        bool paperSpace = false;
        std::string owner;
        bool inAppGroup = false;
    };
    // Reads an entity group that every entity may have (8, 62, 67, 102,
    // 210-230, 330); false for other codes.
    bool ReadCommonGroup(int code, Entity& entity);
    // Whether the entity lies in a paper-space layout: group 67 is 1, or its
    // owner is a layout's block record.  Only the ENTITIES section holds
    // such entities; inserted ones are where the insertion puts them.
    bool InPaperSpace(const Entity& entity) const;
    // Leaves out an entity of the paper space (counting it); answers
    // whether it did.
    bool LeaveOut(const Entity& entity);
    // Takes the entity's extrusion for the points that come next.
    void UseExtrusion(const Entity& entity) {
        reader_.SetExtrusion(entity.extrusionX, entity.extrusionY, entity.extrusionZ);
    }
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
    int ConvertHatch();
    struct HatchPath;
    // The closed ring of an edge path's lines and arcs, into its xy.
    void EdgePathPoints(HatchPath& path);
    // The groups of an entity that is not converted, counted by kind (and
    // as paper space when it lies there); answers the keyword after it.
    int SkipEntity();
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
    // The same points taken in the entity's own coordinates, each carried
    // through the transform (for transforms that make circles ellipses).
    void ArcPointsCarried(double cx, double cy, double cz, double radius, double start, double step, int n,
                          bool closeRing);
    // The circle or arc of the entity as its points carried through the
    // transform, valued by its centre's height; sectioned, a polygon section
    // in place of a CIRCLE or ARC section.
    void ArcAsPoints(const Entity& e, double start, double step, int n, bool closeRing);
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
    // The points (x, y pairs) of such a polyline, into xy; false for none.
    bool PolylinePoints(const std::vector<PolylineVertex>& vertices, bool closed, std::vector<double>& xy);
    // Writes the points: the name line, the count line (with the elevation
    // as its value unless it is a hole) and the points carried through the
    // transform, then in the sectioned text the colour.
    void WritePoints(const std::vector<double>& xy, double elevation, std::int32_t color, bool withValue);
    // The points of the curved side from a to b with the bulge, without a
    // and b, appended as x, y pairs.
    void BulgePoints(const PolylineVertex& a, const PolylineVertex& b, std::vector<double>& xy) const;
    // The "## Name:" line of a plain object on a drawing layer other than
    // "0" (the layer of the insertion for an inserted entity on "0").
    void PlainName();
    // Counts an entity of the kind (the drawing's word) that was not
    // converted, when it is a drawn one; with paperSpace as a paper-space
    // entity of that kind.
    void CountUnconverted(std::string_view word, bool paperSpace = false);
    // Counts a kind named in the program's words ("polygon-mesh POLYLINE").
    void CountNotImported(const std::string& kind);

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
    std::uint64_t splinePaths_ = 0;
    std::uint64_t ellipsePaths_ = 0;
    // Set by a converter: the entity lies in paper space and is left out
    // (its text goes again); its circle or arc went out as a polygon.
    bool leftOut_ = false;
    bool asPolygon_ = false;
    // The word of the entity being converted.
    std::string entityWord_;
};
