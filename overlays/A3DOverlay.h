// The 3D chart: every node of the source layer's triangulation lifted to a
// height proportional to a parameter's value, turned by a view matrix,
// projected onto the drawing plane and painted triangle by triangle from
// back to front, coloured by a second parameter and shaded by slope.  With
// "build walls" further value parameters make side walls along the
// boundary and a bottom.  Kind "3D Mesh", chart "3D Chart", saved under
// "3DOv".
//
// Compute evaluates the parameters and builds the triangles and 3D points,
// which are saved with the project; UpdateLayout projects them again after
// every change of view without evaluating anything.
#pragma once

#include "geometry/AXformMatrix.h"
#include "overlays/AOverlay.h"
#include "overlays/ATriangleDepthRecord.h"

#include <cstdint>
#include <string>
#include <vector>

class XTopologyHandler;

class A3DOverlay : public AOverlay {
public:
    static constexpr const char* kKindName = "3D Mesh";
    static constexpr const char* kChartName = "3D Chart";
    // Edge flags: drawn always (>= 0), only with "show border", never.
    static constexpr std::int32_t kEdgeDrawn = 1;
    static constexpr std::int32_t kEdgeBorderOnly = -1;
    static constexpr std::int32_t kEdgeHidden = -2;
    // Top-surface colour classes run from 0 (blue) to 10 (red).
    static constexpr std::int32_t kTopClasses = 11;
    static constexpr std::int32_t kMiddleClass = 5;
    static constexpr std::int32_t kMaxShade = 10;
    // The own-drag handle of the plot rectangle.
    static constexpr std::int32_t kRotateHandle = 5;

    A3DOverlay();

    // Rx(-60 degrees) x Ry(-20 degrees) x Rz(-10 degrees).
    static AXformMatrix DefaultViewMatrix();
    // Rotations in degrees, multiplied in the order x, y, z.
    static AXformMatrix RotationXYZ(double ax, double ay, double az);
    // The kit colour of a class (0..10) at a shade (0..10), coloured or grey.
    static const AColor& CachedColor(bool coloured, std::int32_t shade, std::int32_t colorClass);
    // Empties both colour caches (done once at start-up).
    static void EmptyColorCaches();

    void SetLayer(ALayer* layer) override;
    std::string GetKindName() const override { return kKindName; }
    bool InfoDialog(ALayer* layer) override;
    std::int32_t HitHandle(ALayer* layer, ALocalPoint pixel) override;
    bool HasOwnDrag() override { return true; }
    ACursorId GetCursor(ALayer* layer, ASelectionPart part, int partKind) override;
    void Compute(ALayer* layer, std::int32_t flag, AObject* progress) override;
    void UpdateLayout(ALayer* layer, std::int32_t boundsChanged) override;
    using AOverlay::Draw;
    void Draw(ALayer* layer, const ALocalRect& update, std::int32_t selected, std::int32_t flag) override;
    bool HasData() override;
    bool HasAxes() override { return false; }
    bool CanOverlay() override { return false; }
    ADragSelectInfo* NewDragInformation(ALayer* layer, ALocalPoint pixel, XSelectionHandler* container) override;
    void SetUpValueFields(ADialogBox& dialog, std::int32_t sourceChanged) override;
    void RenameSourceLayer(const std::string& oldName, const std::string& newName) override;
    void WriteChartBody(std::ostream& out) override;
    APictChartParser* NewChartParser() override;
    void FrameHook(ALayer*) override {}

    // The plot rectangle in pixels of the layer; whether the pixel lies in
    // it (left and top edges inside, right and bottom outside).
    ALocalRect PlotPixels(ALayer* layer);
    bool InPlot(ALayer* layer, ALocalPoint pixel);

    // Appends the node's point at the height, mirrored where an axis runs
    // the other way.
    void AddNodePoint(std::int32_t node, double height, double dx, double dy, double xMin, double yMin, double xMax,
                      double yMax);
    // The range of the colour values first..last that the conditions let
    // pass; false when none does.
    bool ColorValueRange(std::int32_t first, std::int32_t last, double& minimum, double& maximum);
    void ComputeColorClasses(std::int32_t first, std::int32_t last);
    void EvaluateFirstParameter();
    void AddValueParameter(const std::string& name) { fValueParameters.push_back(name); }
    void SetColorParameter(const std::string& name) { fColorParameter = name; }
    void SetViewMatrix(const AXformMatrix& matrix) { fViewMatrix = matrix; }
    void SetShowColor(std::int32_t flag) { fShowColor = flag; }
    void SetShowBorder(std::int32_t flag) { fShowBorder = flag; }
    void SetAddShading(std::int32_t flag) { fAddShading = flag; }
    void SetBuildWalls(std::int32_t flag) { fBuildWalls = flag; }
    void SetQuickOrder(std::int32_t flag) { fQuickOrder = flag; }
    void SetAutoScale(std::int32_t flag) { fAutoScale = flag; }
    void SetVerticalScale(double scale) { fVerticalScale = scale; }
    void ClearValueParameters() { fValueParameters.clear(); }

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override { return AStreamTag("3DOv"); }

    const std::string& GetColorParameter() const { return fColorParameter; }
    const std::vector<std::string>& GetValueParameters() const { return fValueParameters; }
    std::int32_t GetShowColor() const { return fShowColor; }
    std::int32_t GetAddShading() const { return fAddShading; }
    std::int32_t GetShowBorder() const { return fShowBorder; }
    std::int32_t GetBuildWalls() const { return fBuildWalls; }
    std::int32_t GetQuickOrder() const { return fQuickOrder; }
    std::int32_t GetAutoScale() const { return fAutoScale; }
    std::int32_t GetNeedsCompute() const { return fNeedsCompute; }
    double GetVerticalScale() const { return fVerticalScale; }
    const AXformMatrix& GetViewMatrix() const { return fViewMatrix; }
    const std::vector<double>& GetValues() const { return fValues; }
    const std::vector<double>& GetColorValues() const { return fColorValues; }
    void SetColorValues(const std::vector<double>& values) { fColorValues = values; }
    std::int32_t CountTriangles() const { return static_cast<std::int32_t>(fFirstNode.size()); }
    // Corner k (0..2) of triangle t, as a point index; its edge flag k.
    std::int32_t TriangleCorner(std::int32_t t, int k) const;
    std::int32_t EdgeFlag(std::int32_t t, int k) const;
    bool HasEdgeFlags() const { return !fEdgeFlag1.empty(); }
    // Appends a triangle with its edge flags and class.
    void AddTriangle(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t f1, std::int32_t f2, std::int32_t f3);
    const std::vector<std::int32_t>& GetColorClasses() const { return fColorClasses; }
    std::vector<std::int32_t>& ColorClasses() { return fColorClasses; }
    const std::vector<AHomogeneousPoint>& GetPoints() const { return fPoints; }
    std::vector<AHomogeneousPoint>& Points() { return fPoints; }
    const std::vector<ALocalPoint>& GetScreenPoints() const { return fScreenPoints; }
    const std::vector<std::int32_t>& GetShades() const { return fShades; }
    const std::vector<std::int32_t>& GetDrawOrder() const { return fDrawOrder; }
    const std::string& GetOverlapNames() const { return fOverlapNames; }
    std::int32_t GetTopFirst() const { return fTopFirst; }
    std::int32_t GetTopLast() const { return fTopLast; }

    // The shade (0..10) of a triangle of the normal: 0 facing the light
    // (1, 1, 1) or away from it, 10 parallel to it.
    static std::int32_t ShadeOfNormal(double nx, double ny, double nz);
    // The vertical scale that auto scale gives a value range: 4 over its
    // span, or 1 when the span is 0 or too small to divide by.
    static double AutoScaleOf(double minimum, double maximum);
    // The factor from values to heights for the vertical scale and the host
    // layer's scale; VerticalFactorFor for another vertical scale.
    double VerticalFactor() { return VerticalFactorFor(fVerticalScale); }
    double VerticalFactorFor(double verticalScale);
    // Whether the vertical scale lifts every finite value of the first
    // parameter to a finite height.
    bool HoldsHeightsFor(double verticalScale);

private:
    struct Directions {
        double dx = 1.0;
        double dy = 1.0;
        double xMin = 0.0;
        double xMax = 0.0;
        double yMin = 0.0;
        double yMax = 0.0;
    };
    Directions CurrentDirections();
    void ClearTriangles();
    // Whether the stored point has finite coordinates.
    bool IsFinitePoint(std::int32_t index) const;
    void BuildWalls(ALayer* source, XTopologyHandler& topology, const std::vector<bool>& usable,
                    const Directions& d, double factor);
    void Evaluate(ALayer* source, const std::string& name, std::vector<double>& out);
    // Whether the name is one of the source's layer, node or block parameters.
    static bool IsSourceParameter(ALayer* source, const std::string& name);
    static std::string FirstSourceParameter(ALayer* source);

    std::int32_t fNeedsCompute = 0;
    std::string fColorParameter;
    std::vector<std::string> fValueParameters;
    std::int32_t fShowColor = 1;
    std::int32_t fAddShading = 1;
    std::int32_t fShowBorder = 0;
    std::int32_t fBuildWalls = 0;
    std::int32_t fQuickOrder = 1;
    double fVerticalScale = 1.0;
    std::int32_t fAutoScale = 1;
    AXformMatrix fViewMatrix;
    std::vector<double> fValues;
    std::vector<double> fColorValues;
    std::vector<std::int32_t> fFirstNode;
    std::vector<std::int32_t> fSecondNode;
    std::vector<std::int32_t> fThirdNode;
    std::vector<std::int32_t> fEdgeFlag1;
    std::vector<std::int32_t> fEdgeFlag2;
    std::vector<std::int32_t> fEdgeFlag3;
    std::int32_t fTopFirst = -1;
    std::int32_t fTopLast = -1;
    std::vector<AHomogeneousPoint> fPoints;
    std::vector<ALocalPoint> fScreenPoints;
    std::vector<std::int32_t> fShades;
    std::vector<std::int32_t> fColorClasses;
    ATriangleDepthRecordBlock fDepthRecords;
    std::string fOverlapNames;
    std::vector<std::int32_t> fDrawOrder;
    // The node count the colour values were evaluated for.
    std::int32_t fColorValueNodes = -1;
};
