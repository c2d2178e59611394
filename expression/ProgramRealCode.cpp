// The real code: fast code of real arithmetic and real shortcut calls as a
// short code over an accumulator; how it is built and run, and AProgram's
// entries into it.
#include "expression/ProgramCode.h"

using namespace expr;
using namespace programcode;

// Translates fast code of real arithmetic into instructions for one accumulator and a small frame
// of doubles, and runs them. BuildReal walks the fast code once, tracking where each slot's value
// will be, and leaves real null if it meets something it cannot express. RunRealCode executes the
// finished code and reports done false where the real code has to give up. TryRunFast uses the
// real code if there is any and the marked fast code otherwise; TryRunRestartingReal keeps the
// running flag set meanwhile, so a program is not entered twice.
bool AProgram::Impl::BuildReal() {
    real.reset();
    if (!hasFast || result.kind != Kind::kReal) return false;
    // What each slot holds as the fast code goes: a frame value (the
    // position), a constant, or the value waiting at a depth (the top one in
    // the accumulator, the others in the frame at kRealBase + depth).
    enum class Holds : std::uint8_t { kNothing, kFrame, kConstant, kWaiting };
    // Describes a slot at build time only; index is a frame cell for kFrame and a depth for
    // kWaiting, and k counts only for kConstant.
    struct Slot {
        Holds holds = Holds::kNothing;
        std::int32_t index = 0;  // frame index or depth
        double k = 0.0;
    };
    std::vector<Slot> slots(state.nums.size());
    for (std::size_t s = 0; s < slots.size(); ++s) {
        if (constantNums[s] != 0) slots[s] = {Holds::kConstant, 0, state.nums[s].r};
    }
    // Shortcuts do not get the context, so the position stays as it was at
    // the start wherever the program reads it again.
    auto position = [&](Op op, std::int32_t slot) {
        if (op != Op::kFieldX && op != Op::kFieldY) return false;
        slots[static_cast<std::size_t>(slot)] = {Holds::kFrame, op == Op::kFieldX ? 0 : 1, 0.0};
        return true;
    };
    if (xSlot >= 0) slots[static_cast<std::size_t>(xSlot)] = {Holds::kFrame, 0, 0.0};
    if (ySlot >= 0) slots[static_cast<std::size_t>(ySlot)] = {Holds::kFrame, 1, 0.0};
    for (const std::int32_t pc : otherFields) {
        const Instr& in = code[static_cast<std::size_t>(pc)];
        if (!position(in.op, in.dst)) return false;
    }
    auto built = std::make_unique<RealCode>();
    built->resolve = &Impl::ResolveForReal;
    // The real code keeps a bare pointer to this Impl for resolving, so it must not outlive it.
    built->program = this;
    std::int32_t depth = 0;
    // The frame cell where the value at a depth lies once it has left the accumulator. The cells
    // below kRealBase hold the position.
    auto home = [](std::int32_t at) { return static_cast<std::uint16_t>(kRealBase + at); };
    // An operand: A the accumulator, S the value waiting below it, F a frame
    // value, K a constant.
    enum class Is : std::uint8_t { kA, kS, kF, kK, kNone };
    struct Operand {
        Is is = Is::kNone;
        std::uint16_t index = 0;
        double k = 0.0;
    };
    auto operand = [&](std::int32_t slot) {
        const Slot& s = slots[static_cast<std::size_t>(slot)];
        switch (s.holds) {
        case Holds::kFrame: return Operand{Is::kF, static_cast<std::uint16_t>(s.index), 0.0};
        case Holds::kConstant: return Operand{Is::kK, 0, s.k};
        case Holds::kWaiting:
            // Only the two topmost waiting values can be operands. At depth 3, index 2 is in the
            // accumulator and index 1 in home(1); index 0 yields kNone, which ends the build.
            if (s.index == depth - 1) return Operand{Is::kA, 0, 0.0};
            if (s.index == depth - 2) return Operand{Is::kS, home(s.index), 0.0};
            return Operand{};
        default: return Operand{};
        }
    };
    // A waiting value can be used once, since its cell is reused afterwards. Frame values and
    // constants stay readable as often as needed.
    auto consume = [&](std::int32_t slot) {
        Slot& s = slots[static_cast<std::size_t>(slot)];
        if (s.holds == Holds::kWaiting) s.holds = Holds::kNothing;
    };
    // Records the new top value, so depth must already include it.
    auto made = [&](std::int32_t slot) {
        slots[static_cast<std::size_t>(slot)] = {Holds::kWaiting, depth - 1, 0.0};
    };
    // The ten forms of one operation, in the order of VELMO_REAL_DYAD.
    auto dyad = [&](const FastInstr& f, RealOp first, bool constantB, bool constantA) -> bool {
        const Operand a = constantA ? Operand{Is::kK, 0, f.k} : operand(f.a);
        const Operand b = constantB ? Operand{Is::kK, 0, f.k} : operand(f.b);
        auto form = [&](int offset) { return static_cast<RealOp>(static_cast<int>(first) + offset); };
        RealInstr r;
        std::int32_t change = 0;
        // The order of the operands is kept by separate forms, which matters for subtraction and
        // division. Taking the value from below the accumulator leaves one waiting value instead
        // of two, hence the change of -1.
        if (a.is == Is::kA && (b.is == Is::kS || b.is == Is::kF)) {
            r = {form(0), b.index, 0, 0, 0.0};
            change = b.is == Is::kS ? -1 : 0;
        } else if ((a.is == Is::kS || a.is == Is::kF) && b.is == Is::kA) {
            r = {form(1), a.index, 0, 0, 0.0};
            change = a.is == Is::kS ? -1 : 0;
        } else if (a.is == Is::kA && b.is == Is::kK) {
            r = {form(2), 0, 0, 0, b.k};
        } else if (a.is == Is::kK && b.is == Is::kA) {
            r = {form(3), 0, 0, 0, a.k};
        } else if (a.is == Is::kF && (b.is == Is::kF || b.is == Is::kK)) {
            r = {form(b.is == Is::kF ? 4 : 5), a.index, b.index, 0, b.k};
            change = 1;
        } else if (a.is == Is::kK && b.is == Is::kF) {
            r = {form(6), b.index, 0, 0, a.k};
            change = 1;
        } else {
            // Two constants, or the accumulator against itself, have no form.
            return false;
        }
        // A new value would overwrite an accumulator still in use, so the forms at offsets 4 to 6
        // move to their saving twins at 7 to 9. FK at 5 becomes PFK at 8, with h as the cell for
        // the old value.
        if (change == 1 && depth > 0) {
            r.op = form(static_cast<int>(r.op) - static_cast<int>(first) + 3);
            r.h = home(depth - 1);
        }
        // Operands are given up before made claims the destination; the other way round, a dst
        // equal to a or b would be wiped at once.
        consume(f.a);
        consume(f.b);
        depth += change;
        built->code.push_back(r);
        made(f.dst);
        return true;
    };
    std::int32_t deepest = 0;
    // Positions read again, at the top of the frame.
    std::int32_t read = 0;
    for (const FastInstr& f : fast) {
        bool done = true;
        switch (f.op) {
        case FastOp::kAddR: done = dyad(f, RealOp::kAddAF, false, false); break;
        case FastOp::kSubR: done = dyad(f, RealOp::kSubAF, false, false); break;
        case FastOp::kMulR: done = dyad(f, RealOp::kMulAF, false, false); break;
        case FastOp::kDivR: done = dyad(f, RealOp::kDivAF, false, false); break;
        // In the RK and KR operations the constant comes from the instruction itself, on the right
        // and on the left respectively, so no slot is looked up for it.
        case FastOp::kAddRK: done = dyad(f, RealOp::kAddAF, true, false); break;
        case FastOp::kSubRK: done = dyad(f, RealOp::kSubAF, true, false); break;
        case FastOp::kMulRK: done = dyad(f, RealOp::kMulAF, true, false); break;
        case FastOp::kDivRK: done = dyad(f, RealOp::kDivAF, true, false); break;
        case FastOp::kAddKR: done = dyad(f, RealOp::kAddAF, false, true); break;
        case FastOp::kSubKR: done = dyad(f, RealOp::kSubAF, false, true); break;
        case FastOp::kMulKR: done = dyad(f, RealOp::kMulAF, false, true); break;
        case FastOp::kDivKR: done = dyad(f, RealOp::kDivAF, false, true); break;
        case FastOp::kNegR: {
            const Operand a = operand(f.a);
            if (a.is == Is::kA) {
                built->code.push_back({RealOp::kNegA, 0, 0, 0, 0.0});
            } else if (a.is == Is::kF) {
                // Negating a frame value makes a new value, so a waiting accumulator is saved
                // first, as in dyad. Negating the accumulator happens in place and leaves depth as
                // it is.
                built->code.push_back({depth > 0 ? RealOp::kPNegF : RealOp::kNegF, a.index, 0,
                                      depth > 0 ? home(depth - 1) : std::uint16_t{0}, 0.0});
                ++depth;
            } else {
                done = false;
                break;
            }
            consume(f.a);
            made(f.dst);
            break;
        }
        case FastOp::kCallResolved: {
            const CallSite& site = calls[static_cast<std::size_t>(f.site)];
            // The table is indexed by the site's number, so it may have empty entries between; the
            // instruction carries the same number in j.
            if (built->resolvedSites.size() <= static_cast<std::size_t>(f.site)) {
                built->resolvedSites.resize(static_cast<std::size_t>(f.site) + 1);
            }
            built->resolvedSites[static_cast<std::size_t>(f.site)] = {site.node->Context(), site.node->Descriptor()};
            built->code.push_back({RealOp::kResolve, static_cast<std::uint16_t>(f.a),
                                   static_cast<std::uint16_t>(f.site), depth > 0 ? home(depth - 1) : kNoSpill,
                                   0.0});
            ++depth;
            made(site.fused);
            break;
        }
        case FastOp::kFieldX:
        case FastOp::kFieldY:
            if (restartFast) {
                // Resolving hands the context on: the position is read
                // again where the program reads it again, into the top of
                // the frame.
                if (read == kRealRead) {
                    // The frame has kRealRead cells for positions read again; one more read than
                    // that ends the build.
                    done = false;
                    break;
                }
                // Each reading gets its own cell, so a slot bound to an earlier reading keeps its
                // value. The first goes to kRealFrame - kRealRead, the second to the cell after
                // it.
                const auto at = static_cast<std::uint16_t>(kRealFrame - kRealRead + read++);
                built->code.push_back({RealOp::kPosition, f.op == FastOp::kFieldX ? std::uint16_t{0} : std::uint16_t{1},
                                       0, at, 0.0});
                slots[static_cast<std::size_t>(f.dst)] = {Holds::kFrame, at, 0.0};
                break;
            }
            position(f.op == FastOp::kFieldX ? Op::kFieldX : Op::kFieldY, f.dst);
            break;
        case FastOp::kDivCheck: {
            // The check does not consume the divisor, which the division still needs. A constant
            // divisor has no check form and ends the build.
            const Operand a = operand(f.a);
            if (a.is == Is::kA) {
                built->code.push_back({RealOp::kCheckA, 0, 0, 0, 0.0});
            } else if (a.is == Is::kS || a.is == Is::kF) {
                built->code.push_back({RealOp::kCheckF, a.index, 0, 0, 0.0});
            } else {
                done = false;
            }
            break;
        }
        case FastOp::kCallReals: {
            const CallSite& site = calls[static_cast<std::size_t>(f.site)];
            const std::size_t count = site.arguments.size();
            // The code runs without a frame only where no shortcut wants the
            // context.
            if (site.resolved || site.atContext || count > kMaxRealArguments) {
                done = false;
                break;
            }
            // Holds what the run needs for the call, including a source for each argument: a frame
            // cell, or -1 with the value in constants.
            RealCall call;
            call.callee = site.node->Context();
            call.descriptor = site.node->Descriptor();
            call.count = static_cast<std::uint16_t>(count);
            // The waiting values among the arguments are the topmost ones,
            // in order; the others are frame values or constants.
            std::int32_t waiting = 0;
            for (const Argument& argument : site.arguments) {
                if (slots[static_cast<std::size_t>(argument.ref.index)].holds == Holds::kWaiting) ++waiting;
            }
            // direct stays true while frame arguments occupy neighbouring cells. For f(x, y) the
            // cells are 0 and 1 and can be passed in place; f(y, x) has 1 and 0 and must be
            // gathered.
            bool direct = true;
            bool allFrame = true;
            std::int32_t next = depth - waiting;
            std::int32_t firstFrame = -1;
            for (std::size_t k = 0; k < count && done; ++k) {
                const Slot& s = slots[static_cast<std::size_t>(site.arguments[k].ref.index)];
                switch (s.holds) {
                case Holds::kWaiting:
                    // The waiting arguments must appear in the order in which they were made. At
                    // depth 3 with two of them, indexes 1 and 2 are expected in turn.
                    if (s.index != next) done = false;
                    call.from[k] = home(next++);
                    allFrame = false;
                    break;
                case Holds::kFrame:
                    if (firstFrame < 0) firstFrame = s.index;
                    if (s.index != firstFrame + static_cast<std::int32_t>(k)) direct = false;
                    call.from[k] = s.index;
                    break;
                case Holds::kConstant:
                    call.from[k] = -1;
                    call.constants[k] = s.k;
                    direct = false;
                    break;
                default: done = false; break;
                }
            }
            if (!done || waiting > depth) {
                done = false;
                break;
            }
            // The accumulator is saved before the call even if it is itself an argument, since the
            // callee reads its arguments from the frame. kNoSpill says that nothing is waiting.
            RealInstr r{RealOp::kCall, 0, static_cast<std::uint16_t>(built->calls.size()),
                        depth > 0 ? home(depth - 1) : kNoSpill, 0.0};
            if (waiting == static_cast<std::int32_t>(count)) {
                // The waiting values lie in the frame in order once the
                // accumulator joins them.
                r.i = home(depth - waiting);
            } else if (allFrame && direct) {
                r.i = static_cast<std::uint16_t>(firstFrame < 0 ? 0 : firstFrame);
            } else {
                // Mixed, scattered or constant arguments are copied into an array when the call
                // runs.
                call.gathered = true;
            }
            for (const Argument& argument : site.arguments) consume(argument.ref.index);
            // The call takes its waiting arguments away and adds one result, which lands in the
            // site's fused slot.
            depth -= waiting;
            ++depth;
            built->calls.push_back(std::move(call));
            built->code.push_back(r);
            made(site.fused);
            break;
        }
        default: done = false; break;
        }
        if (!done) return false;
        deepest = std::max(deepest, depth);
        // Keeps the cells of waiting values clear of those for positions read again. It is checked
        // after each instruction, so no code that overruns the frame is handed out.
        if (kRealBase + deepest > kRealFrame - kRealRead) return false;
    }
    // The value: the one waiting value, or a frame value or constant.
    const Operand value = operand(result.index);
    // Exactly one value may be waiting at the end. A leftover below it, or a result that is
    // nowhere, makes the build fail.
    if (value.is == Is::kA && depth == 1) {
        // in the accumulator
    } else if (depth == 0 && value.is == Is::kF) {
        built->code.push_back({RealOp::kLoadF, value.index, 0, 0, 0.0});
    } else if (depth == 0 && value.is == Is::kK) {
        built->code.push_back({RealOp::kLoadK, 0, 0, 0, value.k});
    } else {
        return false;
    }
    // RunRealCode has no length to compare with, so this instruction is what stops it.
    built->code.push_back({RealOp::kEnd, 0, 0, 0, 0.0});
    // Set only now, so that each earlier return leaves real null and no half-built code can be
    // run.
    real = std::move(built);
    return true;
}

// Runs the real code; done false where the fast code would leave.  Dispatch
// is threaded where the compiler takes the address of a label, a switch
// elsewhere.
AProgram::RealOutcome programcode::RunRealCode(const void* data, AEvaluateContext& cx) {
    // The caller must pass a finished RealCode, as neither the pointer nor the code is checked
    // here.
    const RealCode& real = *static_cast<const RealCode*>(data);
    // Not initialised beyond the position: BuildReal emits the store of any other cell ahead of
    // the instruction that reads it.
    double frame[kRealFrame];
    frame[0] = cx.fX;
#if defined(__GNUC__)
    // Two loads: the caller has just stored the position as two numbers,
    // and one wide load of both would wait for the stores to retire.
    asm("" ::: "memory");
#endif
    frame[1] = cx.fY;
    double acc = 0.0;
    const RealInstr* ip = real.code.data();
#if defined(__GNUC__)
    // Labels are found by the number of the operation, so RealOp must list its values in the order
    // of VELMO_REAL_OPS.
    static const void* const kTargets[] = {
#define VELMO_REAL_TARGET(name) &&L_##name,
        VELMO_REAL_OPS(VELMO_REAL_TARGET)
#undef VELMO_REAL_TARGET
    };
#define VELMO_REAL_CASE(name) L_##name:
// Two statements, so it cannot stand alone under an if without braces. In the switch variant the
// continue must reach the outer for, so it must not be used inside an inner loop.
#define VELMO_REAL_NEXT \
    ++ip;               \
    goto* kTargets[static_cast<std::size_t>(ip->op)]
    goto* kTargets[static_cast<std::size_t>(ip->op)];
#else
#define VELMO_REAL_CASE(name) case RealOp::k##name:
#define VELMO_REAL_NEXT \
    ++ip;               \
    continue
    for (;;) {
        switch (ip->op) {
#endif
    VELMO_REAL_CASE(End)
        return {acc, true};
    VELMO_REAL_CASE(LoadF)
        acc = frame[ip->i];
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(LoadK)
        acc = ip->k;
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(NegA)
        acc = -acc;
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(NegF)
        acc = -frame[ip->i];
        VELMO_REAL_NEXT;
    // The old accumulator is stored before it is replaced. The operand is a position cell, apart
    // from the cells for waiting values, so the store cannot change it.
    VELMO_REAL_CASE(PNegF)
        frame[ip->h] = acc;
        acc = -frame[ip->i];
        VELMO_REAL_NEXT;
    // A divisor of 0 or NaN ends the run with done false before the division is reached. No
    // failure is noted here; that is left to whoever evaluates the expression instead.
    VELMO_REAL_CASE(CheckA)
        if (acc == 0.0 || std::isnan(acc)) return {0.0, false};
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(CheckF)
        if (frame[ip->i] == 0.0 || std::isnan(frame[ip->i])) return {0.0, false};
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(Call) {
        // The store comes before the arguments are collected, because the accumulator may hold the
        // last of them.
        if (ip->h != kNoSpill) frame[ip->h] = acc;
        const RealCall& call = real.calls[ip->j];
        // The accumulator's address is not taken: it may stay in a register.
        double got = 0.0;
        bool done = false;
        if (call.gathered) {
            double arguments[kMaxRealArguments];
            for (std::size_t k = 0; k < call.count; ++k) {
                // For f(x, 2), from is 0 and -1, so the array gets frame[0] and then the constant
                // 2.
                arguments[k] = call.from[k] >= 0 ? frame[call.from[k]] : call.constants[k];
            }
            done = call.callee->CallReals(call.descriptor, {arguments, call.count}, got);
        } else {
            // The arguments already lie side by side from cell i, so the frame itself is passed
            // without copying.
            done = call.callee->CallReals(call.descriptor, {frame + ip->i, call.count}, got);
        }
        if (!done) return {0.0, false};
        acc = got;
        VELMO_REAL_NEXT;
    }
    // Reads the context again rather than cells 0 and 1, since a resolve before it may have moved
    // the position.
    VELMO_REAL_CASE(Position)
        frame[ip->h] = ip->i == 0 ? cx.fX : cx.fY;
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(Resolve) {
        if (ip->h != kNoSpill) frame[ip->h] = acc;
        double got = 0.0;
        const RealResolvedSite& site = real.resolvedSites[ip->j];
        // The constant route is tried first, and the program's own resolving only if that
        // declines. If both decline, the run is given up.
        if (!site.callee->CallResolvedConstant(site.descriptor, cx, got) &&
            !real.resolve(real.program, ip->j, ip->i, cx, got)) {
            return {0.0, false};
        }
        acc = got;
        VELMO_REAL_NEXT;
    }
// The ten forms of one operator, in the order whose offsets BuildReal counts on. The last three
// compute the new value before saving the accumulator, then swap it in; F and K name the sides, so
// FA and AF differ for - and /.
#define VELMO_REAL_DYAD_CASES(Name, op)                      \
    VELMO_REAL_CASE(Name##AF)                                \
        acc = acc op frame[ip->i];                           \
        VELMO_REAL_NEXT;                                     \
    VELMO_REAL_CASE(Name##FA)                                \
        acc = frame[ip->i] op acc;                           \
        VELMO_REAL_NEXT;                                     \
    VELMO_REAL_CASE(Name##AK)                                \
        acc = acc op ip->k;                                  \
        VELMO_REAL_NEXT;                                     \
    VELMO_REAL_CASE(Name##KA)                                \
        acc = ip->k op acc;                                  \
        VELMO_REAL_NEXT;                                     \
    VELMO_REAL_CASE(Name##FF)                                \
        acc = frame[ip->i] op frame[ip->j];                  \
        VELMO_REAL_NEXT;                                     \
    VELMO_REAL_CASE(Name##FK)                                \
        acc = frame[ip->i] op ip->k;                         \
        VELMO_REAL_NEXT;                                     \
    VELMO_REAL_CASE(Name##KF)                                \
        acc = ip->k op frame[ip->i];                         \
        VELMO_REAL_NEXT;                                     \
    VELMO_REAL_CASE(Name##PFF) {                             \
        const double made = frame[ip->i] op frame[ip->j];    \
        frame[ip->h] = acc;                                  \
        acc = made;                                          \
        VELMO_REAL_NEXT;                                     \
    }                                                        \
    VELMO_REAL_CASE(Name##PFK) {                             \
        const double made = frame[ip->i] op ip->k;           \
        frame[ip->h] = acc;                                  \
        acc = made;                                          \
        VELMO_REAL_NEXT;                                     \
    }                                                        \
    VELMO_REAL_CASE(Name##PKF) {                             \
        const double made = ip->k op frame[ip->i];           \
        frame[ip->h] = acc;                                  \
        acc = made;                                          \
        VELMO_REAL_NEXT;                                     \
    }
    VELMO_REAL_DYAD_CASES(Add, +)
    VELMO_REAL_DYAD_CASES(Sub, -)
    VELMO_REAL_DYAD_CASES(Mul, *)
    VELMO_REAL_DYAD_CASES(Div, /)
#undef VELMO_REAL_DYAD_CASES
#if !defined(__GNUC__)
        }
    }
#endif
#undef VELMO_REAL_CASE
#undef VELMO_REAL_NEXT
}

// --- AProgram's entries into the real code -------------------------------------

AProgram::RealOutcome AProgram::TryRunRestartingReal(AEvaluateContext& context) const {
    assert(RestartsReal());
    Impl& impl = *fImpl;
    // A program already running is not entered again; the caller gets done false instead.
    if (impl.running) return {0.0, false};
    // Marked running while references may evaluate other expressions.
    impl.running = true;
    // The destructor clears the flag on each way out, including an exception from a callee.
    // Otherwise the program would refuse later runs.
    struct Done {
        Impl& impl;
        ~Done() { impl.running = false; }
    } done{impl};
    return RunRealCode(impl.real.get(), context);
}

// Tries the quick way and tells by the return value whether result was written. On false nothing
// has been stored in it, so the caller can evaluate the expression in another way.
bool AProgram::TryRunFast(GeneralValue& result, AEvaluateContext& context) {
    assert(fRestarts);
    Impl& impl = *fImpl;
    if (impl.running) return false;
    // real is set only if BuildReal succeeded. If the real code gives up, the marked fast code is
    // not tried after it.
    if (impl.real != nullptr) {
        const RealOutcome real = TryRunRestartingReal(context);
        if (!real.done) return false;
        StoreReal(result, real.value);
        return true;
    }
    // A negative return means the fast code ran to its end; zero or more means that it left early
    // and there is no result to write.
    if (impl.RunFastCodeMarked(context) >= 0) return false;
    impl.WriteFastResult(result);
    return true;
}
