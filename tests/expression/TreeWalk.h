// The reference evaluator of the tests: the parse tree walked node by node,
// each node computing its value into a GeneralValue by the nodes' rules.  The
// compiled programs must give exactly what this gives.
#pragma once

#include "expression/AEvaluateContext.h"
#include "expression/AFunctionContext.h"
#include "expression/AParseNode.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "kit/core/err.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace treewalk {

using namespace expr;

// Declared early because Call and Walk recurse into each other.
inline void Walk(AParseNode* node, GeneralValue& result, AEvaluateContext& cx);

// Mark 0 stands for an ordinary value. The higher mark wins, so marks 1 and 2 give 2 whichever
// side they are on. When this returns true the result is already set and the caller must stop.
inline bool EitherSpecial(const GeneralValue& l, const GeneralValue& r, GeneralValue& result) {
    const std::int32_t mark = std::max(SpecialMark(l), SpecialMark(r));
    if (mark == 0) return false;
    SetSpecial(result, mark);
    return true;
}

// Orders by unsigned bytes, then by length, so "ab" comes before "abc". The result is exactly -1,
// 0 or 1, and memcmp is skipped when either text is empty.
inline int Compare(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    const int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), n);
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

inline std::string Text(const GeneralValue& v) { return IsSpecial(v) ? SpecialText(v) : TextOf(v); }

// Stores the failure as a NaN result plus a pending error instead of throwing, so the surrounding
// nodes carry on. All arguments are cleared first; otherwise words from an earlier error would
// stay in the record.
inline void Failed(GeneralValue& result, int message, const char* operation) {
    SetNaN(result);
    kit::ErrorRecord& error = kit::PendingError();
    error.severity = 3;
    error.code = 5002;
    error.messageId = static_cast<std::uint16_t>(message);
    for (std::string& arg : error.args) arg.clear();
    if (operation != nullptr) error.args[0] = operation;
}

// Integer arithmetic goes through unsigned values so that it wraps at 32 bits, as signed overflow
// is undefined: 2147483647 + 1 gives -2147483648.
inline std::int32_t W(std::uint32_t v) { return static_cast<std::int32_t>(v); }
inline std::uint32_t B(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Evaluates the arguments in order, then runs the function or its suffix. EnterArguments and
// LeaveArguments get the caller's context, while arguments and the function body work on a copy. A
// failure ends here as NaN and does not reach the caller.
inline void Call(AFunction& f, GeneralValue& result, AEvaluateContext& context) {
    AEvaluateContext working(context);
    GeneralValueList values;
    AFunctionContext* c = f.Context();
    // Stays false if EnterArguments itself throws, so LeaveArguments is not called for an entry
    // that never completed.
    bool entered = false;
    try {
        c->EnterArguments(f.GetName(), context, f.Descriptor(), f.Arguments());
        entered = true;
        for (std::int32_t i = 0; i < f.Arguments().Count(); ++i) {
            values.emplace_back();
            if (c->ArgumentIsEvaluated(i, f.Descriptor()) != 0) {
                // Refreshed for each argument, so that whatever one argument changes in its
                // context is not seen by the next.
                working = context;
                Walk(f.Arguments().At(i), values.back(), working);
            } else {
                MakeUnevaluated(values.back(), f.Arguments().At(i));
            }
        }
        working = context;
        if (f.Suffix() == nullptr) {
            c->CallFunction(f.GetName(), values, f.Descriptor(), working, result);
        } else {
            // A local copy: PrepareSuffix may replace the pointer it is given without altering the
            // one held by the node.
            void* d = f.Descriptor();
            c->PrepareSuffix(f.GetName(), values, &d, working);
            Walk(f.Suffix(), result, context);
        }
        c->LeaveArguments(f.GetName(), context, f.Descriptor(), f.Arguments());
    } catch (const kit::Failure&) {
        if (entered) c->LeaveArguments(f.GetName(), context, f.Descriptor(), f.Arguments());
        SetNaN(result);
    }
}

// Handles leaves and calls first, then unary kinds, division, the other arithmetic, the logical
// pair and last the comparisons. Whatever passes the unary branch is cast to a dyad, so a new node
// kind with another shape needs its case before that.
inline void Walk(AParseNode* node, GeneralValue& result, AEvaluateContext& cx) {
    const ANodeKind kind = node->Kind();
    switch (kind) {
    case ANodeKind::kOpaque: node->Evaluate(result, cx); return;
    case ANodeKind::kIntLiteral:
    case ANodeKind::kRealLiteral:
    case ANodeKind::kStringLiteral: result = static_cast<ALiteral*>(node)->Value(); return;
    case ANodeKind::kCall: Call(*static_cast<AFunction*>(node), result, cx); return;
    default: break;
    }
    if (IsUnaryKind(kind)) {
        AParseNode* operand = static_cast<AUnary*>(node)->Operand();
        GeneralValue v;
        switch (kind) {
        case ANodeKind::kNot:
            Walk(operand, result, cx);
            // A special operand is left in the result as it is; this holds for both negations too.
            if (!IsSpecial(result)) SetInteger(result, IntOf(result) == 0 ? 1 : 0);
            return;
        case ANodeKind::kIntNegate:
            Walk(operand, result, cx);
            if (!IsSpecial(result)) SetInteger(result, W(0u - B(IntOf(result))));
            return;
        case ANodeKind::kFloatNegate:
            Walk(operand, result, cx);
            // Negating directly turns 0.0 into -0.0, which subtracting from zero would not do.
            if (!IsSpecial(result)) SetReal(result, -RealOf(result));
            return;
        case ANodeKind::kToInteger:
            Walk(operand, v, cx);
            if (IsSpecial(v)) result = v;
            else operand->ResultHandler()->ToInteger(v, result, &cx, 0);
            return;
        // Picks the handler from the type the value really has, whereas the integer and string
        // conversions use the handler the operand node declares.
        case ANodeKind::kToFloat:
            Walk(operand, v, cx);
            if (IsSpecial(v)) result = v;
            else HandlerFor(TypeOf(v))->ToReal(v, result, &cx, 0);
            return;
        case ANodeKind::kToString:
            Walk(operand, v, cx);
            // Here a special value turns into ordinary text, so nodes further up no longer see it
            // as special.
            if (IsSpecial(v)) SetString(result, SpecialText(v));
            else operand->ResultHandler()->Format(v, result, &cx, nullptr);
            return;
        default:
            Walk(operand, v, cx);
            // Remaining unary kinds resolve a reference. If the operand's handler cannot do that,
            // the result is "not available" and no error is raised.
            if (auto* resolver = dynamic_cast<XReferenceResolver*>(operand->ResultHandler())) {
                resolver->ResolveInto(v, result, cx);
            } else {
                SetNotAvailable(result);
            }
            return;
        }
    }
    auto* dyad = static_cast<ADyad*>(node);
    GeneralValue l;
    GeneralValue r;
    // Serves as a flag as well: null means the node is not handled by the arithmetic branch.
    // Otherwise it is the word written to the error record, spelling included.
    const char* operation = nullptr;
    switch (kind) {
    case ANodeKind::kIntPlus: case ANodeKind::kFloatPlus: case ANodeKind::kStringPlus: operation = "adding"; break;
    case ANodeKind::kIntMinus: case ANodeKind::kFloatMinus: operation = "substructing"; break;
    case ANodeKind::kIntTimes: case ANodeKind::kFloatTimes: operation = "multiplying"; break;
    default: break;
    }
    // The divisor is evaluated first, so a zero or NaN divisor fails before the left side runs and
    // has effects. A special divisor does not stop the left side.
    if (kind == ANodeKind::kFloatDivide) {
        bool known = false;
        auto zero = [&r] { return RealOf(r) == 0.0 || std::isnan(RealOf(r)); };
        try {
            Walk(dyad->Right(), r, cx);
            known = true;
            if (!IsSpecial(r) && zero()) kit::Raise(3, 5002, 5009);
            Walk(dyad->Left(), l, cx);
            if (EitherSpecial(l, r, result)) return;
            SetReal(result, RealOf(l) / RealOf(r));
        } catch (const kit::Failure&) {
            // Separates a bad divisor (5009) from a failure inside an operand (5008). The flag
            // keeps r from being read when the divisor's own evaluation threw.
            if (known && zero()) Failed(result, 5009, nullptr);
            else Failed(result, 5008, "dividing");
        }
        return;
    }
    if (operation != nullptr) {
        try {
            Walk(dyad->Left(), l, cx);
            Walk(dyad->Right(), r, cx);
            // Must come before the special check: joining text writes special values out as words
            // and does not pass them on.
            if (kind == ANodeKind::kStringPlus) {
                SetString(result, Text(l) + Text(r));
                return;
            }
            if (EitherSpecial(l, r, result)) return;
            switch (kind) {
            case ANodeKind::kIntPlus: SetInteger(result, W(B(IntOf(l)) + B(IntOf(r)))); break;
            case ANodeKind::kIntMinus: SetInteger(result, W(B(IntOf(l)) - B(IntOf(r)))); break;
            case ANodeKind::kIntTimes: SetInteger(result, W(B(IntOf(l)) * B(IntOf(r)))); break;
            case ANodeKind::kFloatPlus: SetReal(result, RealOf(l) + RealOf(r)); break;
            case ANodeKind::kFloatMinus: SetReal(result, RealOf(l) - RealOf(r)); break;
            default: SetReal(result, RealOf(l) * RealOf(r)); break;
            }
        } catch (const kit::Failure&) {
            Failed(result, 5008, operation);
        }
        return;
    }
    if (kind == ANodeKind::kAnd || kind == ANodeKind::kOr) {
        Walk(dyad->Left(), l, cx);
        // The right side runs only if the left leaves the answer open. A skipped right side counts
        // as 0, which changes neither outcome: 0 and 0 is 0, 1 or 0 is 1. A special left still
        // makes the result special.
        const bool evaluate = kind == ANodeKind::kAnd ? IntOf(l) != 0 : IntOf(l) == 0;
        if (evaluate) Walk(dyad->Right(), r, cx);
        else SetInteger(r, 0);
        if (EitherSpecial(l, r, result)) return;
        const bool a = IntOf(l) != 0;
        const bool b = IntOf(r) != 0;
        SetInteger(result, (kind == ANodeKind::kAnd ? a && b : a || b) ? 1 : 0);
        return;
    }
    Walk(dyad->Left(), l, cx);
    Walk(dyad->Right(), r, cx);
    const bool equality = kind == ANodeKind::kIntEQ || kind == ANodeKind::kIntNE || kind == ANodeKind::kFloatEQ ||
                          kind == ANodeKind::kFloatNE || kind == ANodeKind::kStringEQ ||
                          kind == ANodeKind::kStringNE;
    if (equality) {
        int equal;
        if (IsSpecial(l) || IsSpecial(r)) {
            // Specials are equal only when both carry mark 2. Any other mix, even two of mark 1,
            // counts as unequal, so the negated kinds give 1. Equality therefore never yields a
            // special result.
            equal = SpecialMark(l) == 2 && SpecialMark(r) == 2 ? 1 : 0;
        } else if (kind == ANodeKind::kIntEQ || kind == ANodeKind::kIntNE) {
            equal = IntOf(l) == IntOf(r) ? 1 : 0;
        } else if (kind == ANodeKind::kFloatEQ || kind == ANodeKind::kFloatNE) {
            equal = RealOf(l) == RealOf(r) ? 1 : 0;
        } else {
            equal = TextOf(l) == TextOf(r) ? 1 : 0;
        }
        const bool negate = kind == ANodeKind::kIntNE || kind == ANodeKind::kFloatNE || kind == ANodeKind::kStringNE;
        SetInteger(result, negate ? 1 - equal : equal);
        return;
    }
    // Unlike equality, an ordering with a special operand passes the special value on.
    if (EitherSpecial(l, r, result)) return;
    int c;
    // Relies on the enum listing each group in the order GT, GE, LE, LT without gaps; the switch
    // at the end depends on that too.
    if (kind >= ANodeKind::kIntGT && kind <= ANodeKind::kIntLT) {
        c = IntOf(l) < IntOf(r) ? -1 : IntOf(l) > IntOf(r) ? 1 : 0;
    } else if (kind >= ANodeKind::kFloatGT && kind <= ANodeKind::kFloatLT) {
        const double a = RealOf(l);
        const double b = RealOf(r);
        // Unordered (NaN payloads) compare false for every relation.
        bool test = false;
        switch (kind) {
        case ANodeKind::kFloatGT: test = a > b; break;
        case ANodeKind::kFloatGE: test = a >= b; break;
        case ANodeKind::kFloatLE: test = a <= b; break;
        default: test = a < b; break;
        }
        SetInteger(result, test ? 1 : 0);
        return;
    } else {
        c = Compare(TextOf(l), TextOf(r));
    }
    // Brings the integer and string kinds to the same numbers 0 to 3, so one switch serves both.
    // For kStringGE the difference is 1, which tests c >= 0.
    const int offset = kind >= ANodeKind::kStringGT ? static_cast<int>(ANodeKind::kStringGT)
                                                    : static_cast<int>(ANodeKind::kIntGT);
    switch (static_cast<int>(kind) - offset) {
    case 0: SetInteger(result, c > 0 ? 1 : 0); break;
    case 1: SetInteger(result, c >= 0 ? 1 : 0); break;
    case 2: SetInteger(result, c <= 0 ? 1 : 0); break;
    default: SetInteger(result, c < 0 ? 1 : 0); break;
    }
}

}  // namespace treewalk
