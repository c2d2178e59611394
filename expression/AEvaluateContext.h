// Everything one evaluation needs to know about where it happens: the
// position, the object and layer being evaluated, the model time, the
// per-object override values and a few mode words that functions change while
// they evaluate their arguments.  Every layer embeds one; function contexts
// and layer kinds copy it for sub-evaluations.
#pragma once

#include "expression/ATimeRecord.h"
#include "geometry/AEvaluatePosition.h"

#include <cstdint>

class AContour;
class ADocument;
class AEvaluateContext;
class AExpression;
class ALayer;
class AOverrideValues;
class APolygon;
class GeneralValue;

// What evaluation needs of the layer model, which lives above the expression
// language.  The document library installs its implementation; without one,
// layers carry no time, projects update automatically and nothing is
// overridden.
class XEvaluateServices {
public:
    virtual ~XEvaluateServices();
    // The current model time of the project that the layer belongs to;
    // false when the layer belongs to no project.
    virtual bool CurrentTimeOf(ALayer* layer, ATimeRecord& time) = 0;
    // Whether the project of the layer has its automatic-update flag set.
    virtual bool AutomaticUpdate(ALayer* layer) = 0;
    // AOverrideValues::IsNotOverridden: 0 when the values hold an override
    // for the expression and the object key.
    virtual int IsNotOverridden(AOverrideValues* values, AExpression* expression, std::int32_t key0,
                                std::int64_t key1) = 0;
    // AOverrideValues::GetValue.
    virtual void GetOverrideValue(AOverrideValues* values, GeneralValue& result, AExpression* expression,
                                  std::int32_t key0, std::int64_t key1, AEvaluateContext& context,
                                  std::int32_t flag, std::int32_t explicitKey0, std::int64_t explicitKey1) = 0;

    // The installed services, or null.
    static XEvaluateServices* Installed() { return sInstalled; }
    // Installs the services (null removes them); answers the previous ones.
    static XEvaluateServices* Install(XEvaluateServices* services);

private:
    static inline XEvaluateServices* sInstalled = nullptr;
};

class AEvaluateContext : public AEvaluatePosition {
public:
    AEvaluateContext();
    AEvaluateContext(double x, double y, std::int32_t quiet);
    AEvaluateContext(const AEvaluateContext& other);
    AEvaluateContext& operator=(const AEvaluateContext& other);
    ~AEvaluateContext() override;

    // Stores the layer; a layer of a project brings the project's current
    // model time.
    void SetLayer(ALayer* layer);
    ALayer* GetLayer() const { return fLayer; }
    void SetDocument(ADocument* document) { fDocument = document; }
    ADocument* GetDocument() const { return fDocument; }

    // 1 when override values are consulted and hold a value for the
    // expression and this context's object.
    int UsesOverride(AExpression* expression);
    // The value of a parameter's expression for the context's object, with
    // override values and stored values taken into account.  The explicit
    // key (-1, -1) stands for the context's own object key.
    void Evaluate(GeneralValue& result, AExpression* expression, std::int32_t explicitKey0 = -1,
                  std::int64_t explicitKey1 = -1);

    // The position, fX and fY, comes from AEvaluatePosition.
    // Nonzero: errors during an evaluation end quietly in "$NaN".
    std::int32_t fQuiet = 0;
    AOverrideValues* fOverrides = nullptr;
    std::int32_t fIgnoreOverrides = 0;
    // The object being evaluated: word 0 (0 by default) and the object
    // (an index, a grid block or an object's address; -1 for none).
    std::int32_t fKey0 = 0;
    std::int64_t fKey1 = -1;
    // The object word's low 32 bits: an index or a grid block, as the
    // expression language's integer field of the object.
    std::int32_t ObjectIndex() const { return static_cast<std::int32_t>(fKey1); }
    // The object as the one who placed it names it: the two words, the
    // owner whose keys they are (an override table) and the owner's stamp
    // of its list of objects at the time.  A function that takes the words
    // for one of an owner's objects asks IsPlacedObjectOf first: words
    // written without PlaceObject (or over what it placed) are no owner's
    // object, and a stamp that moved on may name an object that is gone.
    void PlaceObject(const void* owner, std::uint64_t stamp, std::int32_t key0, std::int64_t key1) {
        fKey0 = key0;
        fKey1 = key1;
        placed_ = {owner, stamp, key1, key0};
    }
    bool IsPlacedObjectOf(const void* owner, std::uint64_t stamp) const {
        return owner != nullptr && placed_.owner == owner && placed_.stamp == stamp && placed_.key1 == fKey1 &&
               placed_.key0 == fKey0;
    }
    // What PlaceObject placed last.
    struct Placement {
        const void* owner = nullptr;
        std::uint64_t stamp = 0;
        std::int64_t key1 = -1;
        std::int32_t key0 = 0;
    };
    // The object words with their placement, to be put back as they were
    // (a scope that places objects of its own, then ends).
    struct ObjectWords {
        std::int32_t key0 = 0;
        std::int64_t key1 = -1;
        Placement placed;
    };
    ObjectWords SaveObject() const { return {fKey0, fKey1, placed_}; }
    void RestoreObject(const ObjectWords& words) {
        fKey0 = words.key0;
        fKey1 = words.key1;
        placed_ = words.placed;
    }
    // Set to 2 by Interpolate while its argument is evaluated.
    std::int32_t fMode = -1;
    ATimeRecord fTime{0.0};
    ALayer* fLayer = nullptr;
    // The parameter being evaluated: its expression, the contour whose
    // value an aggregate gathers, or a bare word (a layer kind's negative
    // code).  It holds one of them at a time; asked for another kind it
    // answers null.  The word is what a plug-in is handed, whichever it is.
    AExpression* GetParameterExpression() const {
        return parameterKind_ == ParameterKind::kExpression ? reinterpret_cast<AExpression*>(parameter_) : nullptr;
    }
    void SetParameterExpression(AExpression* expression) {
        parameter_ = reinterpret_cast<std::intptr_t>(expression);
        parameterKind_ = ParameterKind::kExpression;
    }
    AContour* GetParameterContour() const {
        return parameterKind_ == ParameterKind::kContour ? reinterpret_cast<AContour*>(parameter_) : nullptr;
    }
    void SetParameterContour(AContour* contour) {
        parameter_ = reinterpret_cast<std::intptr_t>(contour);
        parameterKind_ = ParameterKind::kContour;
    }
    std::intptr_t GetParameterWord() const { return parameter_; }
    void SetParameterWord(std::intptr_t word) {
        parameter_ = word;
        parameterKind_ = ParameterKind::kWord;
    }
    // Three words for the layer kinds.
    std::intptr_t fWord1 = 0;
    std::intptr_t fWord2 = 0;
    std::intptr_t fWord3 = 0;
    ADocument* fDocument = nullptr;
    // A caller that already found the contour that governs the position in
    // a layer names both, so that the layer need not search again (the
    // contour may be none).
    ALayer* fLocatedLayer = nullptr;
    AContour* fLocatedContour = nullptr;
    // The polygon that a caller measuring contours against an area sets
    // for the contour-intersection functions (not owned).
    const APolygon* fClipPolygon = nullptr;

private:
    Placement placed_;
    enum class ParameterKind : std::uint8_t { kWord, kExpression, kContour };
    std::intptr_t parameter_ = 0;
    ParameterKind parameterKind_ = ParameterKind::kWord;
};
