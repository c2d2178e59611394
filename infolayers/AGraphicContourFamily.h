// The contours of one information layer: it owns them and their contour and
// vertex override values, keeps the layer's placement and nesting rules,
// finds the contour near a point, transforms its contours and saves all of
// it.  Contours come and go only through AddLayerContour and
// RemoveLayerContour, which tell the layer.
#pragma once

#include <cstdint>
#include <string>

#include "document/XGraphicObject.h"
#include "document/XSelectionHandler.h"
#include "framework/base/XSaveable.h"
#include "geometry/AContourFamily.h"
#include "infolayers/ACntrOverrideValues.h"
#include "infolayers/AVrtxOverrideValues.h"

class AEvaluateContext;
class AGraphicContour;
class ALayer;
class ParametersInfoBlock;

class AGraphicContourFamily : public AContourFamily,
                              public XSelectionHandler,
                              public XSaveable,
                              public XGraphicObject {
public:
    // The icon pseudo-parameter of the contour table.
    static constexpr std::int32_t kIconParameter = -3;
    static constexpr int kHighestIcon = 10;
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

    // The base addition (stamp, append, sort when asked), then the layer
    // hears of it (flag 4).
    virtual void AddLayerContour(ALayer* layer, AContour* contour, bool rearrange);
    // The base removal, then the layer hears of it (flag 8); the caller owns
    // the contour again.
    virtual void RemoveLayerContour(ALayer* layer, AContour* contour, bool rearrange);
    virtual int HasClosedContour() const;
    virtual AGraphicContour* NewContour(const APolygon& polygon) const;
    virtual int IsDomainFamily() const { return domain_; }
    // 1 unless an open contour has an owner (always 1 when contours may
    // intersect or in a domain family).
    virtual int NestingIsValid() const;
    // The contour at the point: a selected one before the others, the inner
    // of two that contain the point, a nearer edge before a farther one.
    virtual AGraphicContour* FindContourNear(const ARealPoint& p, double tx, double ty);
    // The contour table becomes the context's override table.
    virtual void BindOverrides(AEvaluateContext& context);
    virtual void SetContourIcon(AContour* contour, std::int32_t icon);
    // 0 without an icon.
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

    // Every contour, or the selected ones only; the selected only are kept
    // when they cross no other contour and the nesting stays valid, else
    // every polygon is put back and 0 is the answer.
    int Transform(const AXformMatrix& matrix, int selectedOnly, ARealRect& newBounds) override;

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
    // 1 when the contour carries an icon value.
    virtual int HasIcon(AContour* contour);

protected:
    std::int32_t domain_ = 0;

private:
    AGraphicContour* Member(int i) const;
    bool IsMember(const AContour* contour) const;

    ACntrOverrideValues contourTable_;
    AVrtxOverrideValues vertexTable_;
    std::string interpolationName_;
};
