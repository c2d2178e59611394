// The contours of one information layer: it owns them and their contour and
// vertex override values, keeps the layer's placement and nesting rules,
// finds the contour near a point, transforms its contours and saves all of
// it.  Contours come and go only through AddLayerContour and
// RemoveLayerContour, which tell the layer.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/layers/XGraphicObject.h"
#include "document/layers/XLayerContourFamily.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/base/XSaveable.h"
#include "geometry/AContourFamily.h"
#include "infolayers/ACntrOverrideValues.h"
#include "infolayers/AVrtxOverrideValues.h"

class ADialogBox;
class AEvaluateContext;
class AGraphicContour;
class AInfoDialog;
class ALayer;
class ParametersInfoBlock;

class AGraphicContourFamily : public AContourFamily,
                              public XSelectionHandler,
                              public XGraphicObject,
                              public XLayerContourFamily {
public:
    // The icon pseudo-parameter of the contour table.
    static constexpr std::int32_t kIconParameter = -3;
    static constexpr int kHighestIcon = 10;
    // The change flags with which the layer hears of a contour added or
    // removed.
    static constexpr std::int32_t kContourAdded = 4;
    static constexpr std::int32_t kContourRemoved = 8;
    // Stream versions that changed the body.
    static constexpr int kFirstVersionWithIntersectionFlag = 44;
    static constexpr int kFirstVersionWithOwners = 41;
    static constexpr int kFirstVersionWithVertexTable = 37;
    static constexpr int kLastVersionWithoutIconTable = 27;
    static constexpr int kLastVersionWithUncheckedIcons = 33;

    // For the stream factory: tables bound to no layer.
    AGraphicContourFamily();
    // Both tables bound to the layer; the contour table keeps icons.
    AGraphicContourFamily(ALayer* layer, std::int32_t allowIntersection);
    ~AGraphicContourFamily() override;

    // Contours are added and removed through the layer operations only.
    void AddContour(AContour* contour, bool notify) override;
    void RemoveContour(AContour* contour, bool notify) override;

    using AContourFamily::NoContourCrossesPolygon;
    // Whether a new or edited contour of this polygon may be placed: it
    // crosses no contour and, unless this is a domain family, an open line
    // lies in no contour and a closed contour encloses no open one.
    virtual bool NoContourCrossesPolygon(const APolygon& polygon, int closed, int point) const;
    // The members whose bounds meet the polygon's: the only ones that can
    // cross, touch, hold or lie in it.
    void MembersMeeting(const APolygon& polygon, std::vector<AContour*>& out) const;
    // The same rule against the given members only: the answer of every
    // member whose bounds miss the polygon's is known (they lie apart), so
    // a caller that keeps the members by their bounds passes the others.
    // A family with rules of its own overrides FindPlacementConflict.
    bool NoContourCrossesPolygonAmong(const APolygon& polygon, int closed, int point,
                                      std::span<AContour* const> candidates) const;
    // Why such a polygon may not be placed: the first rule it breaks among
    // the members, and the member it breaks it with.
    enum ConflictReason {
        kNoConflict = 0,
        kCrossesContour,   // it crosses a contour
        kLineMeetsContour, // an open line meets or lies inside a contour
        kEnclosesLine,     // a closed contour would enclose an open one
        kMeetsInner,       // a domain outline would meet or hold an inner contour
    };
    struct PlacementConflict {
        ConflictReason reason = kNoConflict;
        const AContour* with = nullptr;
    };
    virtual PlacementConflict FindPlacementConflict(const APolygon& polygon, int closed, int point,
                                                    std::span<AContour* const> candidates) const;
    // The polygon's bounds grown beyond every tolerance of the relation
    // tests, as xmin, ymin, xmax, ymax: contours whose reaches do not meet
    // lie apart.  A reach that is not finite meets every other.
    static std::array<double, 4> RelationReach(const APolygon& polygon);
    static bool ReachesMeet(const std::array<double, 4>& a, const std::array<double, 4>& b);

    // The base addition (stamp, append, sort when asked), then the layer
    // hears of it (flag 4).
    virtual void AddLayerContour(ALayer* layer, AContour* contour, bool rearrange);
    // The base removal, then the layer hears of it (flag 8); the caller owns
    // the contour again.
    virtual void RemoveLayerContour(ALayer* layer, AContour* contour, bool rearrange);
    virtual int HasClosedContour() const;
    virtual AGraphicContour* NewContour(const APolygon& polygon) const;
    virtual int IsDomainFamily() const { return domain_; }
    // Whether placing a contour depends on the nesting of those placed
    // before it (so that the nesting must be brought up to date after each
    // one); not here: only crossings and containment count.
    virtual int PlacementNeedsNesting() const { return 0; }
    // 1 unless an open contour has an owner (always 1 when contours may
    // intersect or in a domain family).
    virtual int NestingIsValid() const;
    // The contour at the point: a selected one before the others, the inner
    // of two that contain the point, a nearer edge before a farther one.
    virtual AGraphicContour* FindContourNear(const ARealPoint& p, double tx, double ty);
    // --- Values at points (AGraphicContourFamilyValues.cpp) ---
    // The expression's value at the context's position by the layer's
    // interpretation method: the governing contour's value, the
    // interpolation between the contours, or the expression itself where no
    // contour governs.
    void EvaluateAt(GeneralValue& out, ALayer* layer, AEvaluateContext& context, AExpression* expression) override;
    // EvaluateAt at each of the positions: out[i] for positions[i].  Over
    // many contours the positions are taken along a space-filling curve;
    // the governing contours are found on up to threads threads (0: every
    // core), and a contour's stored override is looked up once.
    virtual void EvaluateAtPositions(std::span<const ARealPoint> positions, std::span<GeneralValue> out,
                                     ALayer* layer, AEvaluateContext& context, AExpression* expression,
                                     int threads);
    // EvaluateAt with the layer's first layer parameter; empty without one.
    virtual void EvaluateLayerParameterAt(GeneralValue& out, ALayer* layer, AEvaluateContext& context);
    // The interpolator's callbacks: the value of the contour whose value
    // index is the upper half of the source (0 when none is), and whether
    // two sources come from one contour.
    double ContourValue(std::int32_t source, AEvaluatePosition& context) override;
    int SameContour(std::int32_t a, std::int32_t b) override;
    // The contour's value of the parameter: its override, else the
    // parameter evaluated for it at its first vertex.
    virtual void ValueForContour(GeneralValue& out, ALayer* layer, AExpression* parameter, AContour* contour,
                                 std::int32_t quiet);
    // Computes and caches every contour's value of the parameter.
    virtual void CacheParameterValues(ALayer* layer, AExpression* parameter);
    virtual int HasIcon(AContour* contour);
    // The union of the contours' real bounds (the selected ones only when
    // asked); empty without one.
    virtual ARealRect GetContoursBounds(std::int32_t selectedOnly) const;
    // The contour of an object word when it is a member, else null.
    AContour* MemberOfKey(std::int64_t key1) const;

    // What the parameter aggregates ask of the family.
    AContourFamily& Contours() override { return *this; }
    int HasOverrideValue(AContour* contour, AExpression* expression) override;
    void GetContourValue(GeneralValue& out, ALayer* layer, AExpression* expression, AContour* contour,
                         std::int32_t flags) override;
    AOverrideValues* GetOverrideValues() override { return &contourTable_; }
    std::int32_t GetInterpretationMethod() override;
    const std::string& GetInterpolationName() const { return interpolationName_; }

    // --- Value dialogs (AGraphicContourFamilyDialogs.cpp) ---
    // The values of the selected contours and of the given one (none: the
    // first selected), shown at the position (none: the contour's first
    // vertex); 1 after OK.
    virtual std::int32_t EditContourValues(ALayer* layer, AGraphicContour* contour, const ARealPoint* position);
    // The values of one vertex; 1 after OK.
    virtual std::int32_t EditVertexValues(ALayer* layer, AGraphicContour* contour, int vertex,
                                          const ARealPoint* position);
    // The typed vertices of the contour shown last in the values dialog; the
    // dialog comes again until they are valid or the user cancels.  1 when
    // the contour took them.
    virtual std::int32_t EditContourPoints(ALayer* layer);
    // The icon box "Icons*CBox" of a value dialog: the items of "mIconsMenu".
    static void FillIconBox(ADialogBox& dialog);
    // What a values dialog shows of the contour beside the rows, and what it
    // gives the contour back (icon and name).
    virtual void ShowContour(AInfoDialog& dialog, AGraphicContour& contour);
    virtual void ApplyContour(ALayer* layer, AInfoDialog& dialog, AGraphicContour& contour);
    // Answers of ReadTypedVertices.
    static constexpr int kTypedAccepted = 0;
    static constexpr int kTypedNotANumber = 1;
    static constexpr int kTypedCrossesItself = 2;
    // The polygon of the typed cells (x and y of each vertex in turn); a
    // closed contour gets its closing vertex back.
    static int ReadTypedVertices(const std::vector<std::string>& cells, bool closed, APolygon& out);

    // The contour table becomes the context's override table.
    virtual void BindOverrides(AEvaluateContext& context);
    virtual void SetContourIcon(AContour* contour, std::int32_t icon);
    // 0 without an icon, and for a stored value that is no number within
    // the int range.
    virtual std::int32_t GetContourIcon(AContour* contour);
    virtual void SetIconOfSelected(ALayer* layer, std::int32_t icon);

    virtual void SyncParameters(ALayer* layer, const ParametersInfoBlock& parameters,
                                const ParametersInfoBlock* removed);
    virtual void CreateTable(AExpression* parameter, ADataHandler* valueType);
    virtual void RemoveParameter(AExpression* parameter);
    virtual void AddParameters(ParametersInfoBlock& parameters);
    virtual int ContourValueIsNotOverridden(AExpression* parameter, AContour* contour);
    virtual void SetContourValue(AExpression* parameter, AContour* contour, const GeneralValue& value);
    virtual void SetValueCaching(std::int32_t on);
    virtual void ClearCachedValues();
    ACntrOverrideValues& GetContourOverrides() { return contourTable_; }
    AVrtxOverrideValues& GetVertexOverrides() { return vertexTable_; }

    AGraphicContour* GraphicContourAt(int i) const { return Member(i); }

    // --- Selection, deletion and dragging (AGraphicContourFamilySelection.cpp) ---
    // Parts are contours (kind 0) and their vertices (kind k: vertex k-1).
    // The contour near the point; modes 0 to 6 ask a selected contour for a
    // vertex, mode 9 any contour.
    void HitTest(AView* view, ALocalPoint point, int hitKind, XSelectionHandler*& owner, ASelectionPart& part,
                 int& partKind) override;
    // A contour with selected vertices loses them and stays selected; any
    // other selected contour is deselected.
    void DeselectAll(AView* view, int partKind) override;
    void SelectAll(AView* view) override;
    int IsPartSelected(ASelectionPart part, int partKind) override;
    void SelectPart(AView* view, ASelectionPart part, int partKind) override;
    void DeselectPart(AView* view, ASelectionPart part, int partKind) override;
    // Selected contours (and those of the snapshot) take their vertices in
    // the rectangle; any other contour wholly inside it is selected.
    void SelectInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void ToggleInRect(AView* view, const ALocalRect& rect, AObject* snapshot) override;
    void SelectInPolygon(AView* view, const std::vector<ALocalPoint>& screenPath, const APolygon& polygon,
                         const ALocalRect& screenBounds, const ARealRect& realBounds, int toggle,
                         AObject* snapshot) override;
    // Twice the contours; a selected contour counts 1 with selected
    // vertices and 2 without.
    int CountObjects() override;
    int CountSelected() override;
    AObject* TakeSnapshot(AObject* previous) override;
    void RestoreSnapshot(AView* view, AObject* snapshot) override;
    // Deletes the selected vertices, and the contours that are selected
    // whole; a deletion that would make contours overlap is undone with an
    // alert and gives no record.
    ADragSelectInfo* MakeClearRecord(AView* view, ADragSelectInfo* record) override;
    void UndoClear(AView* view, ADragSelectInfo*& record) override;
    ADragSelectInfo* NewDragInfo(AView* view, ASelectionPart part, int partKind, ALocalPoint start) override;
    ALocalRect GetDragBounds(AView* view, ADragSelectInfo* info) override;
    using XGraphicObject::DrawDragFeedback;
    void DrawDragFeedback(AView* view, ADragSelectInfo* info, ALocalPoint offset, int show) override;
    int AcceptMove(AView* view, ADragSelectInfo* info, ALocalPoint offset) override;
    // The record's selection comes back, then its contours move.
    void MoveBy(AView* view, ADragSelectInfo* info, ALocalPoint pixelOffset, const ARealPoint& realOffset,
                int undoing) override;
    void EndDrag(AView* view, ADragSelectInfo* info, int undoing) override;
    // A double click on a contour edits its values.
    void DoubleClickPart(AView* view, ASelectionPart part, int partKind, ALocalPoint point) override;

    // Every contour, or the selected ones only; the selected only are kept
    // when they cross no other contour and the nesting stays valid, else
    // every polygon is put back and 0 is the answer.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;
    std::function<void()> KeepShape(int selectedOnly) override;

    void Write(AStream& stream) override;
    void Read(AStream& stream) override;
    AStreamTag StreamTag() const override;

    // --- Drawing (AGraphicContourFamilyDrawing.cpp) ---
    // Every contour in order, or from the last when contours may cross, in
    // the layer's context set afresh.
    void Draw(AView* view, const ALocalRect& area, int plain) override;
    void DrawIfInRect(AView* view, int plain, const ALocalRect& update, int flags) override;
    void DrawOverview(AView* view) override;
    void InvalidateBounds(AView* view) override;
    // The union of the contours' real bounds (extent -1 without contours).
    ARealRect GetRealBounds(AView* view) override;

protected:
    std::int32_t domain_ = 0;

private:
    // A new interpolator for the "Interpolation PIE" name: the built-in one
    // for the empty name.
    static AInterpolate* NewInterpolator(const std::string& name);
    AGraphicContour* Member(int i) const;
    // The interpretation method of an evaluation: the layer's, or the
    // context's mode when higher.
    static std::int32_t MethodFor(ALayer* layer, const AEvaluateContext& context);
    // The contour that governs the position: the one the context located
    // in this layer, the contour the context names when p is its first
    // vertex, else the innermost containing one (the nearest one too
    // unless the method is exact).  Only reads the family.
    AContour* Governing(const AEvaluateContext& context, ALayer* layer, const ARealPoint& p, std::int32_t method);
    // The contour's value of the context's parameter from the contour
    // table, with the context naming the contour.
    void OwnValueFor(GeneralValue& out, AContour* contour, AEvaluateContext& context);
    bool IsMember(const AContour* contour) const;

    ACntrOverrideValues contourTable_;
    AVrtxOverrideValues vertexTable_;
    std::string interpolationName_;
    // The contour that the values dialog showed last (only compared).
    AGraphicContour* shownContour_ = nullptr;
};
