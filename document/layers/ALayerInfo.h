// The descriptive half of a layer: name, units and type, how its parameters
// take values from its objects, visibility and lock bits, the domain and
// density layers of a mesh, the export template, free tags, the last search
// request and the ordered parameter list.  Every layer embeds one; the
// layers dialog edits copies.
#pragma once

#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/ParametersInfoBlock.h"
#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"
#include "framework/base/AStream.h"

#include <cstdint>
#include <memory>
#include <string>

class ADataHandler;
class AExpression;
class ALayerManager;
class AParameterInfo;
class ASearchRequest;
class XFunctionAware;

// What the layer information needs of the layer that embeds it (and of the
// domain and density layers it names).
class XLayerInfoOwner {
public:
    virtual ~XLayerInfoOwner() = default;
    // The layer's saveable part, written as the reference to the layer.
    virtual XSaveable* Saveable() = 0;
    // The functions the layer's expressions see.
    virtual XFunctionAware* FunctionAware() = 0;
    // The layer manager re-keys the layer under the new name.
    virtual void RenameLayer(const std::string& newName) = 0;
    // The layer manager invalidates the expressions that refer to the name:
    // with the parameter's expression (qualified or not), or, with a null
    // expression, those that refer to the layer itself by that name.
    virtual void InvalidateReferences(const std::string& name, AExpression* expression, int qualified) = 0;
    // Whether objects of the layer hold override values of the parameter.
    virtual bool HasOverrideValues(std::int32_t mask, std::int32_t index) = 0;
};

class ALayerInfo : public AObject {
public:
    // Interpretation methods.
    static constexpr std::int32_t kNearest = 0;
    static constexpr std::int32_t kExact = 1;
    static constexpr std::int32_t kInterpolate = 2;

    // Lock bits.
    static constexpr std::int32_t kLockName = 0x1;
    static constexpr std::int32_t kLockUnits = 0x2;
    static constexpr std::int32_t kLockType = 0x4;
    static constexpr std::int32_t kLockInfo = 0x8;
    static constexpr std::int32_t kLockInterpMethod = 0x10;
    static constexpr std::int32_t kLockAllParams = 0x100;
    static constexpr std::int32_t kInhibitDelete = 0x200;

    static constexpr std::int32_t kAllKinds = 0x7fff;

    // The record that the layer description text and the layers dialog
    // build.
    ALayerInfo(std::string name, std::int32_t spare, std::string units, std::string typeName, std::int32_t mark,
               std::int32_t currentMark, std::int32_t visible, std::int32_t lockBits, XLayerInfoOwner* owner);
    // The record of a new layer of the type: marked, visible, and a search
    // request of the type's class.
    static std::unique_ptr<ALayerInfo> ForType(const std::string& typeName, XLayerInfoOwner* owner);
    // Empty, without a search request: Read fills it.
    ALayerInfo();
    ALayerInfo(const ALayerInfo& other);
    ALayerInfo& operator=(const ALayerInfo& other);
    ~ALayerInfo() override;

    virtual void SetName(const std::string& name);
    const std::string& GetName() const { return fName; }
    virtual void SetUnits(const std::string& units);
    const std::string& GetUnits() const { return fUnits; }
    const std::string& GetTypeName() const { return fTypeName; }
    void SetTypeName(std::string typeName) { fTypeName = std::move(typeName); }
    void SetInterpretationMethod(std::int32_t method) { fInterpretationMethod = method; }
    std::int32_t GetInterpretationMethod() const { return fInterpretationMethod; }
    void SetInterpolationPIE(std::string name) { fInterpolationPIE = std::move(name); }
    const std::string& GetInterpolationPIE() const { return fInterpolationPIE; }
    std::int32_t IsValueSource() const { return fValueSource; }
    void SetValueSource(std::int32_t flag) { fValueSource = flag; }
    std::int32_t GetSpare() const { return fSpare; }
    std::int32_t GetMark() const { return fMark; }
    void SetMark(std::int32_t mark) { fMark = mark; }
    std::int32_t GetCurrentMark() const { return fCurrentMark; }
    void SetCurrentMark(std::int32_t mark) { fCurrentMark = mark; }
    std::int32_t IsVisible() const { return fVisible; }
    void SetVisible(std::int32_t visible) { fVisible = visible; }
    std::int32_t GetLockFlags() const { return fLockFlags; }
    void SetLockFlags(std::int32_t bits) { fLockFlags = bits; }
    std::int32_t GetGroupFlag() const { return fGroupFlag; }
    void SetGroupFlag(std::int32_t flag) { fGroupFlag = flag; }
    XLayerInfoOwner* GetOwner() const { return fOwner; }
    void SetOwner(XLayerInfoOwner* owner) { fOwner = owner; }
    XLayerInfoOwner* GetDomainLayer() const { return fDomainLayer; }
    void SetDomainLayer(XLayerInfoOwner* layer) { fDomainLayer = layer; }
    XLayerInfoOwner* GetDensityLayer() const { return fDensityLayer; }
    void SetDensityLayer(XLayerInfoOwner* layer) { fDensityLayer = layer; }
    std::string& GetTemplateText() { return fTemplateText; }
    const std::string& GetTemplateText() const { return fTemplateText; }
    void SetTemplateText(std::string text) { fTemplateText = std::move(text); }
    const AStringBlock& TagNames() const { return fTagNames; }
    const AStringBlock& TagValues() const { return fTagValues; }
    // Inserts the tag at the index of both lists (-1 appends).
    void AddTag(const std::string& name, const std::string& value, std::int32_t index = -1);
    // Empties both lists.
    void ClearTags();
    // The owned request, or null.
    ASearchRequest* GetSearchRequest() const { return fSearchRequest.get(); }
    // Copies the request into the owned one.
    void SetSearchRequest(const ASearchRequest& request);

    // The record of the layer's kind: what the kind is and does.
    const ALayerTypeInfo& Kind() const { return LayerKind(fTypeName); }
    // A value source whose values lie on contours ("Information", "Domain").
    int HasContourValues() const;
    // The kind as plug-ins see it (ALayerTypeInfo::kPlugIn...); a type
    // nobody registered answers 32, or 0 when it is a value source.
    std::int32_t LayerTypeCode() const;

    // Parameters.  An index counts among the parameters that match the kind
    // mask (share a bit with it) unless "over all" says otherwise.
    ParametersInfoBlock& GetParameterList() { return fParameters; }
    std::int32_t CountParameters(std::int32_t mask) const;
    std::int32_t CountParametersWithLayerKind(std::int32_t mask) const;
    std::int32_t AddParameter(std::int32_t kind, const std::string& name, const std::string& units,
                              ADataHandler* handler, AExpression* expression);
    AParameterInfo* FindParameter(std::int32_t mask, const std::string& name) const;
    AParameterInfo* GetParameter(std::int32_t mask, std::int32_t index) const;
    AParameterInfo** GetParameterCell(std::int32_t mask, std::int32_t index);
    int ContainsParameterNamed(std::int32_t mask, const std::string& name) const;
    // Position in the whole list; -1 when none.
    std::int32_t IndexOfParameterNamed(std::int32_t mask, const std::string& name) const;
    std::int32_t IndexOfParameterNamedNoCase(std::int32_t mask, const std::string& name) const;
    // Position in the whole list of the n-th (from 1) parameter of exactly
    // the kind; -1 when there are fewer.
    std::int32_t IndexOfNthOfKind(std::int32_t kind, std::int32_t n) const;
    // Whether a parameter other than the one at the position (over all) has
    // the name, letter case ignored.
    int FindOtherParameterNamed(const std::string& name, std::int32_t index) const;
    // The first parameter of the name gets the expression; the old one is
    // deleted.
    void SetParameterExpressionByName(std::int32_t mask, const std::string& name, AExpression* expression);
    // Over all parameters; with notify, the expressions that refer to the
    // old name are invalidated first.
    void SetParameterName(std::int32_t mask, const std::string& name, std::int32_t index, int notify);
    std::string GetParameterName(std::int32_t mask, std::int32_t index) const;
    void SetParameterLockFlags(std::int32_t mask, std::int32_t bits, std::int32_t index);
    std::int32_t GetParameterLockFlags(std::int32_t mask, std::int32_t index) const;
    void SetParameterUnits(std::int32_t mask, const std::string& units, std::int32_t index);
    std::string GetParameterUnitsByName(std::int32_t mask, const std::string& name) const;
    std::string GetParameterUnits(std::int32_t mask, std::int32_t index) const;
    void SetParameterHandler(std::int32_t mask, ADataHandler* handler, std::int32_t index);
    ADataHandler* GetParameterHandlerByName(std::int32_t mask, const std::string& name) const;
    ADataHandler* GetParameterHandler(std::int32_t mask, std::int32_t index) const;
    std::string GetParameterTypeName(std::int32_t mask, std::int32_t index) const;
    int SetParameterText(std::int32_t mask, const std::string& text, std::int32_t index);
    std::string GetParameterText(std::int32_t mask, std::int32_t index) const;
    AExpression* GetParameterExpressionByName(std::int32_t mask, const std::string& name) const;
    AExpression* GetParameterExpression(std::int32_t mask, std::int32_t index) const;
    // Over all: the kind is stored only when the default expression is
    // valid for it; answers the check.
    int SetParameterKind(std::int32_t kind, std::int32_t index);
    std::int32_t GetParameterKind(std::int32_t index) const;
    // Over all: refused with an alert when the flag is not 1 and the layer
    // holds override values of the parameter.
    void SetParameterTimed(std::int32_t flag, std::int32_t index);
    std::int32_t IsParameterTimed(std::int32_t index) const;
    // A new "Real" parameter after position index (over all).
    void InsertParameter(std::int32_t kind, std::int32_t index, const std::string& name);
    void DeleteParameter(std::int32_t index, int notify);
    // Frees the expression of every parameter and leaves the parameters
    // without one: an information that owns its expressions (a layer's, or
    // one read from text that no layer took) lets them go.
    void DeleteParameterExpressions();
    // A copy, with its own copy of the expression, right after the original.
    void DuplicateParameter(std::int32_t index);
    void MoveParameterUp(std::int32_t mask, std::int32_t index);
    void MoveParameterDown(std::int32_t mask, std::int32_t index);
    void SetFunctionContext(XFunctionAware* owner);

    static std::string LockFlagsText(std::int32_t bits);
    static std::int32_t ParseLockFlags(const std::string& text);

    // The record inside the layer's body.
    void Write(AStream& stream);
    void Read(AStream& stream);

private:
    void CopyFields(const ALayerInfo& other);
    // Position in the whole list of the index-th matching parameter; -1.
    std::int32_t PositionOf(std::int32_t mask, std::int32_t index) const;

    std::string fName;
    std::string fUnits;
    std::string fTypeName;
    std::int32_t fValueSource = 0;
    std::int32_t fInterpretationMethod = kNearest;
    std::string fInterpolationPIE;
    std::int32_t fSpare = 0;
    std::int32_t fMark = 0;
    std::int32_t fCurrentMark = 0;
    std::int32_t fVisible = 0;
    std::int32_t fLockFlags = 0;
    std::int32_t fGroupFlag = 0;
    XLayerInfoOwner* fOwner = nullptr;
    XLayerInfoOwner* fDomainLayer = nullptr;
    XLayerInfoOwner* fDensityLayer = nullptr;
    std::string fTemplateText;
    AStringBlock fTagNames;
    AStringBlock fTagValues;
    ParametersInfoBlock fParameters;
    std::unique_ptr<ASearchRequest> fSearchRequest;
};
