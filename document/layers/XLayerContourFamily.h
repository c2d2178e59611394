// What the parameter aggregates ask of a layer's contour family: its
// contours with their geometry, the values they carry and how the family
// fills the space between them.  The information and domain layers' family
// implements it.
#pragma once

#include <cstdint>

class AContour;
class AContourFamily;
class AEvaluateContext;
class AExpression;
class ALayer;
class AOverrideValues;
class GeneralValue;

class XLayerContourFamily {
public:
    // Interpretation methods; any other value names a plug-in method.
    static constexpr std::int32_t kNearest = 0;
    static constexpr std::int32_t kExact = 1;
    static constexpr std::int32_t kInterpolate = 2;

    virtual ~XLayerContourFamily() = default;

    // The contours, in index order, and their area shares of a region.
    virtual AContourFamily& Contours() = 0;
    // Whether the contour carries an override value of its own for the
    // parameter's expression.
    virtual int HasOverrideValue(AContour* contour, AExpression* expression) = 0;
    // The contour's value of the parameter (its override value when it has
    // one).
    virtual void GetContourValue(GeneralValue& out, ALayer* layer, AExpression* expression, AContour* contour,
                                 std::int32_t flags) = 0;
    // The override values of the family's contours, or null.
    virtual AOverrideValues* GetOverrideValues() = 0;
    virtual std::int32_t GetInterpretationMethod() = 0;
    // The family's value of the parameter at the context's position.
    virtual void EvaluateAt(GeneralValue& out, ALayer* layer, AEvaluateContext& context,
                            AExpression* expression) = 0;
};
