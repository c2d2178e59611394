// The fast code: the program's plain arithmetic run on the numbers alone,
// without marks, until an event sends it to the marked loop; how it is
// built from the instructions and AProgram's entries into it.
#include "expression/ProgramCode.h"

using namespace expr;
using namespace programcode;

// A program of plain arithmetic, with no special constant, computes no
// special value until a division fails its test or a shortcut call declines:
// until then it runs on the numbers alone.  The fields are read first: a
// program of plain arithmetic hands the context to nothing that may move it.
void AProgram::Impl::BuildFast() {
    fast.clear();
    otherFields.clear();
    xSlot = -1;
    ySlot = -1;
    auto constant = [this](std::int32_t slot) { return constantNums[static_cast<std::size_t>(slot)] != 0; };
    // A field is read before the first instruction only when no instruction
    // before its own reading writes its slot (a slot may serve as a
    // temporary before it holds a field).
    std::vector<std::uint8_t> written(state.nums.size());
    for (std::size_t pc = 0; pc < code.size(); ++pc) {
        const Instr& in = code[pc];
        // The frames serve the full code alone; a plain real resolved passes
        // its conversion unchanged.
        if (in.op == Op::kTry || in.op == Op::kEndTry || in.op == Op::kToRealBox) continue;
        const bool early = written[static_cast<std::size_t>(in.dst)] == 0;
        if (in.op == Op::kCallReals) {
            written[static_cast<std::size_t>(calls[static_cast<std::size_t>(in.aux)].fused)] = 1;
        } else if (in.op != Op::kNop) {
            written[static_cast<std::size_t>(in.dst)] = 1;
        }
        FastInstr f;
        f.dst = in.dst;
        f.a = in.a;
        f.b = in.b;
        f.origin = static_cast<std::int32_t>(pc);
        // Real arithmetic with one constant operand: the constant goes along.
        auto withConstant = [&](FastOp plain, FastOp rk, FastOp kr) {
            f.op = plain;
            if (constant(in.b)) {
                f.op = rk;
                f.k = state.nums[static_cast<std::size_t>(in.b)].r;
            } else if (constant(in.a)) {
                f.op = kr;
                f.k = state.nums[static_cast<std::size_t>(in.a)].r;
            }
        };
        switch (in.op) {
        case Op::kFieldX: case Op::kFieldY: case Op::kFieldKey0: case Op::kFieldObject: case Op::kFieldMode: {
            if (!early) {
                f.op = in.op == Op::kFieldX      ? FastOp::kFieldX
                       : in.op == Op::kFieldY    ? FastOp::kFieldY
                       : in.op == Op::kFieldKey0 ? FastOp::kFieldKey0
                       : in.op == Op::kFieldObject ? FastOp::kFieldObject
                                                   : FastOp::kFieldMode;
                break;
            }
            std::int32_t* first = in.op == Op::kFieldX ? &xSlot : in.op == Op::kFieldY ? &ySlot : nullptr;
            if (first != nullptr && *first < 0) {
                *first = in.dst;
            } else {
                otherFields.push_back(static_cast<std::int32_t>(pc));
            }
            continue;
        }
        case Op::kUnboxR:  // only after a shortcut call, which writes the slot itself
        case Op::kUnboxI:
        case Op::kNop:
            continue;
        case Op::kAddR: withConstant(FastOp::kAddR, FastOp::kAddRK, FastOp::kAddKR); break;
        case Op::kSubR: withConstant(FastOp::kSubR, FastOp::kSubRK, FastOp::kSubKR); break;
        case Op::kMulR: withConstant(FastOp::kMulR, FastOp::kMulRK, FastOp::kMulKR); break;
        case Op::kDivR: withConstant(FastOp::kDivR, FastOp::kDivRK, FastOp::kDivKR); break;
        case Op::kAddI: f.op = FastOp::kAddI; break;
        case Op::kSubI: f.op = FastOp::kSubI; break;
        case Op::kMulI: f.op = FastOp::kMulI; break;
        case Op::kDivCheck: f.op = FastOp::kDivCheck; break;
        case Op::kGTI: f.op = FastOp::kGTI; break;
        case Op::kGEI: f.op = FastOp::kGEI; break;
        case Op::kLEI: f.op = FastOp::kLEI; break;
        case Op::kLTI: f.op = FastOp::kLTI; break;
        case Op::kEQI: f.op = FastOp::kEQI; break;
        case Op::kNEI: f.op = FastOp::kNEI; break;
        case Op::kGTR: f.op = FastOp::kGTR; break;
        case Op::kGER: f.op = FastOp::kGER; break;
        case Op::kLER: f.op = FastOp::kLER; break;
        case Op::kLTR: f.op = FastOp::kLTR; break;
        case Op::kEQR: f.op = FastOp::kEQR; break;
        case Op::kNER: f.op = FastOp::kNER; break;
        case Op::kNotI: f.op = FastOp::kNotI; break;
        case Op::kNegI: f.op = FastOp::kNegI; break;
        case Op::kNegR: f.op = FastOp::kNegR; break;
        case Op::kBoolI: f.op = FastOp::kBoolI; break;
        case Op::kTruncR: f.op = FastOp::kTruncR; break;
        case Op::kIntToReal: f.op = FastOp::kIntToReal; break;
        case Op::kCallReals:
            // dst names the call's box; the result goes to the slot the call site names.
            f.op = calls[static_cast<std::size_t>(in.aux)].resolved ? FastOp::kCallResolved : FastOp::kCallReals;
            f.site = in.aux;
            f.a = in.dst;
            f.dst = 0;
            break;
        default:
            // Not a program of plain arithmetic.
            assert(false);
            hasFast = false;
            return;
        }
        fast.push_back(f);
    }
}

void AProgram::Impl::LoadFields(AEvaluateContext& cx) {
    Num* n = state.nums.data();
    if (xSlot >= 0) n[xSlot].r = cx.fX;
    if (ySlot >= 0) n[ySlot].r = cx.fY;
    for (const std::int32_t pc : otherFields) Loop(state, pc, pc + 1, cx);
}

void AProgram::Impl::LeaveFast(std::int32_t pc, GeneralValue& out, AEvaluateContext& cx) {
    // From here on the program runs as Run runs it: a call may meet it again.
    running = true;
    struct Done {
        Impl& impl;
        ~Done() {
            impl.running = false;
            impl.state.frames.clear();
        }
    } done{*this};
    for (Num& n : state.nums) n.mark = 0;
    if (restartFast) {
        // What ran so far changed nothing but the slots: all over again,
        // with the frames.
        Exec(state, 0, static_cast<std::int32_t>(code.size()), cx);
        WriteResult(state, out);
        return;
    }
    const Instr& in = code[static_cast<std::size_t>(pc)];
    if (in.op == Op::kCallReals) {
        // The shortcut declined: the whole call, and on after the unboxing.
        CallDeclined(state, calls[static_cast<std::size_t>(in.aux)], in, cx);
        ++pc;
    }
    Loop(state, pc, static_cast<std::int32_t>(code.size()), cx);
    WriteResult(state, out);
}

// The shortcut of a call in the fast code; false when it declines.
bool AProgram::Impl::FastCall(CallSite& site, AEvaluateContext& cx) {
    Num* n = state.nums.data();
    const std::size_t count = site.arguments.size();
    double arguments[kMaxRealArguments];
    for (std::size_t k = 0; k < count; ++k) {
        arguments[k] = ShortcutArgument(n[site.arguments[k].ref.index], site.arguments[k].ref.kind);
    }
    double value = 0.0;
    if (!CallShortcut(site, {arguments, count}, cx, value)) return false;
    if (site.resultKind == Kind::kInt) {
        n[site.fused].i = ShortcutInteger(value);
    } else {
        n[site.fused].r = value;
    }
    return true;
}

inline bool AProgram::Impl::ResolveReal(CallSite& site, std::int32_t box, AEvaluateContext& cx, double& value) {
    // A value known without evaluating anything raises nothing and leaves
    // no error behind: no frame and no look at the error state.
    return site.node->Context()->CallResolvedConstant(site.node->Descriptor(), cx, value) ||
           ResolveWhole(site, box, cx, value);
}

bool AProgram::Impl::ResolveWhole(CallSite& site, std::int32_t box, AEvaluateContext& cx, double& value) {
    GeneralValue& out = state.boxes[static_cast<std::size_t>(box)];
    const bool inError = ERR_InError();
    try {
        if (!site.node->Context()->CallResolved(site.node->Descriptor(), cx, out)) return false;
    } catch (const kit::Failure&) {
        // The full code raises it again where its frames take it.
        ERR_Catched();
        ERR_Recover();
        return false;
    }
    if (!inError && ERR_InError()) {
        // An error noted without being raised (a quiet evaluation gives a
        // number with the error pending): the full code, run from the
        // state before, meets it again and gives what its frames make of it.
        ERR_Clear();
        return false;
    }
    if (out.IsSpecial() || out.TypeCode() != kRealType) return false;
    value = out.RealValue();
    return true;
}

bool AProgram::Impl::FastResolve(CallSite& site, std::int32_t box, AEvaluateContext& cx) {
    double value = 0.0;
    if (!ResolveReal(site, box, cx, value)) return false;
    state.nums[static_cast<std::size_t>(site.fused)].r = value;
    return true;
}

bool AProgram::Impl::ResolveForReal(void* program, std::int32_t site, std::int32_t box, AEvaluateContext& cx,
                                    double& value) {
    Impl& impl = *static_cast<Impl*>(program);
    return impl.ResolveWhole(impl.calls[static_cast<std::size_t>(site)], box, cx, value);
}

// Runs the fast code; -1 when it ran to the end, else the instruction at
// which it has to leave for the marked loop.
[[gnu::always_inline]] inline std::int32_t AProgram::Impl::RunFastCode(AEvaluateContext& cx) {
    Num* n = state.nums.data();
    if (xSlot >= 0) n[xSlot].r = cx.fX;
    if (ySlot >= 0) n[ySlot].r = cx.fY;
    if (!otherFields.empty()) LoadFields(cx);
    for (const FastInstr& f : fast) {
        Num& d = n[f.dst];
        const Num& x = n[f.a];
        const Num& y = n[f.b];
        switch (f.op) {
        case FastOp::kAddI: d.i = Wrap(Bits(x.i) + Bits(y.i)); break;
        case FastOp::kSubI: d.i = Wrap(Bits(x.i) - Bits(y.i)); break;
        case FastOp::kMulI: d.i = Wrap(Bits(x.i) * Bits(y.i)); break;
        case FastOp::kAddR: d.r = x.r + y.r; break;
        case FastOp::kSubR: d.r = x.r - y.r; break;
        case FastOp::kMulR: d.r = x.r * y.r; break;
        case FastOp::kDivR: d.r = x.r / y.r; break;
        case FastOp::kAddRK: d.r = x.r + f.k; break;
        case FastOp::kAddKR: d.r = f.k + y.r; break;
        case FastOp::kSubRK: d.r = x.r - f.k; break;
        case FastOp::kSubKR: d.r = f.k - y.r; break;
        case FastOp::kMulRK: d.r = x.r * f.k; break;
        case FastOp::kMulKR: d.r = f.k * y.r; break;
        case FastOp::kDivRK: d.r = x.r / f.k; break;
        case FastOp::kDivKR: d.r = f.k / y.r; break;
        case FastOp::kDivCheck:
            if (x.r == 0.0 || std::isnan(x.r)) return f.origin;
            break;
#define VELMO_FAST_COMPARE(Name, test)                       \
    case FastOp::Name##I: d.i = (x.i test y.i) ? 1 : 0; break; \
    case FastOp::Name##R: d.i = (x.r test y.r) ? 1 : 0; break;
        VELMO_FAST_COMPARE(kGT, >)
        VELMO_FAST_COMPARE(kGE, >=)
        VELMO_FAST_COMPARE(kLE, <=)
        VELMO_FAST_COMPARE(kLT, <)
        VELMO_FAST_COMPARE(kEQ, ==)
        VELMO_FAST_COMPARE(kNE, !=)
#undef VELMO_FAST_COMPARE
        case FastOp::kNotI: d.i = x.i == 0 ? 1 : 0; break;
        case FastOp::kNegI: d.i = Wrap(0u - Bits(x.i)); break;
        case FastOp::kNegR: d.r = -x.r; break;
        case FastOp::kBoolI: d.i = x.i != 0 ? 1 : 0; break;
        case FastOp::kTruncR: d.i = numtext::TruncateToInt32(x.r); break;
        case FastOp::kIntToReal: d.r = static_cast<double>(x.i); break;
        case FastOp::kFieldX: d.r = cx.fX; break;
        case FastOp::kFieldY: d.r = cx.fY; break;
        case FastOp::kFieldKey0: d.i = cx.fKey0; break;
        case FastOp::kFieldObject: d.i = cx.ObjectIndex(); break;
        case FastOp::kFieldMode: d.i = cx.fMode; break;
        case FastOp::kCallReals:
            if (!FastCall(calls[static_cast<std::size_t>(f.site)], cx)) return f.origin;
            break;
        case FastOp::kCallResolved:
            if (!FastResolve(calls[static_cast<std::size_t>(f.site)], f.a, cx)) return f.origin;
            break;
        }
    }
    return -1;
}

std::int32_t AProgram::Impl::RunFastCodeMarked(AEvaluateContext& cx) {
    if (!restartFast) return RunFastCode(cx);
    running = true;
    struct Done {
        Impl& impl;
        ~Done() { impl.running = false; }
    } done{*this};
    return RunFastCode(cx);
}

void AProgram::Impl::RunFast(GeneralValue& out, AEvaluateContext& cx) {
    const std::int32_t left = RunFastCodeMarked(cx);
    if (left >= 0) {
        LeaveFast(left, out, cx);
        return;
    }
    WriteFastResult(out);
}

double AProgram::Impl::RunFastReal(AEvaluateContext& cx, std::uint8_t* mark) {
    const std::int32_t left = RunFastCodeMarked(cx);
    if (left >= 0) return LeaveFastReal(left, cx, mark);
    return FastResultReal(mark);
}

double AProgram::Impl::LeaveFastReal(std::int32_t pc, AEvaluateContext& cx, std::uint8_t* mark) {
    GeneralValue value;
    LeaveFast(pc, value, cx);
    return PlainReal(value, mark);
}

// --- AProgram's entries into the fast code -------------------------------------

void AProgram::RunClosed(GeneralValue& result, AEvaluateContext& context) {
    assert(fClosed && !fImpl->running);
    if (IsTiny()) {
        RunTinyInto(context, result);
        return;
    }
    fImpl->RunFast(result, context);
}

bool AProgram::TryRunShortcuts(GeneralValue& result, AEvaluateContext& context) {
    assert(fShortcutsOnly);
    Impl& impl = *fImpl;
    if (impl.running || impl.RunFastCode(context) >= 0) return false;
    impl.WriteFastResult(result);
    return true;
}

bool AProgram::TryRunShortcutsReal(AEvaluateContext& context, std::uint8_t* mark, double& value) {
    assert(fShortcutsOnly);
    Impl& impl = *fImpl;
    if (impl.running || impl.RunFastCode(context) >= 0) return false;
    value = impl.FastResultReal(mark);
    return true;
}

double AProgram::RunClosedLoopReal(AEvaluateContext& context, std::uint8_t* mark) {
    assert(fClosed && !fImpl->running);
    return fImpl->RunFastReal(context, mark);
}
