// The builder: compiles a parse tree into the program's instructions and
// slots, folding constants, and compacts them.
#include "expression/ProgramCode.h"

using namespace expr;
using namespace programcode;

Ref AProgram::Impl::NeedBox(const Ref& ref) {
    if (ref.kind == Kind::kBox) return ref;
    if (ref.constant) {
        GeneralValue value;
        Box(state.nums[static_cast<std::size_t>(ref.index)], ref.kind, value);
        return ConstantBox(value);
    }
    const Ref box = Allocate(Kind::kBox);
    Emit(ref.kind == Kind::kInt ? Op::kBoxI : Op::kBoxR, box.index, ref.index);
    Release(ref);
    return box;
}

Ref AProgram::Impl::NeedNum(const Ref& ref, Kind kind) {
    if (ref.kind == kind) return ref;
    const Ref box = NeedBox(ref);
    if (box.constant) {
        const GeneralValue& value = state.boxes[static_cast<std::size_t>(box.index)];
        Num n;
        n.mark = SpecialMark(value);
        n.i = IntOf(value);
        n.r = RealOf(value);
        if (kind == Kind::kInt) n.r = 0.0;
        if (kind == Kind::kReal) n.i = 0;
        return ConstantNum(kind, n);
    }
    const Ref num = Allocate(kind);
    // A shortcut call unboxed at once may write its real straight into the
    // slot; the unboxing then only serves the full call.
    std::int32_t fused = 0;
    if (kind != Kind::kBox && !code.empty() && code.back().op == Op::kCallReals && code.back().dst == box.index &&
        calls[static_cast<std::size_t>(code.back().aux)].resultKind == kind) {
        calls[static_cast<std::size_t>(code.back().aux)].fused = num.index;
        fused = 1;
    }
    // A resolved reference converted to a real: a plain real passes the
    // conversion unchanged.
    if (kind == Kind::kReal && code.size() >= 2 && code.back().op == Op::kToRealBox && code.back().b == 1 &&
        code.back().dst == box.index) {
        const Instr& call = code[code.size() - 2];
        assert(call.op == Op::kCallReals && call.dst == code.back().a);
        calls[static_cast<std::size_t>(call.aux)].fused = num.index;
        fused = 1;
    }
    Emit(kind == Kind::kInt ? Op::kUnboxI : Op::kUnboxR, num.index, box.index, 0, fused);
    Release(box);
    return num;
}

// A literal's value: unboxed when it is a plain integer or real, or a special
// real without payload; boxed otherwise.
Ref AProgram::Impl::Literal(const GeneralValue& value, Kind preferred) {
    const GeneralValue::Payload& payload = value.GetPayload();
    const bool emptyPayload = payload.words[0] == nullptr && payload.words[1] == nullptr;
    Num n;
    if (value.TypeCode() == kIntegerType && preferred == Kind::kInt) {
        n.i = value.IntegerValue();
        return ConstantNum(Kind::kInt, n);
    }
    if (value.TypeCode() == kRealType && preferred == Kind::kReal) {
        n.r = value.RealValue();
        return ConstantNum(Kind::kReal, n);
    }
    if (value.Type() == kRealType && value.IsSpecial() && emptyPayload && preferred != Kind::kBox) {
        n.mark = value.Mark();
        return ConstantNum(preferred, n);
    }
    return ConstantBox(value);
}

// Runs the code of a node whose operands are all constant, once, now.  When
// that leaves no error behind, the code is dropped and the node becomes a
// constant.
bool AProgram::Impl::Fold(std::int32_t startPc, Ref& dst, std::int32_t firstFrame, std::span<const Ref> operands) {
    // The code runs on a marked, cleared error state, so that an error it
    // leaves is seen even when it equals the pending one.
    const kit::ErrorRecord before = kit::PendingError();
    const bool wasInError = ERR_InError();
    ERR_Clear();
    kit::PendingError().severity = kUntouched;
    bool clean = true;
    try {
        AEvaluateContext scratch;
        Exec(state, startPc, Pc(), scratch);
    } catch (const kit::Failure&) {
        clean = false;
    } catch (...) {
        // Memory that ran out passes on, with the error state as it was.
        state.frames.clear();
        SetErrorState(before, wasInError);
        throw;
    }
    state.frames.clear();
    kit::ErrorRecord untouched;
    untouched.severity = kUntouched;
    if (!(kit::PendingError() == untouched) || ERR_InError()) clean = false;
    SetErrorState(before, wasInError);
    if (!clean) return false;
    code.resize(static_cast<std::size_t>(startPc));
    // The frames of the node go with its code; those of the nodes inside
    // went when they were folded.
    if (firstFrame >= 0) frames.resize(static_cast<std::size_t>(firstFrame));
    GeneralValue box;
    Num num;
    if (dst.kind == Kind::kBox) {
        box = state.boxes[static_cast<std::size_t>(dst.index)];
    } else {
        num = state.nums[static_cast<std::size_t>(dst.index)];
    }
    // The operands' constants and the node's slot serve nothing any more:
    // the last slots go, so that a long constant chain keeps few.
    auto dropLast = [this](const Ref& ref) {
        if (ref.pinned) return false;
        if (ref.kind == Kind::kBox) {
            if (ref.index != static_cast<std::int32_t>(state.boxes.size()) - 1) return false;
            state.boxes.pop_back();
        } else {
            if (ref.index != static_cast<std::int32_t>(state.nums.size()) - 1) return false;
            state.nums.pop_back();
            if (constantNums.size() > state.nums.size()) constantNums.resize(state.nums.size());
        }
        return true;
    };
    for (auto operand = operands.rbegin(); operand != operands.rend(); ++operand) {
        if (operand->constant) dropLast(*operand);
    }
    // The node's slot goes too where no code before the node knows it.
    if (!dst.fresh || !dropLast(dst)) Release(dst);
    // The value moves to a slot of its own: the temporary slot may be
    // written by code that runs earlier.
    dst = dst.kind == Kind::kBox ? ConstantBox(box) : ConstantNum(dst.kind, num);
    return true;
}

namespace {

Op IntOp(ANodeKind kind) {
    switch (kind) {
    case ANodeKind::kIntPlus: return Op::kAddI;
    case ANodeKind::kIntMinus: return Op::kSubI;
    case ANodeKind::kIntTimes: return Op::kMulI;
    case ANodeKind::kFloatPlus: return Op::kAddR;
    case ANodeKind::kFloatMinus: return Op::kSubR;
    case ANodeKind::kFloatTimes: return Op::kMulR;
    case ANodeKind::kIntGT: return Op::kGTI;
    case ANodeKind::kIntGE: return Op::kGEI;
    case ANodeKind::kIntLE: return Op::kLEI;
    case ANodeKind::kIntLT: return Op::kLTI;
    case ANodeKind::kIntEQ: return Op::kEQI;
    case ANodeKind::kIntNE: return Op::kNEI;
    case ANodeKind::kFloatGT: return Op::kGTR;
    case ANodeKind::kFloatGE: return Op::kGER;
    case ANodeKind::kFloatLE: return Op::kLER;
    case ANodeKind::kFloatLT: return Op::kLTR;
    case ANodeKind::kFloatEQ: return Op::kEQR;
    case ANodeKind::kFloatNE: return Op::kNER;
    case ANodeKind::kStringGT: return Op::kStrGT;
    case ANodeKind::kStringGE: return Op::kStrGE;
    case ANodeKind::kStringLE: return Op::kStrLE;
    case ANodeKind::kStringLT: return Op::kStrLT;
    case ANodeKind::kStringEQ: return Op::kStrEQ;
    case ANodeKind::kStringNE: return Op::kStrNE;
    default: return Op::kNop;
    }
}

// The operand kind of the typed binary nodes.
Kind OperandKind(ANodeKind kind) {
    switch (kind) {
    case ANodeKind::kIntPlus: case ANodeKind::kIntMinus: case ANodeKind::kIntTimes: case ANodeKind::kIntGT:
    case ANodeKind::kIntGE: case ANodeKind::kIntLE: case ANodeKind::kIntLT: case ANodeKind::kIntEQ:
    case ANodeKind::kIntNE: case ANodeKind::kAnd: case ANodeKind::kOr:
        return Kind::kInt;
    case ANodeKind::kStringPlus: case ANodeKind::kStringGT: case ANodeKind::kStringGE: case ANodeKind::kStringLE:
    case ANodeKind::kStringLT: case ANodeKind::kStringEQ: case ANodeKind::kStringNE:
        return Kind::kBox;
    default:
        return Kind::kReal;
    }
}

const char* OperationName(ANodeKind kind) {
    switch (kind) {
    case ANodeKind::kIntPlus: case ANodeKind::kFloatPlus: case ANodeKind::kStringPlus: return "adding";
    case ANodeKind::kIntMinus: case ANodeKind::kFloatMinus: return "substructing";
    case ANodeKind::kIntTimes: case ANodeKind::kFloatTimes: return "multiplying";
    default: return nullptr;
    }
}

bool HasFrame(ANodeKind kind) { return OperationName(kind) != nullptr; }

}  // namespace

void AProgram::Impl::OpenFrame(Task& task) {
    task.frame = -1;
    task.startPc = Emit(Op::kNop);
    task.raisingAtStart = raisingOps;
}

bool AProgram::Impl::CloseFrame(Task& task, Kind kind, const char* operation, std::int32_t divisor) {
    if (raisingOps == task.raisingAtStart) return false;
    Frame frame;
    frame.kind = kind;
    frame.dst = task.dst.index;
    frame.operation = operation;
    frame.divisor = divisor;
    if (operation == nullptr && divisor < 0) frame.operation = "dividing";
    frames.push_back(frame);
    task.frame = static_cast<std::int32_t>(frames.size()) - 1;
    code[static_cast<std::size_t>(task.startPc)] = Instr{Op::kTry, 0, 0, 0, task.frame};
    Emit(Op::kEndTry);
    return true;
}

// A literal: a constant slot, no code.
void AProgram::Impl::CompileLiteral(Task& task, Tasks& tasks, Results& results) {
    AParseNode* node = task.node;
    const ANodeKind kind = node->Kind();
    const GeneralValue& value = static_cast<ALiteral*>(node)->Value();
    const Kind preferred = kind == ANodeKind::kIntLiteral ? Kind::kInt
                           : kind == ANodeKind::kRealLiteral ? Kind::kReal
                                                             : Kind::kBox;
    results.push_back(Literal(value, preferred));
    tasks.pop_back();
}

// A node the program cannot see into: the tree evaluates it.
void AProgram::Impl::CompileOpaque(Task& task, Tasks& tasks, Results& results) {
    AParseNode* node = task.node;
    const Ref dst = Allocate(Kind::kBox);
    opaque.push_back(node);
    Emit(Op::kOpaque, dst.index, 0, 0, static_cast<std::int32_t>(opaque.size()) - 1);
    results.push_back(dst);
    tasks.pop_back();
}

// A real division: the divisor first, tested unless it is a constant that
// passes, then the dividend, each in its frame.
void AProgram::Impl::CompileDivide(Task& task, Tasks& tasks, Results& results) {
    AParseNode* node = task.node;
    auto* dyad = static_cast<ADyad*>(node);
    if (task.stage == 0) {
        task.foldStart = Pc();
        task.fieldsAtStart = SaveFields();
        task.dst = Allocate(Kind::kReal);
        OpenFrame(task);
        task.stage = 1;
        tasks.push_back(Task(dyad->Right()));
    } else if (task.stage == 1) {
        const Ref divisor = NeedNum(results.back(), Kind::kReal);
        results.pop_back();
        task.framed = CloseFrame(task, Kind::kReal, nullptr, -1);
        task.firstFrame = task.frame;
        task.fieldsAtMiddle = SaveFields();
        task.left = divisor;
        // A constant divisor that passes the test needs none.
        const Num& known = state.nums[static_cast<std::size_t>(divisor.index)];
        const bool passes = divisor.constant && known.mark == 0 && known.r != 0.0 && !std::isnan(known.r);
        task.jump = Emit(passes ? Op::kNop : Op::kDivCheck, task.dst.index, divisor.index);
        task.skips = !passes;
        // The left operand's frame: its message depends on the divisor.
        OpenFrame(task);
        task.stage = 2;
        tasks.push_back(Task(dyad->Left()));
    } else {
        const Ref dividend = NeedNum(results.back(), Kind::kReal);
        results.pop_back();
        if (CloseFrame(task, Kind::kReal, nullptr, task.left.index)) task.skips = true;
        Emit(Op::kDivR, task.dst.index, dividend.index, task.left.index);
        // A failed test or an error may skip the dividend.
        if (task.framed) {
            fieldSlots = Saved(task.fieldsAtStart);
        } else if (task.skips) {
            fieldSlots = Saved(task.fieldsAtMiddle);
        }
        DropSaved(task.fieldsAtMiddle);
        DropSaved(task.fieldsAtStart);
        const std::int32_t end = Pc();
        code[static_cast<std::size_t>(task.jump)].aux = end;
        if (task.frame >= 0) frames[static_cast<std::size_t>(task.frame)].resume = end;
        if (task.firstFrame >= 0) frames[static_cast<std::size_t>(task.firstFrame)].resume = end;
        Ref dst = task.dst;
        const bool constant = dividend.constant && task.left.constant;
        const std::int32_t start = task.foldStart;
        Release(dividend);
        Release(task.left);
        const std::int32_t ownFrame = task.firstFrame >= 0 ? task.firstFrame : task.frame;
        const Ref operands[] = {task.left, dividend};
        if (constant) Fold(start, dst, ownFrame, operands);
        tasks.pop_back();
        results.push_back(dst);
    }
}

// "And" and "or": the right operand runs only when the left one does not
// decide.
void AProgram::Impl::CompileLogical(Task& task, Tasks& tasks, Results& results) {
    AParseNode* node = task.node;
    const ANodeKind kind = node->Kind();
    auto* dyad = static_cast<ADyad*>(node);
    if (task.stage == 0) {
        task.startPc = Pc();
        task.stage = 1;
        tasks.push_back(Task(dyad->Left()));
    } else if (task.stage == 1) {
        task.left = NeedNum(results.back(), Kind::kInt);
        results.pop_back();
        task.jump = Emit(kind == ANodeKind::kAnd ? Op::kJumpIfZero : Op::kJumpIfNonZero, 0,
                         task.left.index);
        task.fieldsAtMiddle = SaveFields();
        task.stage = 2;
        tasks.push_back(Task(dyad->Right()));
    } else {
        const Ref right = NeedNum(results.back(), Kind::kInt);
        results.pop_back();
        Ref dst = Allocate(Kind::kInt);
        Emit(kind == ANodeKind::kAnd ? Op::kAnd : Op::kOr, dst.index, task.left.index, right.index);
        const std::int32_t skip = Emit(Op::kJump);
        code[static_cast<std::size_t>(task.jump)].aux = Pc();
        Emit(kind == ANodeKind::kAnd ? Op::kAndShort : Op::kOrShort, dst.index, task.left.index);
        code[static_cast<std::size_t>(skip)].aux = Pc();
        fieldSlots = Saved(task.fieldsAtMiddle);  // the right operand may not have run
        DropSaved(task.fieldsAtMiddle);
        const bool constant = task.left.constant && right.constant;
        Release(task.left);
        Release(right);
        const Ref operands[] = {task.left, right};
        if (constant) Fold(task.startPc, dst, -1, operands);
        tasks.pop_back();
        results.push_back(dst);
    }
}

// A function call: a field of the context read once, the real shortcut, or
// the full call with its arguments compiled in place.
void AProgram::Impl::CompileCall(Task& task, Tasks& tasks, Results& results) {
    AParseNode* node = task.node;
    auto* call = static_cast<AFunction*>(node);
    AFunctionContext* context = call->Context();
    if (task.stage == 0) {
        const std::int32_t field = call->Arguments().Count() == 0 && call->Suffix() == nullptr &&
                                           context != nullptr
                                       ? context->DirectField(call->Descriptor())
                                       : AFunctionContext::kNoField;
        const std::int32_t type = call->ResultType();
        const bool realField = (field == AFunctionContext::kFieldX || field == AFunctionContext::kFieldY) &&
                               type == kRealType;
        const bool intField = (field == AFunctionContext::kFieldKey0 ||
                               field == AFunctionContext::kFieldObject ||
                               field == AFunctionContext::kFieldMode) &&
                              type == kIntegerType;
        if (realField || intField) {
            std::int32_t& cached = fieldSlots[field];
            if (cached >= 0) {
                results.push_back(Ref{.kind = realField ? Kind::kReal : Kind::kInt, .pinned = true, .index = cached});
                tasks.pop_back();
                return;
            }
            Ref dst = Allocate(realField ? Kind::kReal : Kind::kInt);
            dst.pinned = true;
            cached = dst.index;
            Op op = Op::kFieldX;
            switch (field) {
            case AFunctionContext::kFieldY: op = Op::kFieldY; break;
            case AFunctionContext::kFieldKey0: op = Op::kFieldKey0; break;
            case AFunctionContext::kFieldObject: op = Op::kFieldObject; break;
            case AFunctionContext::kFieldMode: op = Op::kFieldMode; break;
            default: break;
            }
            Emit(op, dst.index);
            results.push_back(dst);
            tasks.pop_back();
            return;
        }
        task.dst = Allocate(Kind::kBox);
        calls.emplace_back();
        calls.back().node = call;
        task.site = static_cast<std::int32_t>(calls.size()) - 1;
        // A call with the real shortcut changes nothing in the
        // context, by its context's promise: the fields known stay
        // known in its arguments.
        task.skips = context == nullptr || (context->HasRealCall(call->Descriptor()) == 0 &&
                                            context->HasIntegerCall(call->Descriptor()) == 0);
        const FieldSlots known = fieldSlots;
        task.startPc = Emit(Op::kCall, task.dst.index, 0, 0, task.site);
        if (!task.skips) fieldSlots = known;
        task.jump = raisingOps;
        task.stage = 1;
    } else {
        // An argument has just been compiled.
        CallSite& site = calls[static_cast<std::size_t>(task.site)];
        Ref ref = results.back();
        results.pop_back();
        // An integer that a call of the shortcut for integers gave, for a
        // call that may take it unboxed: into the integer slot, which boxes
        // again to the same value for the whole call.
        if (context != nullptr && IntegerCallJustNow(ref) && context->HasIntegerCall(call->Descriptor()) != 0) {
            ref = NeedNum(ref, Kind::kInt);
        }
        Argument& argument = site.arguments.back();
        argument.ref = ref;
        argument.end = Pc();
        argument.needsCopy = raisingOps != task.raisingAtStart;
    }
    CallSite& site = calls[static_cast<std::size_t>(task.site)];
    const auto next = static_cast<std::int32_t>(site.arguments.size());
    if (next < call->Arguments().Count()) {
        // Each argument may run on a context of its own, or not at
        // all.
        if (task.skips) ForgetFields();
        site.arguments.emplace_back();
        site.arguments.back().begin = Pc();
        task.raisingAtStart = raisingOps;
        tasks.push_back(Task(call->Arguments().At(next)));
        return;
    }
    site.end = Pc();
    // The shortcut: real arguments whose code raises nothing are
    // evaluated first, and the call follows them.
    const bool plain = context != nullptr && call->Suffix() == nullptr &&
                       site.arguments.size() <= kMaxRealArguments && raisingOps == task.jump;
    const bool reals =
        plain && call->ResultType() == kRealType &&
        std::all_of(site.arguments.begin(), site.arguments.end(),
                    [](const Argument& argument) { return argument.ref.kind == Kind::kReal; }) &&
        context->HasRealCall(call->Descriptor()) != 0;
    // The same with integers among the arguments or as the result.
    const bool integers =
        !reals && plain && (call->ResultType() == kRealType || call->ResultType() == kIntegerType) &&
        std::all_of(site.arguments.begin(), site.arguments.end(),
                    [](const Argument& argument) { return argument.ref.kind != Kind::kBox; }) &&
        context->HasIntegerCall(call->Descriptor()) != 0;
    // A reference resolved at once: the resolving may raise what the
    // parameter's evaluation raises, so the site still counts as raising.
    XReferenceResolver* resolver = dynamic_cast<XReferenceResolver*>(call->ResultHandler());
    const bool resolved = !reals && !integers && task.toValue && resolver != nullptr && context != nullptr &&
                          call->Suffix() == nullptr && site.arguments.empty() &&
                          context->HasResolvedCall(call->Descriptor()) != 0;
    if (reals || integers || resolved) {
        site.atContext =
            resolved || integers || context->HasRealCall(call->Descriptor()) == AFunctionContext::kRealCallAt;
        site.integers = integers;
        site.resultKind = integers && call->ResultType() == kIntegerType ? Kind::kInt : Kind::kReal;
        site.resolved = resolved;
        site.resolver = resolved ? resolver : nullptr;
        code[static_cast<std::size_t>(task.startPc)].op = Op::kNop;
        if (!resolved) --raisingOps;  // the placeholder no longer calls
        Emit(Op::kCallReals, task.dst.index, 0, 0, task.site);
        site.end = Pc();
    } else {
        ForgetFields();
    }
    for (const Argument& argument : site.arguments) Release(argument.ref);
    const Ref dst = task.dst;
    tasks.pop_back();
    results.push_back(dst);
}

// The other binary operators: both operands, then the operation, arithmetic
// in its frame.
void AProgram::Impl::CompileDyad(Task& task, Tasks& tasks, Results& results) {
    AParseNode* node = task.node;
    const ANodeKind kind = node->Kind();
    auto* dyad = static_cast<ADyad*>(node);
    if (task.stage == 0) {
        task.startPc = Pc();
        if (HasFrame(kind)) {
            task.fieldsAtStart = SaveFields();
            task.dst = Allocate(kind == ANodeKind::kStringPlus ? Kind::kBox : OperandKind(kind));
            OpenFrame(task);
        }
        task.stage = 1;
        tasks.push_back(Task(dyad->Left()));
        return;
    }
    if (task.stage == 1) {
        const Kind operands = OperandKind(kind);
        task.left = operands == Kind::kBox ? NeedBox(results.back()) : NeedNum(results.back(), operands);
        results.pop_back();
        task.stage = 2;
        tasks.push_back(Task(dyad->Right()));
        return;
    }
    const Kind operands = OperandKind(kind);
    const Ref left = operands == Kind::kBox ? NeedBox(task.left) : NeedNum(task.left, operands);
    const Ref right = operands == Kind::kBox ? NeedBox(results.back()) : NeedNum(results.back(), operands);
    results.pop_back();
    if (HasFrame(kind)) {
        if (CloseFrame(task, task.dst.kind, OperationName(kind), -1)) fieldSlots = Saved(task.fieldsAtStart);
        DropSaved(task.fieldsAtStart);
    }
    // Arithmetic writes the slot its frame knows; relations give
    // integers 0 or 1.
    Ref dst = HasFrame(kind) ? task.dst : Allocate(Kind::kInt);
    Emit(kind == ANodeKind::kStringPlus ? Op::kStrPlus : IntOp(kind), dst.index, left.index, right.index);
    if (task.frame >= 0) frames[static_cast<std::size_t>(task.frame)].resume = Pc();
    const bool constant = left.constant && right.constant;
    Release(left);
    Release(right);
    const Ref both[] = {left, right};
    if (constant) Fold(task.startPc, dst, task.frame, both);
    tasks.pop_back();
    results.push_back(dst);
}

// Unary operators and conversions.
void AProgram::Impl::CompileUnary(Task& task, Tasks& tasks, Results& results) {
    AParseNode* node = task.node;
    const ANodeKind kind = node->Kind();
    auto* unary = static_cast<AUnary*>(node);
    if (task.stage == 0) {
        task.startPc = Pc();
        task.stage = 1;
        tasks.push_back(Task(unary->Operand()));
        // A reference converted to a real is resolved first as well: its
        // handler converts what it resolves to.
        tasks.back().toValue = kind == ANodeKind::kToValue || kind == ANodeKind::kToFloat;
        return;
    }
    Ref operand = results.back();
    results.pop_back();
    Ref dst;
    ADataHandler* handler = unary->Operand()->ResultHandler();
    auto boxedUnary = [&](Op op) {
        operand = NeedBox(operand);
        dst = Allocate(Kind::kBox);
        Emit(op, dst.index, operand.index);
    };
    auto numUnary = [&](Op op, Kind out) {
        dst = Allocate(out);
        Emit(op, dst.index, operand.index);
    };
    bool aliased = false;
    switch (kind) {
    case ANodeKind::kNot:
        if (operand.kind == Kind::kInt) numUnary(Op::kNotI, Kind::kInt);
        else boxedUnary(Op::kNotBox);
        break;
    case ANodeKind::kIntNegate:
        if (operand.kind == Kind::kInt) numUnary(Op::kNegI, Kind::kInt);
        else boxedUnary(Op::kNegIBox);
        break;
    case ANodeKind::kFloatNegate:
        if (operand.kind == Kind::kReal) numUnary(Op::kNegR, Kind::kReal);
        else boxedUnary(Op::kNegRBox);
        break;
    case ANodeKind::kToInteger:
        if (operand.kind == Kind::kInt && handler == IntegerHandler()) {
            dst = operand;
            aliased = true;
        } else if (operand.kind == Kind::kInt && handler == BooleanHandler()) {
            numUnary(Op::kBoolI, Kind::kInt);
        } else if (operand.kind == Kind::kReal && handler == RealHandler()) {
            numUnary(Op::kTruncR, Kind::kInt);
        } else {
            handlers.push_back(handler);
            boxedUnary(Op::kToIntBox);
            code.back().aux = static_cast<std::int32_t>(handlers.size()) - 1;
        }
        break;
    case ANodeKind::kToFloat:
        if (operand.kind == Kind::kReal) {
            dst = operand;
            aliased = true;
        } else if (operand.kind == Kind::kInt) {
            numUnary(Op::kIntToReal, Kind::kReal);
        } else if (IntegerCallJustNow(operand)) {
            // The call gives an integer or a special value, which the
            // integer slot holds as the box does.
            operand = NeedNum(operand, Kind::kInt);
            numUnary(Op::kIntToReal, Kind::kReal);
        } else if (ResolvedJustNow(operand)) {
            // The value the reference resolved to, converted by its own
            // handler, as the reference's handler converts it.
            boxedUnary(Op::kToRealBox);
            code.back().b = 1;
        } else {
            boxedUnary(Op::kToRealBox);
        }
        break;
    case ANodeKind::kToString:
        handlers.push_back(handler);
        boxedUnary(Op::kToStrBox);
        code.back().aux = static_cast<std::int32_t>(handlers.size()) - 1;
        break;
    case ANodeKind::kToValue:
    default:
        if (kind == ANodeKind::kToValue && ResolvedJustNow(operand)) {
            // The call has resolved its reference already.
            dst = operand;
            aliased = true;
            break;
        }
        resolvers.push_back(dynamic_cast<XReferenceResolver*>(handler));
        boxedUnary(Op::kToValue);
        code.back().aux = static_cast<std::int32_t>(resolvers.size()) - 1;
        break;
    }
    if (!aliased) {
        const bool constant = operand.constant && kind != ANodeKind::kToValue;
        Release(operand);
        if (constant) Fold(task.startPc, dst, -1, std::span<const Ref>(&operand, 1));
    }
    tasks.pop_back();
    results.push_back(dst);
}

// The parse tree is walked without recursion: a stack of node tasks, each
// compiled by its node family in stages, and the slots of the values
// compiled so far.
void AProgram::Impl::Compile(AParseNode* root) {
    Tasks tasks;
    Results results;
    tasks.push_back(Task(root));
    while (!tasks.empty()) {
        Task& task = tasks.back();
        const ANodeKind kind = task.node->Kind();
        switch (kind) {
        case ANodeKind::kIntLiteral:
        case ANodeKind::kRealLiteral:
        case ANodeKind::kStringLiteral: CompileLiteral(task, tasks, results); break;
        case ANodeKind::kOpaque: CompileOpaque(task, tasks, results); break;
        case ANodeKind::kFloatDivide: CompileDivide(task, tasks, results); break;
        case ANodeKind::kAnd:
        case ANodeKind::kOr: CompileLogical(task, tasks, results); break;
        case ANodeKind::kCall: CompileCall(task, tasks, results); break;
        default:
            if (IsDyadKind(kind)) {
                CompileDyad(task, tasks, results);
            } else {
                CompileUnary(task, tasks, results);
            }
            break;
        }
    }
    assert(results.size() == 1);
    result = results.back();
    state.nums.resize(std::max(state.nums.size(), std::size_t{1}));
    state.boxes.resize(std::max(state.boxes.size(), std::size_t{1}));
    assert(savedFields.empty());
    // What only compiling needed goes, and the program keeps no room to
    // grow: a long formula's program is as large as its slots and code.
    freeNums = {};
    freeBoxes = {};
    savedFields = {};
    state.nums.shrink_to_fit();
    state.boxes.shrink_to_fit();
    constantNums.shrink_to_fit();
    frames.shrink_to_fit();
    Compact();
}

// Removes the frame placeholders that did not become frames and moves every
// code position that refers past them.
void AProgram::Impl::Compact() {
    std::vector<std::int32_t> moved(code.size() + 1);
    std::int32_t next = 0;
    for (std::size_t pc = 0; pc < code.size(); ++pc) {
        moved[pc] = next;
        if (code[pc].op != Op::kNop) ++next;
    }
    moved[code.size()] = next;
    // Frames of folded nodes may point past the code that was dropped.
    auto at = [&moved](std::int32_t pc) {
        return moved[std::min(static_cast<std::size_t>(pc), moved.size() - 1)];
    };
    std::vector<Instr> kept;
    kept.reserve(static_cast<std::size_t>(next));
    for (Instr instr : code) {
        if (instr.op == Op::kNop) continue;
        if (instr.op == Op::kJump || instr.op == Op::kJumpIfZero || instr.op == Op::kJumpIfNonZero ||
            instr.op == Op::kDivCheck) {
            instr.aux = at(instr.aux);
        }
        kept.push_back(instr);
    }
    for (Frame& frame : frames) frame.resume = at(frame.resume);
    for (CallSite& site : calls) {
        site.end = at(site.end);
        for (Argument& argument : site.arguments) {
            argument.begin = at(argument.begin);
            argument.end = at(argument.end);
        }
    }
    code = std::move(kept);
    hasFrames = std::any_of(code.begin(), code.end(), [](const Instr& instr) { return instr.op == Op::kTry; });

    blocks = state.nums.size() <= kMaxBlockSlots && result.kind != Kind::kBox &&
             std::all_of(code.begin(), code.end(), [this](const Instr& instr) {
                 if (instr.op == Op::kCallReals) {
                     // A resolved call may raise, which only the marked loop
                     // takes where the nodes' frames would.
                     const CallSite& site = calls[static_cast<std::size_t>(instr.aux)];
                     return site.fused >= 0 && !site.resolved;
                 }
                 if (instr.op == Op::kUnboxR || instr.op == Op::kUnboxI) return instr.aux == 1;
                 return IsPlainNumberKind(instr.op);
             });
    // Plain arithmetic but for references resolved into reals and the error
    // frames around them: fast code that starts over when it has to leave.
    restartFast = !blocks && state.nums.size() <= kMaxBlockSlots && result.kind != Kind::kBox &&
                  std::all_of(code.begin(), code.end(), [this](const Instr& instr) {
                      if (instr.op == Op::kCallReals) {
                          return calls[static_cast<std::size_t>(instr.aux)].fused >= 0;
                      }
                      if (instr.op == Op::kTry || instr.op == Op::kEndTry) return true;
                      if (instr.op == Op::kToRealBox) return instr.b == 1;
                      if (instr.op == Op::kUnboxR || instr.op == Op::kUnboxI) return instr.aux == 1;
                      return IsPlainNumberKind(instr.op);
                  });
    constantNums.resize(state.nums.size());
    hasFast = (blocks || restartFast) &&
              std::all_of(state.nums.begin(), state.nums.end(), [](const Num& n) { return n.mark == 0; });
    if (hasFast) BuildFast();
}
