// The data container of points at arbitrary positions: the points, a
// triangulation of them for contouring, and their screen positions.  It is
// filled from scattered data text, a mesh data file, a values file over a
// mesh layer, the nodes of a mesh layer, a plug-in's arrays or the project
// file; every path ends in SetTriangulatedData, which sets up the layer's
// parameters and attaches.
//
// Scattered points are cleaned of exact duplicates and triangulated
// (Delaunay); triangles whose smallest angle is 0.09 radians or less are
// dropped.  The value at an arbitrary position comes from the base's
// interpolator, not from the triangles.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "framework/base/ABlock.h"
#include "infolayers/ADataContainer.h"

class ADataImportInfo;

class AScatteredDataCont : public ADataContainer {
public:
    // A triangle is kept only when its smallest angle is larger than this.
    static constexpr double kSmallestAngle = 0.09;

    AScatteredDataCont() = default;
    ~AScatteredDataCont() override;

    // --- The base's operations ---
    // At least one parameter and at least one point.
    std::int32_t HasData() const override;
    // The mesh data file: nodes with values and elements.
    ADataImportInfo* Import(std::istream& in, ALayer* layer, ADataImportInfo* info, ARealRect& bounds,
                            XProgress* progress) override;
    // Empties the points and triangles (not the screen cache), then the
    // base's values.
    void ClearValues(ALayer* layer) override;
    // Hands the points, parameter 0's values and the triangles to the
    // layer's topology, decides the ready flag, then the base's attach.
    void AttachToLayer(ALayer* layer) override;
    void CacheScreenPositions(ALayer* layer) override;
    std::int32_t CountPoints() const override { return pointCount_; }
    // (0, 0) outside the points.
    ARealPoint PointAt(std::int32_t index) const override;
    // The rectangle around the points; empty (width and height -1) without.
    ARealRect Bounds() const override;
    void CollectCoordinates(ARealBlock& xs, ARealBlock& ys, XProgress* progress) override;
    // Markers of the data layer's point size at the cached screen positions
    // (ADataContainerDrawing.cpp).
    void Draw(AView* view, const ALocalRect& area, int flags) override;
    // Moves every point; answers 1 and the rectangle around the moved points.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;

    // --- Readers (the data files) ---
    // The values file over the nodes of the mesh layer of that name.
    virtual ADataImportInfo* ImportFromReferenceLayer(std::istream& in, ALayer* layer, ADataImportInfo* info,
                                                      ARealRect& bounds, const std::string& layerName,
                                                      XProgress* progress);
    // Scattered data text: "N P", then one line "x y value1 ... valueP" per
    // point.
    virtual ADataImportInfo* ImportText(std::istream& in, ALayer* layer, ADataImportInfo* info, ARealRect& bounds,
                                        XProgress* progress);

    // --- Filling ---
    // Overwrites both coordinates of an existing point.
    virtual void SetPoint(std::int32_t index, double x, double y);
    // Removes exact duplicates (the one last after sorting by x survives
    // with its values), triangulates, keeps the triangles that are not
    // slivers and stores.  x and y are reordered in place; values[j] holds
    // parameter j's count values in the order the points were given.
    virtual void SetScatteredData(ALayer* layer, std::int32_t count, double* x, double* y,
                                  std::int32_t parameterCount, const std::vector<std::string>* names,
                                  const double* const* values, XProgress* progress);
    // The nodes and elements of the mesh layer at that index of the layer
    // manager, with the values of the node parameters listed (indices among
    // the node and layer parameters); the command sets the layer's
    // parameters and attaches afterwards.
    virtual void ReadFromMeshLayer(ALayer* layer, std::int32_t meshLayerIndex,
                                   const std::vector<std::int32_t>& parameterIndices);
    // The one store every filling path ends in: points, values (entry k of
    // parameter j is values[j][order[k] - 1] with an order, else
    // values[j][k]) and triangles; sets up the layer's parameters and
    // attaches.
    void SetTriangulatedData(ALayer* layer, std::int32_t count, const double* x, const double* y,
                             std::int32_t parameterCount, const std::vector<std::string>* names,
                             const double* const* values, std::int32_t triangleCount, const std::int32_t* first,
                             const std::int32_t* second, const std::int32_t* third, const std::int32_t* order);

    // --- What was stored ---
    const ARealBlock& Xs() const { return x_; }
    const ARealBlock& Ys() const { return y_; }
    std::int32_t CountTriangles() const { return first_.Count(); }
    // Corner k (0 to 2) of triangle t.
    std::int32_t TriangleCorner(std::int32_t t, int k) const;
    const std::vector<ALocalPoint>& ScreenPositions() const { return screen_; }

    // --- Stream ("ScDC"): the base's body, the counts, the points and the
    // triangles ---
    void Write(AStream& stream) override;
    // Refuses (bad file format) a triangle corner outside the points, or
    // one point at two corners of a triangle.
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

private:
    std::int32_t pointCount_ = 0;
    ARealBlock x_;
    ARealBlock y_;
    std::vector<ALocalPoint> screen_;
    ASortedBlock first_;
    ASortedBlock second_;
    ASortedBlock third_;
};
