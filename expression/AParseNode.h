// The typed parse tree of the expression language.
//
// Every node knows its result type when it is built and computes its value
// into a GeneralValue when it is evaluated.  Operators come in one class per
// operand type, so evaluation only reads payloads.  The special values "$NaN"
// (low bits 1) and "$N/A" (low bits 2) flow through every node by fixed rules;
// the nodes make them as reals without payload (49 and 50).
//
// A node owns its operands, its argument list and its suffix.
//
// Evaluation runs a flat program compiled from the node's subtree on first
// use (AProgram); the tree itself is kept for renaming, references and the
// single-term test.  Walks over operator chains and the deletion of a tree
// use explicit stacks, so a sum of a million terms is as safe as a short one.
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/GeneralValue.h"

#include <cassert>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

class ADataHandler;
class AEvaluateContext;
class AFunctionContext;
class AProgram;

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
inline constexpr int kChainTooLongMessage = 5010;

// What a node computes; the compiler of the flat program dispatches on it.
// Classes that this library does not know answer kOpaque and are evaluated
// through their own Evaluate.
enum class ANodeKind : std::uint8_t {
    kOpaque,
    kIntLiteral, kRealLiteral, kStringLiteral,
    kIntPlus, kIntMinus, kIntTimes, kFloatPlus, kFloatMinus, kFloatTimes, kFloatDivide, kStringPlus,
    kIntGT, kIntGE, kIntLE, kIntLT, kIntEQ, kIntNE,
    kFloatGT, kFloatGE, kFloatLE, kFloatLT, kFloatEQ, kFloatNE,
    kStringGT, kStringGE, kStringLE, kStringLT, kStringEQ, kStringNE,
    kAnd, kOr,
    kNot, kIntNegate, kFloatNegate, kToInteger, kToFloat, kToString, kToValue,
    kCall,
};

inline bool IsDyadKind(ANodeKind kind) { return kind >= ANodeKind::kIntPlus && kind <= ANodeKind::kOr; }
inline bool IsUnaryKind(ANodeKind kind) { return kind >= ANodeKind::kNot && kind <= ANodeKind::kToValue; }

class AParseNode : public AObject {
public:
    AParseNode();
    ~AParseNode() override;

    AParseNode(const AParseNode&) = delete;
    AParseNode& operator=(const AParseNode&) = delete;

    // Writes the node's value at the context into the result.  Errors are
    // raised through the error frames.  The classes of this library run the
    // subtree's compiled program; an opaque class does nothing unless it
    // replaces this.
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
    virtual ANodeKind Kind() const { return ANodeKind::kOpaque; }

    // The subtree's program, compiled on first use and kept with the node.
    // Without the memory for it std::bad_alloc passes on (the memory error
    // of the command's frames); TryProgram answers null instead.
    AProgram& Program() { return fProgram != nullptr ? *fProgram : CompileProgram(); }
    // The same, or null when there is no memory for it (nothing raised).
    AProgram* TryProgram();
    // The program when it is compiled already, or null.
    const AProgram* CompiledProgram() const { return fProgram; }
    // Drops the compiled program (after the subtree changed).
    void DropProgram();

private:
    AProgram& CompileProgram();
    AProgram* fProgram = nullptr;
};

// Deletes a tree without recursing along its operator chains and without
// allocating.
void DeleteTree(AParseNode* root);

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
    // Hands the operand over to the caller (the node keeps none).
    AParseNode* TakeOperand() { return std::exchange(fOperand, nullptr); }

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
    AParseNode* TakeLeft() { return std::exchange(fLeft, nullptr); }
    AParseNode* TakeRight() { return std::exchange(fRight, nullptr); }
    // For DeleteTree, which rotates a tree into a chain: the slot must be
    // empty.
    void SetLeft(AParseNode* node) {
        assert(fLeft == nullptr);
        fLeft = node;
    }
    void SetRight(AParseNode* node) {
        assert(fRight == nullptr);
        fRight = node;
    }

protected:
    AParseNode* fLeft;
    AParseNode* fRight;
};

// --- Literals --------------------------------------------------------------

class ALiteral : public AParseNode {
public:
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
    ANodeKind Kind() const override { return ANodeKind::kRealLiteral; }
};

class AINumber final : public ALiteral {
public:
    explicit AINumber(const GeneralValue& value);
    explicit AINumber(std::int32_t value);
    ADataHandler* ResultHandler() const override;
    ANodeKind Kind() const override { return ANodeKind::kIntLiteral; }
};

class AString final : public ALiteral {
public:
    explicit AString(const std::string& text);
    ADataHandler* ResultHandler() const override;
    ANodeKind Kind() const override { return ANodeKind::kStringLiteral; }
};

// --- Operators -------------------------------------------------------------

#define VELMO_DYAD(Name, NodeKind)                                           \
    class Name final : public ADyad {                                        \
    public:                                                                  \
        using ADyad::ADyad;                                                  \
        ADataHandler* ResultHandler() const override;                        \
        ANodeKind Kind() const override { return ANodeKind::NodeKind; }      \
    };

VELMO_DYAD(AIntPlus, kIntPlus)
VELMO_DYAD(AIntMinus, kIntMinus)
VELMO_DYAD(AIntTimes, kIntTimes)
VELMO_DYAD(AFloatPlus, kFloatPlus)
VELMO_DYAD(AFloatMinus, kFloatMinus)
VELMO_DYAD(AFloatTimes, kFloatTimes)
VELMO_DYAD(AFloatDivide, kFloatDivide)
VELMO_DYAD(AStringPlus, kStringPlus)
VELMO_DYAD(AIntRelationGT, kIntGT)
VELMO_DYAD(AIntRelationGE, kIntGE)
VELMO_DYAD(AIntRelationLE, kIntLE)
VELMO_DYAD(AIntRelationLT, kIntLT)
VELMO_DYAD(AIntRelationEQ, kIntEQ)
VELMO_DYAD(AIntRelationNE, kIntNE)
VELMO_DYAD(AFloatRelationGT, kFloatGT)
VELMO_DYAD(AFloatRelationGE, kFloatGE)
VELMO_DYAD(AFloatRelationLE, kFloatLE)
VELMO_DYAD(AFloatRelationLT, kFloatLT)
VELMO_DYAD(AFloatRelationEQ, kFloatEQ)
VELMO_DYAD(AFloatRelationNE, kFloatNE)
VELMO_DYAD(AStringRelationGT, kStringGT)
VELMO_DYAD(AStringRelationGE, kStringGE)
VELMO_DYAD(AStringRelationLE, kStringLE)
VELMO_DYAD(AStringRelationLT, kStringLT)
VELMO_DYAD(AStringRelationEQ, kStringEQ)
VELMO_DYAD(AStringRelationNE, kStringNE)
VELMO_DYAD(ABoolAnd, kAnd)
VELMO_DYAD(ABoolOr, kOr)

#undef VELMO_DYAD

#define VELMO_UNARY(Name, NodeKind)                                          \
    class Name final : public AUnary {                                       \
    public:                                                                  \
        using AUnary::AUnary;                                                \
        ADataHandler* ResultHandler() const override;                        \
        ANodeKind Kind() const override { return ANodeKind::NodeKind; }      \
    };

VELMO_UNARY(ABoolNot, kNot)
VELMO_UNARY(AIntUMinus, kIntNegate)
VELMO_UNARY(AFloatUMinus, kFloatNegate)
VELMO_UNARY(AConvertToInteger, kToInteger)
VELMO_UNARY(AConvertToFloat, kToFloat)
VELMO_UNARY(AConvertToString, kToString)
VELMO_UNARY(AConvertToValue, kToValue)

#undef VELMO_UNARY

// What AConvertToValue needs of the handler of layer-parameter references:
// the value that a reference names, at the context.  Such a handler converts
// a reference to a real as the handler of the value it names converts that
// value, so the compiled program may resolve the reference first.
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
    ANodeKind Kind() const override { return ANodeKind::kCall; }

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
};

// --- Building helpers for the parser and the function contexts -------------

// An operator node over operands that it takes over.  When there is no
// memory for the node, the operands are deleted before the failure goes on,
// so that a parse that runs out of memory frees all it built.
template <class Node>
AParseNode* NewOver(AParseNode* operand) {
    try {
        return new Node(operand);
    } catch (const std::bad_alloc&) {
        DeleteTree(operand);
        throw;
    }
}
template <class Node>
AParseNode* NewOver(AParseNode* left, AParseNode* right) {
    try {
        return new Node(left, right);
    } catch (const std::bad_alloc&) {
        DeleteTree(left);
        DeleteTree(right);
        throw;
    }
}

// Wraps a node in AConvertToInteger unless its handler is "Boolean".  Like
// the two below it takes the node over (NewOver).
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
