/*
 * Gives the nodes of a parsed expression their lifetime, result types, name searches and
 * evaluation. A node is evaluated through a program compiled from it, which it keeps until
 * DropProgram. Operators pass questions and renames to their operands through VisitOperands and
 * are deleted by DeleteTree, both without recursion along operator chains, while calls do recurse
 * into their arguments. A rename needs three passes over the whole tree in this order: BeginRename
 * clears the marks, PrepareRename sets them against the unchanged text, ApplyRename edits the
 * text. Parents own the nodes below them.
 */
#include "expression/AParseNode.h"

#include "expression/AEvaluateContext.h"
#include "expression/AFunctionContext.h"
#include "expression/AParser.h"
#include "expression/AProgram.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "kit/core/err.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

using namespace expr;


// --- AParseNode ------------------------------------------------------------

AParseNode::AParseNode() { fFlags |= kNoDependents; }
AParseNode::~AParseNode() { delete fProgram; }

void AParseNode::Evaluate(GeneralValue& result, AEvaluateContext& context) {
    // An opaque node has no program, so the result keeps whatever it held before the call.
    if (Kind() == ANodeKind::kOpaque) return;
    Program().Run(result, context);
}

AProgram* AParseNode::TryProgram() {
    if (fProgram == nullptr) {
        try {
            fProgram = AProgram::Compile(this).release();
        } catch (const std::bad_alloc&) {
            // Only a lack of memory becomes null; other exceptions pass through. The program is
            // still unset then, so a later call tries again.
            return nullptr;
        }
    }
    return fProgram;
}

AProgram& AParseNode::CompileProgram() {
    // Memory that runs out while the program is made is no value's failure:
    // std::bad_alloc passes the evaluation's frames on to the command's,
    // which show the memory alert.
    if (fProgram == nullptr) fProgram = AProgram::Compile(this).release();
    return *fProgram;
}

// Has to be called when something below the node changes, because an existing program is reused
// without being compared with the tree. The pointer is cleared so that the next use compiles
// again.
void AParseNode::DropProgram() {
    delete fProgram;
    fProgram = nullptr;
}

// The answers from here on are the defaults for a node without names: it is constant, refers to
// nothing and has nothing to rename. A node that contains other nodes must override them to ask
// those as well.
int AParseNode::IsSingleTerm() const { return 0; }
int AParseNode::IsConstant() const { return 1; }
int AParseNode::IsFunctionCall() const { return 0; }
int AParseNode::RefersTo(const std::string&, const std::string&, void*) { return 0; }
void AParseNode::BeginRename() {}
void AParseNode::PrepareRename(const std::string&, const std::string&, const std::string&,
                               std::span<void* const>) {}
int AParseNode::ApplyRename(std::string&, const std::string&, const std::string&) { return 0; }
void AParseNode::SetSuffix(AParseNode*) {}
std::int32_t AParseNode::ResultType() const {
    ADataHandler* handler = ResultHandler();
    // A node without a handler counts as real.
    return handler != nullptr ? handler->TypeCode() : kRealType;
}

// --- ParseNodeBlock --------------------------------------------------------

ParseNodeBlock::~ParseNodeBlock() { DeleteAll(); }

std::int32_t ParseNodeBlock::InsertAt(AParseNode* node, std::int32_t index) {
    const auto count = static_cast<std::int32_t>(fItems.size());
    // Negative positions count from the end, with -1 as the place after the last item. In a block
    // of three, -1 becomes 3 and appends, -2 becomes 2 and inserts before the last item, and 99 is
    // cut to 3.
    if (index < 0) index += count + 1;
    index = std::clamp(index, 0, count);
    fItems.insert(fItems.begin() + index, node);
    // The answer is the new number of items, not the position of the inserted one.
    return Count();
}

void ParseNodeBlock::DeleteAll() {
    // The block owns its nodes. The list is emptied afterwards so that the destructor finds
    // nothing left to delete a second time.
    for (AParseNode* node : fItems) delete node;
    fItems.clear();
}

// --- AUnary, ADyad ---------------------------------------------------------

namespace {

// Visits the nodes below an operator without recursing along operator
// chains: operators (unary and binary) are opened on an explicit stack, the
// right operand before the left, and `visit` is called on every other node
// (calls, literals, opaque nodes).  It stops and answers true as soon as
// `visit` does.  The right operand comes first because its names stand later
// in the text, so renaming runs from the end of the text towards its start.
template <class Visit>
bool VisitOperands(AParseNode* root, Visit&& visit) {
    std::vector<AParseNode*> pending;
    auto open = [&pending](AParseNode* node) {
        if (const ANodeKind kind = node->Kind(); IsDyadKind(kind)) {
            auto* dyad = static_cast<ADyad*>(node);
            pending.push_back(dyad->Left());
            // Pushed last, so it is taken first. For a + b * c the root pushes a and the product,
            // the product then pushes b and c, and the visits run c, b, a.
            pending.push_back(dyad->Right());
        } else {
            pending.push_back(static_cast<AUnary*>(node)->Operand());
        }
    };
    // The root is opened without a test, so it must be an operator. Since it is never handed to
    // visit, an operator's method can call the method of the same name on the visited nodes
    // without coming back to itself.
    open(root);
    while (!pending.empty()) {
        AParseNode* node = pending.back();
        pending.pop_back();
        const ANodeKind kind = node->Kind();
        if (IsDyadKind(kind) || IsUnaryKind(kind)) {
            open(node);
        } else if (visit(node)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Deleting never allocates: it runs while an exception for memory that
// could not be had unwinds, where a second one would end the process.  A
// left operand that is itself an operator is rotated up (its right operand
// takes its place as the left one), so the chain becomes a right spine that
// is deleted node by node; a unary operator in its way hands its operand
// over first.  Each node is opened once, so the work is linear.
void DeleteTree(AParseNode* root) {
    AParseNode* node = root;
    while (node != nullptr) {
        const ANodeKind kind = node->Kind();
        if (IsUnaryKind(kind)) {
            // The operand is taken out before the delete, because the destructor of a unary node
            // deletes whatever operand it still has.
            AParseNode* operand = static_cast<AUnary*>(node)->TakeOperand();
            delete node;
            node = operand;
            continue;
        }
        if (!IsDyadKind(kind)) {
            // A call deletes its arguments in its own destructor, so the depth of recursion
            // follows the nesting of calls and not the length of operator chains.
            delete node;
            break;
        }
        auto* dyad = static_cast<ADyad*>(node);
        AParseNode* left = dyad->Left();
        if (left == nullptr) {
            // With the left side gone, the right operand is all that remains. It is taken out
            // first, so the destructor finds both sides empty and does not recurse.
            node = dyad->TakeRight();
            delete dyad;
            continue;
        }
        const ANodeKind leftKind = left->Kind();
        if (IsDyadKind(leftKind)) {
            // For (a + b) + c, dyad is the outer sum and lower the inner one. The outer sum gets b
            // as its left operand and becomes the right operand of the inner one, which leaves a +
            // (b + c) with a leaf on the left.
            auto* lower = static_cast<ADyad*>(dyad->TakeLeft());
            dyad->SetLeft(lower->TakeRight());
            lower->SetRight(dyad);
            node = lower;
        } else if (IsUnaryKind(leftKind)) {
            // The unary node is detached and its operand moves up into its place, so deleting it
            // takes nothing else along. The next round looks at the same binary node again with
            // its new left operand.
            dyad->TakeLeft();
            dyad->SetLeft(static_cast<AUnary*>(left)->TakeOperand());
            delete left;
        } else {
            // A left operand that is no operator is deleted at once; the next round then finds the
            // left side empty and moves on to the right.
            dyad->TakeLeft();
            delete left;
        }
    }
}

// When DeleteTree itself deletes this node, the operand has already been taken and the inner call
// gets null, which ends it at once. That keeps the two from recursing into each other.
AUnary::~AUnary() { DeleteTree(TakeOperand()); }

// Under unary operators and conversions the operand decides.
int AUnary::IsSingleTerm() const {
    const AParseNode* node = fOperand;
    while (IsUnaryKind(node->Kind())) node = static_cast<const AUnary*>(node)->Operand();
    // The loop has passed all unary nodes, so this is the first other node. The minus in -5 ends
    // at a literal and is a single term; the one in -(a + b) ends at a sum and is not.
    return IsDyadKind(node->Kind()) ? 0 : node->IsSingleTerm();
}
int AUnary::IsConstant() const {
    // The visit looks for a node that is not constant and stops at the first, so the found answer
    // is turned around. The cast is only needed for the parameter of VisitOperands, as the visitor
    // calls nothing but a const method.
    return VisitOperands(const_cast<AUnary*>(this), [](AParseNode* node) { return node->IsConstant() == 0; }) ? 0
                                                                                                              : 1;
}
int AUnary::RefersTo(const std::string& text, const std::string& name, void* item) {
    // Stops at the first node that refers to the item, so the remaining operands are not asked.
    return VisitOperands(this, [&](AParseNode* node) { return node->RefersTo(text, name, item) != 0; }) ? 1 : 0;
}
void AUnary::BeginRename() {
    // The visitor answers false each time, because true would end the walk and leave later nodes
    // with the marks of an earlier rename.
    VisitOperands(this, [](AParseNode* node) {
        node->BeginRename();
        return false;
    });
}
void AUnary::PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                           std::span<void* const> items) {
    // Only marks are set in this pass. The text is the same for all nodes, so the order of the
    // visits does not matter yet.
    VisitOperands(this, [&](AParseNode* node) {
        node->PrepareRename(text, oldName, newName, items);
        return false;
    });
}
int AUnary::ApplyRename(std::string& text, const std::string& oldName, const std::string& newName) {
    int replaced = 0;
    // The order from right to left keeps the stored positions valid. When ab becomes abcd in "ab +
    // ab", the name at 5 is replaced first and the other is still at 0; the opposite order would
    // have moved the second name to 7.
    VisitOperands(this, [&](AParseNode* node) {
        // The call comes first in the condition, so each node does its replacement even when an
        // earlier one has already set replaced.
        if (node->ApplyRename(text, oldName, newName) != 0) replaced = 1;
        return false;
    });
    return replaced;
}

// Both sides go through DeleteTree, so a long chain on either side is taken apart in a loop. A
// side already taken is null and costs nothing.
ADyad::~ADyad() {
    DeleteTree(TakeLeft());
    DeleteTree(TakeRight());
}
int ADyad::IsSingleTerm() const { return 0; }
int ADyad::IsConstant() const {
    // Constant only if all the nodes below the operators are: 1 + 2 * 3 is, while one call that
    // varies makes the whole expression vary.
    return VisitOperands(const_cast<ADyad*>(this), [](AParseNode* node) { return node->IsConstant() == 0; }) ? 0
                                                                                                             : 1;
}
int ADyad::RefersTo(const std::string& text, const std::string& name, void* item) {
    return VisitOperands(this, [&](AParseNode* node) { return node->RefersTo(text, name, item) != 0; }) ? 1 : 0;
}
void ADyad::BeginRename() {
    VisitOperands(this, [](AParseNode* node) {
        node->BeginRename();
        return false;
    });
}
void ADyad::PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                          std::span<void* const> items) {
    VisitOperands(this, [&](AParseNode* node) {
        node->PrepareRename(text, oldName, newName, items);
        return false;
    });
}
// The answer is 1 if at least one operand changed the text, and later operands are still visited
// after the first change.
int ADyad::ApplyRename(std::string& text, const std::string& oldName, const std::string& newName) {
    int replaced = 0;
    VisitOperands(this, [&](AParseNode* node) {
        if (node->ApplyRename(text, oldName, newName) != 0) replaced = 1;
        return false;
    });
    return replaced;
}

// --- Literals --------------------------------------------------------------

int ALiteral::IsSingleTerm() const { return 1; }
int ALiteral::IsConstant() const { return 1; }

// The value is stored as it comes, with no test that it is a real, and ResultHandler answers real
// in any case. NotAvailable relies on this to make a real literal with a special value.
AFNumber::AFNumber(const GeneralValue& value) { fValue = value; }
AFNumber::AFNumber(double value) { SetReal(fValue, value); }
// The caller owns the new node.
AFNumber* AFNumber::NotAvailable() {
    GeneralValue value;
    SetNotAvailable(value);
    return new AFNumber(value);
}
ADataHandler* AFNumber::ResultHandler() const { return RealHandler(); }

AINumber::AINumber(const GeneralValue& value) { fValue = value; }
AINumber::AINumber(std::int32_t value) { SetInteger(fValue, value); }
ADataHandler* AINumber::ResultHandler() const { return IntegerHandler(); }

AString::AString(const std::string& text) { SetString(fValue, text); }
ADataHandler* AString::ResultHandler() const { return StringHandler(); }

// --- Result handlers ---------------------------------------------------------

ADataHandler* AIntPlus::ResultHandler() const { return IntegerHandler(); }
ADataHandler* AIntMinus::ResultHandler() const { return IntegerHandler(); }
ADataHandler* AIntTimes::ResultHandler() const { return IntegerHandler(); }
ADataHandler* AFloatPlus::ResultHandler() const { return RealHandler(); }
ADataHandler* AFloatMinus::ResultHandler() const { return RealHandler(); }
ADataHandler* AFloatTimes::ResultHandler() const { return RealHandler(); }
ADataHandler* AFloatDivide::ResultHandler() const { return RealHandler(); }
ADataHandler* AStringPlus::ResultHandler() const { return StringHandler(); }
// Relations answer boolean whatever type they compare, which lets AsLogical use them without a
// conversion.
ADataHandler* AIntRelationGT::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AIntRelationGE::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AIntRelationLE::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AIntRelationLT::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AIntRelationEQ::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AIntRelationNE::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AFloatRelationGT::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AFloatRelationGE::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AFloatRelationLE::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AFloatRelationLT::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AFloatRelationEQ::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AFloatRelationNE::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AStringRelationGT::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AStringRelationGE::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AStringRelationLE::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AStringRelationLT::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AStringRelationEQ::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AStringRelationNE::ResultHandler() const { return BooleanHandler(); }
ADataHandler* ABoolAnd::ResultHandler() const { return BooleanHandler(); }
ADataHandler* ABoolOr::ResultHandler() const { return BooleanHandler(); }
ADataHandler* ABoolNot::ResultHandler() const { return BooleanHandler(); }
ADataHandler* AIntUMinus::ResultHandler() const { return IntegerHandler(); }
ADataHandler* AFloatUMinus::ResultHandler() const { return RealHandler(); }
ADataHandler* AConvertToInteger::ResultHandler() const { return IntegerHandler(); }
ADataHandler* AConvertToFloat::ResultHandler() const { return RealHandler(); }
ADataHandler* AConvertToString::ResultHandler() const { return StringHandler(); }
// Asks for ResultType and not for the operand's handler, because the two can differ in a call:
// after SetSuffix the type is that of the suffix, while the handler still is the one given at
// construction.
ADataHandler* AConvertToValue::ResultHandler() const { return HandlerFor(fOperand->ResultType()); }

XReferenceResolver::~XReferenceResolver() = default;

// --- AFunction -------------------------------------------------------------

AFunction::AFunction(AFunctionContext* context, const std::string& name, void* descriptor,
                     ADataHandler* resultHandler, std::int32_t resultType, ParseNodeBlock* arguments)
    : fContext(context),
      fName(name),
      fDescriptor(descriptor),
      fResultHandler(resultHandler != nullptr ? resultHandler : HandlerFor(resultType)),
      fResultType(resultType),
      fArguments(arguments != nullptr ? arguments : new ParseNodeBlock) {}

AFunction::~AFunction() {
    // The descriptor is given back to the context only by a call without a suffix; with one, the
    // suffix is deleted instead. The context itself is not owned.
    if (fSuffix == nullptr) {
        if (fContext != nullptr) fContext->ReleaseDescriptor(&fDescriptor);
    } else {
        delete fSuffix;
    }
    delete fArguments;
}

int AFunction::IsSingleTerm() const { return fContext->IsSingleTermCall(); }

int AFunction::IsConstant() const {
    // One argument that varies settles the answer; only for constant arguments is the context
    // asked whether the function itself is constant.
    for (std::int32_t i = 0; i < fArguments->Count(); ++i) {
        if (fArguments->At(i)->IsConstant() == 0) return 0;
    }
    return fContext->IsConstantCall(fDescriptor) != 0 ? 1 : 0;
}

int AFunction::IsFunctionCall() const { return 1; }

int AFunction::RefersTo(const std::string& text, const std::string& name, void* item) {
    for (std::int32_t i = 0; i < fArguments->Count(); ++i) {
        if (fArguments->At(i)->RefersTo(text, name, item) != 0) return 1;
    }
    if (fContext->DescriptorMatches(item, fDescriptor) == 0) return 0;
    // The position was stored for a certain text, so it is checked against this one before the
    // search, where a negative start would turn into a huge unsigned number.
    if (fNameStart < 0 || static_cast<std::size_t>(fNameStart) > text.size()) return 0;
    const std::string::size_type at = text.find(name, static_cast<std::size_t>(fNameStart));
    // The name has to start within the range of this call's own name. With start 4 and length 3 a
    // match at 4, 5 or 6 counts, while one at 7 belongs to something else.
    return at != std::string::npos && static_cast<std::int64_t>(at) < std::int64_t{fNameStart} + fNameLength ? 1 : 0;
}

void AFunction::BeginRename() {
    // The arguments are cleared too, so one call on the root resets the whole tree.
    for (std::int32_t i = fArguments->Count() - 1; i >= 0; --i) fArguments->At(i)->BeginRename();
    fRenameMark = 0;
    fRenameState = 0;
}

void AFunction::PrepareRename(const std::string& text, const std::string& oldName, const std::string& newName,
                              std::span<void* const> items) {
    for (std::int32_t i = fArguments->Count() - 1; i >= 0; --i) {
        fArguments->At(i)->PrepareRename(text, oldName, newName, items);
    }
    for (void* item : items) {
        // The first item that leaves a mark ends the search, so a call's name is replaced at most
        // once however many items match.
        if (fRenameMark != 0) break;
        if (fContext->DescriptorMatches(item, fDescriptor) == 0) continue;
        fRenameMark = fContext->NameOccursAt(text, oldName, newName, fNameStart, fNameLength, item, fDescriptor,
                                             &fRenameState);
    }
}

int AFunction::ApplyRename(std::string& text, const std::string& oldName, const std::string& newName) {
    int replaced = 0;
    // The arguments stand after the name in the text, so they are edited first and from the last
    // to the first. Replacing the name earlier would shift the positions they have stored.
    for (std::int32_t i = fArguments->Count() - 1; i >= 0; --i) {
        if (fArguments->At(i)->ApplyRename(text, oldName, newName) != 0) replaced = 1;
    }
    if (fRenameMark != 0) {
        fContext->ReplaceNameInText(text, oldName, newName, fNameStart, fNameLength, fRenameState);
        replaced = 1;
    }
    // Clears the marks, so a second ApplyRename without a new PrepareRename replaces nothing. The
    // qualified name calls this version even when a derived class overrides it.
    AFunction::BeginRename();
    return replaced;
}

void AFunction::SetSuffix(AParseNode* suffix) {
    // The kept program was made for the call with its former suffix, so it has to go before the
    // suffix changes.
    DropProgram();
    delete fSuffix;
    fSuffix = suffix;
    // Only the type follows the suffix; the handler stays. Removing the suffix with null keeps the
    // last type and does not bring back the original one.
    if (suffix != nullptr) fResultType = suffix->ResultType();
}

ADataHandler* AFunction::ResultHandler() const { return fResultHandler; }
std::int32_t AFunction::ResultType() const { return fResultType; }

// --- Building helpers ------------------------------------------------------

AParseNode* AsLogical(AParseNode* node) {
    // Handlers are compared by address, which works because BooleanHandler gives the same object
    // that the relation nodes answer. Other nodes are read as integers.
    if (node->ResultHandler() == BooleanHandler()) return node;
    return NewOver<AConvertToInteger>(node);
}

AParseNode* AsReal(AParseNode* node) {
    // A real node is returned as it is, so applying this twice adds only one conversion.
    if (node->ResultHandler() == RealHandler()) return node;
    return NewOver<AConvertToFloat>(node);
}

AParseNode* MakeBinaryNode(std::int32_t op, std::int32_t type, AParseNode* left, AParseNode* right) {
    // Types other than string and real, such as boolean, share the integer column. The operands
    // are not converted here, so the caller must bring both to the given type first.
    const int column = type == kStringType ? 2 : type == kRealType ? 1 : 0;
    switch (op) {
    case '+':
        if (column == 2) return NewOver<AStringPlus>(left, right);
        if (column == 1) return NewOver<AFloatPlus>(left, right);
        return NewOver<AIntPlus>(left, right);
    case '-':
        // Minus and times have no string form, and the string column would get the integer node,
        // so strings must not be passed with these operators.
        if (column == 1) return NewOver<AFloatMinus>(left, right);
        return NewOver<AIntMinus>(left, right);
    case '*':
        if (column == 1) return NewOver<AFloatTimes>(left, right);
        return NewOver<AIntTimes>(left, right);
    case AParser::kEqual:
        if (column == 2) return NewOver<AStringRelationEQ>(left, right);
        if (column == 1) return NewOver<AFloatRelationEQ>(left, right);
        return NewOver<AIntRelationEQ>(left, right);
    case AParser::kNotEqual:
        if (column == 2) return NewOver<AStringRelationNE>(left, right);
        if (column == 1) return NewOver<AFloatRelationNE>(left, right);
        return NewOver<AIntRelationNE>(left, right);
    case AParser::kGreater:
        if (column == 2) return NewOver<AStringRelationGT>(left, right);
        if (column == 1) return NewOver<AFloatRelationGT>(left, right);
        return NewOver<AIntRelationGT>(left, right);
    case AParser::kGreaterEqual:
        if (column == 2) return NewOver<AStringRelationGE>(left, right);
        if (column == 1) return NewOver<AFloatRelationGE>(left, right);
        return NewOver<AIntRelationGE>(left, right);
    case AParser::kLessEqual:
        if (column == 2) return NewOver<AStringRelationLE>(left, right);
        if (column == 1) return NewOver<AFloatRelationLE>(left, right);
        return NewOver<AIntRelationLE>(left, right);
    case AParser::kLess:
        if (column == 2) return NewOver<AStringRelationLT>(left, right);
        if (column == 1) return NewOver<AFloatRelationLT>(left, right);
        return NewOver<AIntRelationLT>(left, right);
    default:
        // The operands belong to this function even when it fails: an operator without a case,
        // such as '/', deletes both and gives null, so the caller must not use or delete them
        // afterwards.
        DeleteTree(left);
        DeleteTree(right);
        return nullptr;
    }
}
