// The typed parse tree of the expression language.
//
// Every node knows its result type when it is built and computes its value
// into a GeneralValue when it is evaluated.  Operators come in one class per
// operand type, so evaluation only reads payloads.  The special values "$NaN"
// (low bits 1) and "$N/A" (low bits 2) flow through every node by fixed rules;
// the nodes make them as reals without payload (49 and 50).
//
// A node owns its operands, its argument list and its suffix.
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/GeneralValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class ADataHandler;
class AEvaluateContext;
class AFunctionContext;

// Value type codes used by the expression language.
inline constexpr std::int32_t kBooleanType = 16;
inline constexpr std::int32_t kIntegerType = 32;
inline constexpr std::int32_t kRealType = 48;
inline constexpr std::int32_t kStringType = 4160;
inline constexpr std::int32_t kLayerParamType = 128;
inline constexpr std::int32_t kUnevaluatedType = 2048;
inline constexpr std::int32_t kNaNType = kRealType | 1;
inline constexpr std::int32_t kNotAvailableType = kRealType | 2;

// Message ids of evaluation errors (severity 3, code 5002).
inline constexpr int kSelfReferenceMessage = 5003;
inline constexpr int kArithmeticMessage = 5008;
inline constexpr int kDivisionByZeroMessage = 5009;

class AParseNode : public AObject {
public:
    AParseNode();
    ~AParseNode() override;

    AParseNode(const AParseNode&) = delete;
    AParseNode& operator=(const AParseNode&) = delete;

    // Writes the node's value at the context into the result.  Errors are
    // raised through the error frames.
    virtual void Evaluate(GeneralValue& result, AEvaluateContext& context);
    virtual int IsSingleTerm() const;
    virtual int IsConstant() const;
    virtual int IsFunctionCall() const;
    virtual int RefersTo(const std::string& text, const std::string& name, void* item);
    virtual void BeginRename();
    virtual void PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                               std::span<void* const> items);
    virtual int ApplyRename(std::string& text, const std::string& oldName, const std::string& newName);
    virtual void SetSuffix(AParseNode* suffix);
    virtual ADataHandler* ResultHandler() const = 0;
    virtual std::int32_t ResultType() const;
};

// The argument list of a call; it owns its nodes.  A context may replace a
// node by a conversion node that takes the old one over (SetAt).
class ParseNodeBlock {
public:
    ParseNodeBlock() = default;
    ~ParseNodeBlock();
    ParseNodeBlock(const ParseNodeBlock&) = delete;
    ParseNodeBlock& operator=(const ParseNodeBlock&) = delete;

    std::int32_t Count() const { return static_cast<std::int32_t>(fItems.size()); }
    AParseNode* At(std::int32_t index) const { return fItems[static_cast<std::size_t>(index)]; }
    // Replaces the item without deleting the old one.
    void SetAt(std::int32_t index, AParseNode* node) { fItems[static_cast<std::size_t>(index)] = node; }
    // Inserts at the index; a negative index counts from the end (-1 appends).
    std::int32_t InsertAt(AParseNode* node, std::int32_t index = -1);
    // Deletes every node and empties the list.
    void DeleteAll();

private:
    std::vector<AParseNode*> fItems;
};

// The values of a call's arguments, in call order.
using GeneralValueList = std::vector<GeneralValue>;

// --- Families --------------------------------------------------------------

class AUnary : public AParseNode {
public:
    explicit AUnary(AParseNode* operand) : fOperand(operand) {}
    ~AUnary() override;
    int IsSingleTerm() const override;
    int IsConstant() const override;
    int RefersTo(const std::string& text, const std::string& name, void* item) override;
    void BeginRename() override;
    void PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                       std::span<void* const> items) override;
    int ApplyRename(std::string& text, const std::string& oldName, const std::string& newName) override;
    AParseNode* Operand() const { return fOperand; }

protected:
    AParseNode* fOperand;
};

class ADyad : public AParseNode {
public:
    ADyad(AParseNode* left, AParseNode* right) : fLeft(left), fRight(right) {}
    ~ADyad() override;
    int IsSingleTerm() const override;
    int IsConstant() const override;
    int RefersTo(const std::string& text, const std::string& name, void* item) override;
    void BeginRename() override;
    void PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                       std::span<void* const> items) override;
    int ApplyRename(std::string& text, const std::string& oldName, const std::string& newName) override;
    AParseNode* Left() const { return fLeft; }
    AParseNode* Right() const { return fRight; }

protected:
    AParseNode* fLeft;
    AParseNode* fRight;
};

// --- Literals --------------------------------------------------------------

class ALiteral : public AParseNode {
public:
    void Evaluate(GeneralValue& result, AEvaluateContext& context) override;
    int IsSingleTerm() const override;
    int IsConstant() const override;
    const GeneralValue& Value() const { return fValue; }

protected:
    GeneralValue fValue;
};

class AFNumber final : public ALiteral {
public:
    explicit AFNumber(const GeneralValue& value);
    explicit AFNumber(double value);
    // The constant "$N/A".
    static AFNumber* NotAvailable();
    ADataHandler* ResultHandler() const override;
};

class AINumber final : public ALiteral {
public:
    explicit AINumber(const GeneralValue& value);
    explicit AINumber(std::int32_t value);
    ADataHandler* ResultHandler() const override;
};

class AString final : public ALiteral {
public:
    explicit AString(const std::string& text);
    ADataHandler* ResultHandler() const override;
};

// --- Operators -------------------------------------------------------------

#define VELMO_DYAD(Name)                                                     \
    class Name final : public ADyad {                                        \
    public:                                                                  \
        using ADyad::ADyad;                                                  \
        void Evaluate(GeneralValue& result, AEvaluateContext& context) override; \
        ADataHandler* ResultHandler() const override;                        \
    };

VELMO_DYAD(AIntPlus)
VELMO_DYAD(AIntMinus)
VELMO_DYAD(AIntTimes)
VELMO_DYAD(AFloatPlus)
VELMO_DYAD(AFloatMinus)
VELMO_DYAD(AFloatTimes)
VELMO_DYAD(AFloatDivide)
VELMO_DYAD(AStringPlus)
VELMO_DYAD(AIntRelationGT)
VELMO_DYAD(AIntRelationGE)
VELMO_DYAD(AIntRelationLE)
VELMO_DYAD(AIntRelationLT)
VELMO_DYAD(AIntRelationEQ)
VELMO_DYAD(AIntRelationNE)
VELMO_DYAD(AFloatRelationGT)
VELMO_DYAD(AFloatRelationGE)
VELMO_DYAD(AFloatRelationLE)
VELMO_DYAD(AFloatRelationLT)
VELMO_DYAD(AFloatRelationEQ)
VELMO_DYAD(AFloatRelationNE)
VELMO_DYAD(AStringRelationGT)
VELMO_DYAD(AStringRelationGE)
VELMO_DYAD(AStringRelationLE)
VELMO_DYAD(AStringRelationLT)
VELMO_DYAD(AStringRelationEQ)
VELMO_DYAD(AStringRelationNE)
VELMO_DYAD(ABoolAnd)
VELMO_DYAD(ABoolOr)

#undef VELMO_DYAD

#define VELMO_UNARY(Name)                                                    \
    class Name final : public AUnary {                                       \
    public:                                                                  \
        using AUnary::AUnary;                                                \
        void Evaluate(GeneralValue& result, AEvaluateContext& context) override; \
        ADataHandler* ResultHandler() const override;                        \
    };

VELMO_UNARY(ABoolNot)
VELMO_UNARY(AIntUMinus)
VELMO_UNARY(AFloatUMinus)
VELMO_UNARY(AConvertToInteger)
VELMO_UNARY(AConvertToFloat)
VELMO_UNARY(AConvertToString)
VELMO_UNARY(AConvertToValue)

#undef VELMO_UNARY

// What AConvertToValue needs of the handler of layer-parameter references:
// the value that a reference names, at the context.
class XReferenceResolver {
public:
    virtual ~XReferenceResolver();
    virtual int ResolveInto(const GeneralValue& reference, GeneralValue& result, AEvaluateContext& context) = 0;
};

// --- Calls -----------------------------------------------------------------

// A name or a call, answered by a function context.
class AFunction final : public AParseNode {
public:
    // Takes the argument list over (null stands for an empty list).
    AFunction(AFunctionContext* context, const std::string& name, void* descriptor, ADataHandler* resultHandler,
              std::int32_t resultType, ParseNodeBlock* arguments);
    ~AFunction() override;

    void Evaluate(GeneralValue& result, AEvaluateContext& context) override;
    int IsSingleTerm() const override;
    int IsConstant() const override;
    int IsFunctionCall() const override;
    int RefersTo(const std::string& text, const std::string& name, void* item) override;
    void BeginRename() override;
    void PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                       std::span<void* const> items) override;
    int ApplyRename(std::string& text, const std::string& oldName, const std::string& newName) override;
    // Stores the node that followed the call after a dot; the call's result
    // type becomes the suffix's, its handler stays.
    void SetSuffix(AParseNode* suffix) override;
    ADataHandler* ResultHandler() const override;
    std::int32_t ResultType() const override;

    virtual const std::string& GetName() const { return fName; }

    // Where the name stands in the expression text.
    void SetPlace(std::int32_t start, std::int32_t length) {
        fNameStart = start;
        fNameLength = length;
    }
    std::int32_t NameStart() const { return fNameStart; }
    std::int32_t NameLength() const { return fNameLength; }
    AFunctionContext* Context() const { return fContext; }
    void* Descriptor() const { return fDescriptor; }
    ParseNodeBlock& Arguments() { return *fArguments; }
    AParseNode* Suffix() const { return fSuffix; }

private:
    std::int32_t fNameStart = 0;
    std::int32_t fNameLength = 0;
    AFunctionContext* fContext;
    std::string fName;
    void* fDescriptor;
    ADataHandler* fResultHandler;
    std::int32_t fResultType;
    ParseNodeBlock* fArguments;
    AParseNode* fSuffix = nullptr;
    std::int32_t fRenameMark = 0;
    std::intptr_t fRenameState = 0;
    // The argument values of the evaluation under way, kept between
    // evaluations to save their allocation; a call met again inside its own
    // evaluation builds a list of its own.
    GeneralValueList fValues;
    bool fValuesInUse = false;
};

// --- Building helpers for the parser and the function contexts -------------

// Wraps a node in AConvertToInteger unless its handler is "Boolean".
AParseNode* AsLogical(AParseNode* node);
// Wraps a node in AConvertToFloat unless its handler is "Real".
AParseNode* AsReal(AParseNode* node);
// The node of a typed binary operator ('+', '-', '*' or a relation token of
// the parser) whose operands are already converted to `type` (32, 48 or
// 4160).
AParseNode* MakeBinaryNode(std::int32_t op, std::int32_t type, AParseNode* left, AParseNode* right);

// A value of type 2048 that hands a node over unevaluated, and the node back.
void MakeUnevaluated(GeneralValue& value, AParseNode* node);
AParseNode* UnevaluatedNode(const GeneralValue& value);
