// The data of a data layer: one array of values per data parameter, each
// holding one value per point in point order, the layer whose parameters
// they are, and the interpolator that gives a parameter's value anywhere on
// the map.  The kinds (scattered points, points on a grid) own the points
// themselves; the base answers "no points" wherever a kind supplies them.
//
// Data parameter k is the layer's parameter k (over all kinds): the
// container creates the layer's parameters itself (SetUpParameters), so the
// two orders agree.  One interpolator serves every parameter: it holds only
// the point positions and asks CurrentParameterValue for values, and an
// evaluation switches the current parameter first.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/XGraphicObject.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "framework/base/XSaveable.h"
#include "geometry/ARealPoint.h"
#include "geometry/ARealRect.h"

class ADataImportInfo;
class AEvaluateContext;
class AEvaluatePosition;
class AInterpolate;
class ALayer;
class XProgress;

class ADataContainer : public AObject, public XGraphicObject, public XSelectionHandler {
public:
    // The parameters of a data layer, counted over all kinds.
    static constexpr std::int32_t kAllParameters = 0x7fff;
    // The kind of the parameters the container makes: layer parameters.
    static constexpr std::int32_t kDataParameterKind = 0x10;

    ADataContainer();
    ~ADataContainer() override;
    ADataContainer(const ADataContainer&) = delete;
    ADataContainer& operator=(const ADataContainer&) = delete;

    // --- What the kinds answer; the base has no points ---
    // The object under a position for the selection tools: none.
    virtual XGraphicObject* FindObjectAt(ALayer* layer, double x, double y);
    // Whether there is something to export.
    virtual std::int32_t HasData() const { return 0; }
    // Scattered data text of every point: "N\tP", an empty line, then per
    // point x, y and the values, tab-separated, as "%#.15g" writes them.
    virtual void Export(std::ostream& out, ALayer* layer);
    // Reads a data file; answers the record when it stored data, else null.
    virtual ADataImportInfo* Import(std::istream& in, ALayer* layer, ADataImportInfo* info, ARealRect& bounds,
                                    XProgress* progress);
    // Deletes every value array and the parameter count, then attaches.
    virtual void ClearValues(ALayer* layer);
    // SetLayer, then RebuildInterpolator; the kinds first hand their points
    // to the layer's topology and decide whether they are ready.
    virtual void AttachToLayer(ALayer* layer);
    virtual void CacheScreenPositions(ALayer*) {}
    virtual std::int32_t CountPoints() const { return 0; }
    virtual ARealPoint PointAt(std::int32_t) const { return ARealPoint(); }
    // The rectangle around the points; all four numbers 0 here.
    virtual ARealRect Bounds() const { return ARealRect(0.0, 0.0, 0.0, 0.0); }
    // Empties both arrays and appends every point's x and y.
    virtual void CollectCoordinates(ARealBlock& xs, ARealBlock& ys, XProgress* progress);

    // --- Values ---
    std::int32_t CountParameters() const { return parameterCount_; }
    std::int32_t CountValueArrays() const { return static_cast<std::int32_t>(values_.size()); }
    // The value of a parameter at a point; 0 outside the arrays.
    double GetValue(std::int32_t parameter, std::int32_t index) const;
    // Stores into an existing entry; nothing outside the arrays.
    void SetValue(std::int32_t parameter, std::int32_t index, double value);
    // The smallest and largest value of the parameter; 0 and 0 outside.
    void GetValueRange(std::int32_t parameter, double& min, double& max) const;
    // The current parameter's value at the point; 0 outside the arrays.
    double CurrentParameterValue(std::int32_t index) const;

    // --- The layer and its parameters ---
    void SetLayer(ALayer* layer) { layer_ = layer; }
    ALayer* GetLayer() const { return layer_; }
    // Replaces the layer's parameters by count "Real" layer parameters: the
    // given names, or the names the layer had, or "Imported Parameter" and
    // the number; surplus old parameters come back after them, without
    // values.
    void SetUpParameters(ALayer* layer, std::int32_t count, const std::vector<std::string>* names);

    // --- Interpolation ---
    // The value of the context's parameter expression at its position; 0
    // while not ready, without an interpolator, or for an expression that is
    // none of the layer's parameters.
    double Evaluate(AEvaluateContext& context);
    // A new interpolator over the points, for the layer's "Interpolation
    // PIE" method (built-in when empty); nothing while not ready.
    void RebuildInterpolator();
    std::int32_t IsReady() const { return ready_; }
    const AInterpolate* GetInterpolator() const { return interpolator_.get(); }
    const std::string& GetInterpolatorMethod() const { return methodName_; }
    // How many interpolators were built.
    std::int64_t InterpolatorBuilds() const { return builds_; }

    // --- Drawable side: nothing to transform or draw here ---
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    // The mapped corners of Bounds(): right for scattered points.
    ARealRect TransformedReach(const AXformMatrix& matrix, int selectedOnly) override;
    void Draw(AView* view, const ALocalRect& area, int flags) override;
    // Draws without testing the bounds.
    void DrawIfInRect(AView* view, int plain, const ALocalRect& update, int flags) override;

    // --- Selection side: no point is ever picked or selected ---
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;
    void DeselectAll(AView*, int) override {}
    void SelectAll(AView*) override {}
    int CountObjects() override { return CountPoints(); }
    int CountSelected() override { return 0; }
    AObject* TakeSnapshot(AObject* previous) override;

    // --- Stream: the value arrays ("DtCo") ---
    void Write(AStream& stream) override;
    // Reads the value arrays; the parameter count, the ready flag and the
    // interpolator come back when the container is attached.
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

protected:
    // The kinds fill and empty the arrays.
    std::vector<ARealBlock>& ValueArrays() { return values_; }
    const std::vector<ARealBlock>& ValueArrays() const { return values_; }
    void SetParameterCount(std::int32_t count) { parameterCount_ = count; }
    void SetReady(std::int32_t ready) { ready_ = ready; }

private:
    static double ValueOfSource(void* container, std::int32_t source, AEvaluatePosition& context);

    std::int32_t parameterCount_ = 0;
    std::vector<ARealBlock> values_;
    ALayer* layer_ = nullptr;
    std::int32_t ready_ = 0;
    std::unique_ptr<AInterpolate> interpolator_;
    std::int32_t currentParameter_ = -1;
    std::string methodName_;
    std::int64_t builds_ = 0;
};
