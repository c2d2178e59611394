// The names of a layer's parameters as functions of the expression language.
// A name gives a reference to the parameter (type 128), which the layer-
// parameter handler evaluates where a value is needed; a name written with
// square brackets, K[2], picks a member of a numbered family of parameters
// (K1, K2, K10 ...).  The mesh and grid layers put one into their function
// owner; the data and information layers their own subclasses.
#pragma once

#include "expression/AFunctionContext.h"

#include <cstdint>
#include <map>
#include <string>

class AExpression;
class ALayer;

class ALayerFunCx : public AFunctionContext {
public:
    // The members of a numbered family by their numbers.
    using Family = std::map<long, AExpression*>;

    // The descriptor of a call: one parameter, or a numbered family.
    class ALayerFunCxInfoRecord : public AObject {
    public:
        ALayerFunCxInfoRecord() { fFlags |= kNoDependents; }
        std::int32_t kind = 0;  // 0 one parameter, 1 a family
        AExpression* parameter = nullptr;
        Family family;
        // One parameter: written with a position, and of real values.
        bool atPosition = false;
        bool real = false;
    };

    explicit ALayerFunCx(ALayer* layer);
    ~ALayerFunCx() override;

    ALayer* GetLayer() const { return fLayer; }

    AFunctionContext* FindFunction(const std::string& name, ParseNodeBlock& arguments, std::int32_t callKind,
                                   std::int32_t requestedFlags, void** descriptor, ADataHandler** resultHandler,
                                   std::int32_t* resultType, std::string& message) override;
    void CallFunction(const std::string& name, GeneralValueList& arguments, void* descriptor,
                      AEvaluateContext& context, GeneralValue& result) override;
    // A parameter is evaluated without its reference: a parameter of reals
    // at a position given straight into a real, and a name alone, where
    // its reference is resolved at once, at the evaluation's own position.
    int HasRealCall(void* descriptor) override;
    bool CallRealsAt(void* descriptor, std::span<const double> arguments, AEvaluateContext& context,
                     double& result) override;
    int HasResolvedCall(void* descriptor) override;
    bool CallResolved(void* descriptor, AEvaluateContext& context, GeneralValue& result) override;
    bool CallResolvedConstant(void* descriptor, AEvaluateContext& context, double& result) override;
    void ReleaseDescriptor(void** descriptor) override;
    int DescriptorMatches(void* item, void* descriptor) override;
    int NameOccursAt(const std::string& text, const std::string& oldName, const std::string& newName,
                     std::int32_t start, std::int32_t length, void* item, void* descriptor,
                     std::intptr_t* renameState) override;
    int ReplaceNameInText(std::string& text, const std::string& oldName, const std::string& newName,
                          std::int32_t start, std::int32_t length, std::intptr_t renameState) override;

    // The number that makes `candidate` a member of the family `name` (both
    // upper-cased): the candidate is the name followed by the number written
    // in decimal, exactly.
    static bool FamilyNumber(const std::string& name, const std::string& candidate, long& number);
    // The parameters of the layer (kind mask) that belong to the family of
    // the name; a later one with the same number replaces an earlier one.
    // The result type is that of the last member found.
    static void CollectFamily(ALayer* layer, const std::string& name, std::int32_t mask, Family& family,
                              std::int32_t& resultType);
    // The message of a call with round brackets that is not a position.
    static std::string PositionMessage(const std::string& name, std::int32_t count);
    // The integer value of a call's first argument (0 without one).
    static long FirstArgument(const GeneralValueList& arguments);

private:
    ALayer* fLayer;
};
