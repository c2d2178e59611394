// The marked loop: every instruction, with special values, error frames
// and the calls of functions.
#include "expression/ProgramCode.h"

using namespace expr;
using namespace programcode;

// --- Running -----------------------------------------------------------------

void AProgram::Impl::Exec(State& st, std::int32_t pc, std::int32_t end, AEvaluateContext& cx) {
    // Runs a program's instructions over a State of number slots, boxes and error frames. Exec
    // drives Loop; when a kit::Failure escapes, Fail puts a NaN in the destination of the
    // innermost frame and Exec goes on at that frame's resume point. Loop handles numbers that
    // carry a mark for special values as well as boxed GeneralValues. Calls go through Call, which
    // comes back into Exec for the code of its arguments, or through a real shortcut with
    // CallDeclined as the fallback. WriteResult then turns the slot or box named by result into a
    // GeneralValue.
    if (!hasFrames) {
        Loop(st, pc, end, cx);
        return;
    }
    // Exec is re-entered for call arguments on the same State, so the frames below base belong to
    // an outer run. With base 2 and three frames open, only the third may be handled here.
    const std::size_t base = st.frames.size();
    for (;;) {
        try {
            Loop(st, pc, end, cx);
            return;
        } catch (const kit::Failure&) {
            // No frame of this run is open, so the failure goes on to the Exec outside, whose own
            // frames are still on the stack.
            if (st.frames.size() <= base) throw;
            const Frame& frame = frames[static_cast<std::size_t>(st.frames.back())];
            // The frame is popped before resuming, because the failure skipped the kEndTry that
            // would have done it. The index was read first, as frame refers to the program's table
            // and not to the stack.
            st.frames.pop_back();
            Fail(st, frame);
            pc = frame.resume;
        } catch (...) {
            // Other exceptions are not turned into values. The frames opened here are dropped so
            // that an outer run finds its own frame on top.
            st.frames.resize(base);
            throw;
        }
    }
}

// Gives the failed operation its outcome: mark 1 in a number slot or NaN in a box, then a note of
// what went wrong. The kind of the frame decides which of the two stores dst indexes.
void AProgram::Impl::Fail(State& st, const Frame& frame) {
    if (frame.kind == Kind::kBox) {
        GeneralValue& value = st.boxes[static_cast<std::size_t>(frame.dst)];
        value.Release();
        SetNaN(value);
    } else {
        SetNum(st.nums[static_cast<std::size_t>(frame.dst)], 1);
    }
    // A frame with a divisor slot belongs to a division. The slot is read now to tell the cases
    // apart: 0 or NaN is noted as a division by zero, while a divisor such as 4 means that
    // something else failed while dividing.
    if (frame.divisor >= 0) {
        const double divisor = st.nums[static_cast<std::size_t>(frame.divisor)].r;
        if (divisor == 0.0 || std::isnan(divisor)) {
            NoteArithmeticFailure(kDivisionByZeroMessage, nullptr);
            return;
        }
        NoteArithmeticFailure(kArithmeticMessage, "dividing");
        return;
    }
    NoteArithmeticFailure(kArithmeticMessage, frame.operation);
}

// Passes a special operand on to the result: the higher mark wins, so marks 1 and 2 give 2, and 0
// and 0 fall through to the arithmetic. The break has to leave the switch, so the macro belongs
// directly in a case and not inside a nested loop.
#define VELMO_EITHER_SPECIAL(d, x, y)                     \
    if (const std::int32_t m = std::max(x.mark, y.mark)) { \
        SetNum(d, m);                                      \
        break;                                             \
    }

// Executes the instructions from pc up to, but not including, end. Jumps assign absolute
// positions, and a range can be a part of the program, which is how Exec runs a single argument.
void AProgram::Impl::Loop(State& st, std::int32_t pc, std::int32_t end, AEvaluateContext& cx) {
    Num* n = st.nums.data();
    GeneralValue* bx = st.boxes.data();
    const Instr* program = code.data();
    while (pc < end) {
        // pc already points to the next instruction while this one runs, so a case that sets pc
        // jumps and one that adds to it skips.
        const Instr& in = program[pc++];
        switch (in.op) {
        case Op::kNop: break;
        case Op::kFieldX: SetRealNum(n[in.dst], cx.fX); break;
        case Op::kFieldY: SetRealNum(n[in.dst], cx.fY); break;
        case Op::kFieldKey0: SetInt(n[in.dst], cx.fKey0); break;
        case Op::kFieldObject: SetInt(n[in.dst], cx.ObjectIndex()); break;
        case Op::kFieldMode: SetInt(n[in.dst], cx.fMode); break;

        // The integer operations work on unsigned bits, since signed overflow is undefined in C++.
        // 2147483647 + 1 thus wraps to -2147483648.
        case Op::kAddI: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            VELMO_EITHER_SPECIAL(n[in.dst], x, y)
            SetInt(n[in.dst], Wrap(Bits(x.i) + Bits(y.i)));
            break;
        }
        case Op::kSubI: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            VELMO_EITHER_SPECIAL(n[in.dst], x, y)
            SetInt(n[in.dst], Wrap(Bits(x.i) - Bits(y.i)));
            break;
        }
        case Op::kMulI: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            VELMO_EITHER_SPECIAL(n[in.dst], x, y)
            SetInt(n[in.dst], Wrap(Bits(x.i) * Bits(y.i)));
            break;
        }
        case Op::kAddR: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            VELMO_EITHER_SPECIAL(n[in.dst], x, y)
            SetRealNum(n[in.dst], x.r + y.r);
            break;
        }
        case Op::kSubR: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            VELMO_EITHER_SPECIAL(n[in.dst], x, y)
            SetRealNum(n[in.dst], x.r - y.r);
            break;
        }
        case Op::kMulR: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            VELMO_EITHER_SPECIAL(n[in.dst], x, y)
            SetRealNum(n[in.dst], x.r * y.r);
            break;
        }
        case Op::kDivR: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            VELMO_EITHER_SPECIAL(n[in.dst], x, y)
            SetRealNum(n[in.dst], x.r / y.r);
            break;
        }
        // Looks at the divisor before the division. An unmarked 0 or NaN notes the failure, marks
        // dst and jumps to aux; a marked divisor is let through, as kDivR hands its mark on.
        case Op::kDivCheck: {
            const Num& y = n[in.a];
            if (y.mark == 0 && (y.r == 0.0 || std::isnan(y.r))) {
                FailDivision();
                SetNum(n[in.dst], 1);
                pc = in.aux;
            }
            break;
        }

// One ordered comparison, with field choosing the integer or the real side of the slot. The
// outcome is the integer 1 or 0, or the higher mark if an operand is special.
#define VELMO_COMPARE(OpName, field, test)     \
    case Op::OpName: {                         \
        const Num& x = n[in.a];                \
        const Num& y = n[in.b];                \
        VELMO_EITHER_SPECIAL(n[in.dst], x, y)          \
        SetInt(n[in.dst], (x.field test y.field) ? 1 : 0); \
        break;                                 \
    }
            VELMO_COMPARE(kGTI, i, >)
            VELMO_COMPARE(kGEI, i, >=)
            VELMO_COMPARE(kLEI, i, <=)
            VELMO_COMPARE(kLTI, i, <)
            VELMO_COMPARE(kGTR, r, >)
            VELMO_COMPARE(kGER, r, >=)
            VELMO_COMPARE(kLER, r, <=)
            VELMO_COMPARE(kLTR, r, <)
#undef VELMO_COMPARE

        case Op::kEQI:
        case Op::kNEI:
        case Op::kEQR:
        case Op::kNER: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            int equal;
            // Equality answers 1 or 0 even for special operands, unlike the ordered comparisons.
            // Two marks of 2 are equal; 1 against 1, or a mark against a number, is not, so kNEI
            // and kNER give 1 there.
            if (x.mark != 0 || y.mark != 0) {
                equal = x.mark == 2 && y.mark == 2 ? 1 : 0;
            } else if (in.op == Op::kEQI || in.op == Op::kNEI) {
                equal = x.i == y.i ? 1 : 0;
            } else {
                equal = x.r == y.r ? 1 : 0;
            }
            SetInt(n[in.dst], in.op == Op::kEQI || in.op == Op::kEQR ? equal : 1 - equal);
            break;
        }

        case Op::kJumpIfZero:
            // Only the integer side is tested; the mark has no say in the jump.
            if (n[in.a].i == 0) pc = in.aux;
            break;
        case Op::kJumpIfNonZero:
            if (n[in.a].i != 0) pc = in.aux;
            break;
        case Op::kJump: pc = in.aux; break;
        // Both operands are already computed here, and a mark outweighs the logic: 0 and a marked
        // value give the mark, not 0.
        case Op::kAnd: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            VELMO_EITHER_SPECIAL(n[in.dst], x, y)
            SetInt(n[in.dst], x.i != 0 && y.i != 0 ? 1 : 0);
            break;
        }
        case Op::kOr: {
            const Num& x = n[in.a];
            const Num& y = n[in.b];
            VELMO_EITHER_SPECIAL(n[in.dst], x, y)
            SetInt(n[in.dst], x.i != 0 || y.i != 0 ? 1 : 0);
            break;
        }
        // The result when the left operand alone settles the matter: its mark if it has one,
        // otherwise 0. No right operand is read, so its slot need not be filled. kOrShort does the
        // same with 1.
        case Op::kAndShort: {
            const Num& x = n[in.a];
            if (x.mark != 0) SetNum(n[in.dst], x.mark);
            else SetInt(n[in.dst], 0);
            break;
        }
        case Op::kOrShort: {
            const Num& x = n[in.a];
            if (x.mark != 0) SetNum(n[in.dst], x.mark);
            else SetInt(n[in.dst], 1);
            break;
        }

        case Op::kNotI: {
            // A copy and not a reference, here and in the unary cases below, so that writing dst
            // cannot disturb the operand when both are the same slot.
            const Num x = n[in.a];
            if (x.mark != 0) SetNum(n[in.dst], x.mark);
            else SetInt(n[in.dst], x.i == 0 ? 1 : 0);
            break;
        }
        case Op::kNegI: {
            const Num x = n[in.a];
            if (x.mark != 0) SetNum(n[in.dst], x.mark);
            else SetInt(n[in.dst], Wrap(0u - Bits(x.i)));
            break;
        }
        case Op::kNegR: {
            const Num x = n[in.a];
            if (x.mark != 0) SetNum(n[in.dst], x.mark);
            else SetRealNum(n[in.dst], -x.r);
            break;
        }
        case Op::kBoolI: {
            const Num x = n[in.a];
            if (x.mark != 0) SetNum(n[in.dst], x.mark);
            else SetInt(n[in.dst], x.i != 0 ? 1 : 0);
            break;
        }
        case Op::kTruncR: {
            const Num x = n[in.a];
            if (x.mark != 0) SetNum(n[in.dst], x.mark);
            else SetInt(n[in.dst], numtext::TruncateToInt32(x.r));
            break;
        }
        case Op::kIntToReal: {
            const Num x = n[in.a];
            if (x.mark != 0) SetNum(n[in.dst], x.mark);
            else SetRealNum(n[in.dst], static_cast<double>(x.i));
            break;
        }

        // Unboxing moves the special mark along with the value, which lets the number instructions
        // treat specials without looking at boxes. The side that is not used is zeroed.
        case Op::kUnboxI: {
            const GeneralValue& v = bx[in.a];
            n[in.dst].mark = SpecialMark(v);
            n[in.dst].i = IntOf(v);
            n[in.dst].r = 0.0;
            break;
        }
        case Op::kUnboxR: {
            const GeneralValue& v = bx[in.a];
            n[in.dst].mark = SpecialMark(v);
            n[in.dst].i = 0;
            n[in.dst].r = RealOf(v);
            break;
        }
        case Op::kBoxI: Box(n[in.a], Kind::kInt, bx[in.dst]); break;
        case Op::kBoxR: Box(n[in.a], Kind::kReal, bx[in.dst]); break;

        case Op::kNotBox:
        case Op::kNegIBox:
        case Op::kNegRBox: {
            GeneralValue& out = bx[in.dst];
            const GeneralValue& v = bx[in.a];
            if (IsSpecial(v)) {
                out = v;
            } else if (in.op == Op::kNotBox) {
                // The new value is computed before out is released, in all three branches, because
                // dst and a may name the same box.
                const std::int32_t value = IntOf(v) == 0 ? 1 : 0;
                out.Release();
                SetInteger(out, value);
            } else if (in.op == Op::kNegIBox) {
                const std::int32_t value = Wrap(0u - Bits(IntOf(v)));
                out.Release();
                SetInteger(out, value);
            } else {
                const double value = -RealOf(v);
                out.Release();
                SetReal(out, value);
            }
            break;
        }
        case Op::kToIntBox:
        case Op::kToRealBox: {
            GeneralValue& out = bx[in.dst];
            const GeneralValue& v = bx[in.a];
            // With b 0 a special value passes through unconverted. Any other b sends it to the
            // handler as well.
            if (IsSpecial(v) && in.b == 0) {
                out = v;
                break;
            }
            // out is released before v is read, so the conversion counts on dst and a being
            // different boxes.
            out.Release();
            if (in.op == Op::kToIntBox) {
                handlers[static_cast<std::size_t>(in.aux)]->ToInteger(v, out, &cx, 0);
            } else if (in.b == 1) {
                // The value of a resolved reference: its handler's
                // conversion, special or not.
                ADataHandlerManager::FindByCode(v.TypeCode())->ToReal(v, out, &cx, 0);
            } else {
                HandlerFor(TypeOf(v))->ToReal(v, out, &cx, 0);
            }
            break;
        }
        case Op::kToStrBox: {
            GeneralValue& out = bx[in.dst];
            const GeneralValue& v = bx[in.a];
            out.Release();
            // A special value has its own text and does not reach the handler's Format.
            if (IsSpecial(v)) {
                SetString(out, SpecialText(v));
            } else {
                handlers[static_cast<std::size_t>(in.aux)]->Format(v, out, &cx, nullptr);
            }
            break;
        }
        case Op::kToValue: {
            GeneralValue& out = bx[in.dst];
            out.Release();
            // An entry of resolvers may be null; the value is then not available rather than an
            // error.
            if (XReferenceResolver* resolver = resolvers[static_cast<std::size_t>(in.aux)]) {
                resolver->ResolveInto(bx[in.a], out, cx);
            } else {
                SetNotAvailable(out);
            }
            break;
        }
        case Op::kStrPlus: {
            // The joined text is complete before out is released, so an operand may share its box
            // with the result.
            std::string text = TextOrSpecial(bx[in.a]) + TextOrSpecial(bx[in.b]);
            GeneralValue& out = bx[in.dst];
            out.Release();
            SetString(out, std::move(text));
            break;
        }
        case Op::kStrGT:
        case Op::kStrGE:
        case Op::kStrLE:
        case Op::kStrLT:
        case Op::kStrEQ:
        case Op::kStrNE: {
            const GeneralValue& x = bx[in.a];
            const GeneralValue& y = bx[in.b];
            const std::int32_t m = std::max(SpecialMark(x), SpecialMark(y));
            // The same rule for specials as in the numeric comparisons: equality always yields 1
            // or 0, the ordered tests below yield the mark. Equality compares with ==, the
            // ordering goes through CompareTexts, so a change to one does not reach the other.
            if (in.op == Op::kStrEQ || in.op == Op::kStrNE) {
                int equal;
                if (m != 0) {
                    equal = SpecialMark(x) == 2 && SpecialMark(y) == 2 ? 1 : 0;
                } else {
                    equal = TextOf(x) == TextOf(y) ? 1 : 0;
                }
                SetInt(n[in.dst], in.op == Op::kStrEQ ? equal : 1 - equal);
                break;
            }
            if (m != 0) {
                SetNum(n[in.dst], m);
                break;
            }
            const int c = CompareTexts(TextOf(x), TextOf(y));
            const bool test = in.op == Op::kStrGT ? c > 0 : in.op == Op::kStrGE ? c >= 0 : in.op == Op::kStrLE ? c <= 0
                                                                                                              : c < 0;
            SetInt(n[in.dst], test ? 1 : 0);
            break;
        }
        case Op::kCall: {
            CallSite& site = calls[static_cast<std::size_t>(in.aux)];
            GeneralValue& out = bx[in.dst];
            out.Release();
            Call(st, site, out, cx);
            // The nested loops may have grown nothing, but keep the views fresh.
            n = st.nums.data();
            bx = st.boxes.data();
            // Continues at the end of the call site. The code of the arguments is not run by this
            // loop but by Call, in ranges of its own.
            pc = site.end;
            break;
        }
        case Op::kCallReals: {
            CallSite& site = calls[static_cast<std::size_t>(in.aux)];
            if (site.resolved) {
                // The converted value into the box, which the next
                // instruction may unbox.
                GeneralValue& out = bx[in.dst];
                if (site.node->Context()->CallResolved(site.node->Descriptor(), cx, out)) break;
                // A resolved call that declines takes the general route, with its arguments boxed;
                // the result ends up in the same box either way.
                CallDeclined(st, site, in, cx);
                n = st.nums.data();
                bx = st.boxes.data();
                break;
            }
            const std::size_t count = site.arguments.size();
            // The array has a fixed size and count is not tested here, so a site compiled to this
            // instruction must not have more than kMaxRealArguments arguments.
            double arguments[kMaxRealArguments];
            bool plain = true;
            for (std::size_t k = 0; k < count; ++k) {
                const Num& argument = n[site.arguments[k].ref.index];
                plain = plain && argument.mark == 0;
                arguments[k] = ShortcutArgument(argument, site.arguments[k].ref.kind);
            }
            double value = 0.0;
            // A single marked argument rules the shortcut out, as a plain double cannot carry the
            // mark. CallDeclined then boxes the arguments, marks included.
            if (plain && CallShortcut(site, {arguments, count}, cx, value)) {
                const bool integer = site.resultKind == Kind::kInt;
                // With a fused slot the number goes straight there and the box is left alone.
                // Should the shortcut decline, pc is not advanced, so the unboxing still runs and
                // fills the slot from the box.
                if (site.fused >= 0) {
                    if (integer) {
                        SetInt(n[site.fused], ShortcutInteger(value));
                    } else {
                        SetRealNum(n[site.fused], value);
                    }
                    ++pc;  // past the unboxing that follows
                } else if (integer) {
                    SetInteger(bx[in.dst], ShortcutInteger(value));
                } else {
                    StoreReal(bx[in.dst], value);
                }
                break;
            }
            CallDeclined(st, site, in, cx);
            n = st.nums.data();
            bx = st.boxes.data();
            break;
        }
        case Op::kOpaque: {
            GeneralValue& out = bx[in.dst];
            out.Release();
            opaque[static_cast<std::size_t>(in.aux)]->Evaluate(out, cx);
            break;
        }
        // Pushes the index of an entry in frames, which Exec uses when something throws. kTry and
        // kEndTry must pair up on each path, and hasFrames must be set for a program with kTry, or
        // Exec would not catch at all.
        case Op::kTry: st.frames.push_back(in.aux); break;
        case Op::kEndTry: st.frames.pop_back(); break;
        }
    }
}

#undef VELMO_EITHER_SPECIAL

// The general call for a site whose shortcut or resolved call said no. The arguments are already
// in number slots, so they are only boxed on request and no code is run again; ResolveDeclined
// then finishes the value in out.
void AProgram::Impl::CallDeclined(State& st, CallSite& site, const Instr& in, AEvaluateContext& cx) {
    GeneralValue& out = st.boxes[static_cast<std::size_t>(in.dst)];
    out.Release();
    CallWithValues(
        site,
        [&](std::size_t k, GeneralValue& v) {
            const Ref& ref = site.arguments[k].ref;
            Box(st.nums[static_cast<std::size_t>(ref.index)], ref.kind, v);
        },
        out, cx);
    ResolveDeclined(site, out, cx);
}

// The call protocol of a call node: enter, the arguments (each evaluated on
// a copy of the context, or handed over as its node), the call or the
// suffix, leave; an error inside ends here in "$NaN".
void AProgram::Impl::Call(State& st, CallSite& site, GeneralValue& result, AEvaluateContext& context) {
    // Computes argument i at the moment CallWithValues asks for it, so an argument it does not ask
    // for is not evaluated.
    auto evaluate = [&](std::size_t i, GeneralValue& value) {
        const Argument& argument = site.arguments[i];
        // The copy keeps changes to the context inside the argument. Without needsCopy the
        // argument runs on the caller's context, so the flag must be set wherever its code could
        // alter it.
        if (argument.needsCopy) {
            AEvaluateContext working(context);
            Exec(st, argument.begin, argument.end, working);
        } else {
            Exec(st, argument.begin, argument.end, context);
        }
        const Ref& ref = argument.ref;
        if (ref.kind == Kind::kBox) {
            value = st.boxes[static_cast<std::size_t>(ref.index)];
        } else {
            Box(st.nums[static_cast<std::size_t>(ref.index)], ref.kind, value);
        }
    };
    CallWithValues(site, evaluate, result, context);
}

void AProgram::Impl::WriteResult(const State& st, GeneralValue& out) const {
    if (result.kind == Kind::kBox) {
        out = st.boxes[static_cast<std::size_t>(result.index)];
        return;
    }
    const Num& n = st.nums[static_cast<std::size_t>(result.index)];
    // The mark is tested before the kind, because a marked number stands for a special value
    // whatever i and r hold.
    if (n.mark != 0) {
        SetSpecial(out, n.mark);
    } else if (result.kind == Kind::kInt) {
        SetInteger(out, n.i);
    } else {
        StoreReal(out, n.r);
    }
}
