// One named variable of a variable context: either a fixed value of some
// value type, or an expression evaluated on a layer of the project and
// converted to its declared value type.
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/GeneralValue.h"

#include <cstdint>
#include <string>

class ADataHandler;
class AExpression;
class ALayer;

class AVariableRec : public AObject {
public:
    enum Kind : std::int32_t { kValueVariable = 0, kExpressionVariable = 1 };

    // A value variable holding the value.
    AVariableRec(std::string name, GeneralValue value);
    // An expression variable, not yet bound to a layer.
    AVariableRec(std::string name, ADataHandler* handler, std::string expressionText, std::string layerName);
    AVariableRec(const AVariableRec&) = delete;
    AVariableRec& operator=(const AVariableRec&) = delete;
    // Deletes the expression.
    ~AVariableRec() override;

    std::int32_t GetKind() const { return fKind; }
    bool IsExpression() const { return fKind == kExpressionVariable; }
    const std::string& GetName() const { return fName; }
    void SetName(std::string name) { fName = std::move(name); }
    // The value of a value variable, the cached result of an expression
    // variable.
    GeneralValue& Value() { return fValue; }
    const GeneralValue& Value() const { return fValue; }
    const std::string& GetExpressionText() const { return fExpressionText; }
    void SetExpressionText(std::string text) { fExpressionText = std::move(text); }
    const std::string& GetLayerName() const { return fLayerName; }
    void SetLayerName(std::string name) { fLayerName = std::move(name); }
    ALayer* GetLayer() const { return fLayer; }
    AExpression* GetExpression() const { return fExpression; }
    ADataHandler* GetDataHandler() const { return fHandler; }
    bool IsCached() const { return fCached != 0; }
    void SetCached(bool cached) { fCached = cached ? 1 : 0; }

    // Becomes an expression variable of these fields, unbound, with no cache.
    void MakeExpression(std::string name, ADataHandler* handler, std::string expressionText, std::string layerName);
    // Keeps the layer and takes over the expression built on it.
    void Bind(ALayer* layer, AExpression* expression);

    // Set while the variable's result type is being found, so that a
    // variable whose expression leads back to itself is not parsed forever.
    bool IsResolving() const { return fResolving; }
    void SetResolving(bool resolving) { fResolving = resolving; }

private:
    std::int32_t fKind;
    std::string fName;
    GeneralValue fValue;
    std::string fExpressionText;
    std::string fLayerName;
    ALayer* fLayer = nullptr;            // not owned
    AExpression* fExpression = nullptr;  // owned
    ADataHandler* fHandler = nullptr;
    std::int32_t fCached = 0;
    bool fResolving = false;
};
