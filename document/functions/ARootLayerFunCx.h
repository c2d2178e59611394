// The layers of a project as names in every expression.  The root layer's
// function owner holds one after its other contexts.  It answers a layer's
// name used alone or with a position (the value of the layer's first layer
// parameter), a layer's name as a qualifier ("Well.Head", resolved further
// by the layer's own contexts) and numbered families of layers written with
// square brackets (Well[3] for the layer Well3), optionally followed by "."
// and a parameter name.  Its results are layer-parameter references.
//
// Only the root's direct sub-layers count; layers inside groups do not.
#pragma once

#include "document/functions/ALayerFunCx.h"
#include "expression/AFunctionContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class ALayer;

class ARootLayerFunCx : public AFunctionContext {
public:
    // One member of a family of layers, with what a suffix lookup chose.
    class ARootLayerFunCxLayerInfoRecord : public AObject {
    public:
        ARootLayerFunCxLayerInfoRecord() { fFlags |= kNoDependents; }
        std::int32_t kind = 0;  // 0 one parameter, 1 a family of parameters
        ALayer* layer = nullptr;
        AExpression* parameter = nullptr;
        ALayerFunCx::Family parameters;
    };

    // The descriptor of a call: one layer, or a family of layers.
    class ARootLayerFunCxInfoRecord : public AObject {
    public:
        ARootLayerFunCxInfoRecord() { fFlags |= kNoDependents; }
        std::int32_t kind = 0;  // 0 one layer, 1 a family
        ALayer* layer = nullptr;
        std::map<long, std::unique_ptr<ARootLayerFunCxLayerInfoRecord>> members;
        // What PrepareSuffix chose for the call in progress: a member, or
        // no member for the number.
        ARootLayerFunCxLayerInfoRecord* selection = nullptr;
        bool noMemberSelected = false;
        // One layer: written with a position, and of real values.
        bool atPosition = false;
        bool real = false;
    };

    explicit ARootLayerFunCx(ALayer* root);
    ~ARootLayerFunCx() override;

    XFunctionAware* ResolvePrefix(void** descriptor, const std::string& qualifier) override;
    AFunctionContext* FindFunction(const std::string& name, ParseNodeBlock& arguments, std::int32_t callKind,
                                   std::int32_t requestedFlags, void** descriptor, ADataHandler** resultHandler,
                                   std::int32_t* resultType, std::string& message) override;
    void PrepareSuffix(const std::string& name, GeneralValueList& arguments, void** descriptor,
                       AEvaluateContext& context) override;
    void CallFunction(const std::string& name, GeneralValueList& arguments, void* descriptor,
                      AEvaluateContext& context, GeneralValue& result) override;
    // A layer is evaluated without its reference: a layer of reals at a
    // position given straight into a real, and a name alone, where its
    // reference is resolved at once, at the evaluation's own position.
    int HasRealCall(void* descriptor) override;
    bool CallRealsAt(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                     double& result) override;
    int HasResolvedCall(void* descriptor) override;
    bool CallResolved(void* descriptor, AEvaluateContext& context, GeneralValue& result) override;
    bool CallResolvedConstant(void* descriptor, AEvaluateContext& context, double& result) override;
    void ReleaseDescriptor(void** descriptor) override;
    int DescriptorMatches(void* item, void* descriptor) override;

private:
    // The first sub-layer of the name (letter case of a to z ignored).
    ALayer* SubLayerNamed(const std::string& name) const;
    AFunctionContext* FindSuffix(ARootLayerFunCxInfoRecord& record, const std::string& name, std::int32_t callKind,
                                 std::int32_t requestedFlags, ADataHandler** resultHandler, std::int32_t* resultType,
                                 std::string& message);

    ALayer* fRoot;
    // The descriptors this context made and has not released: a suffix
    // lookup recognises the call before the dot by them.
    std::set<void*> fDescriptors;
};
