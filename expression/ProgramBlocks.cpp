// Blocks of positions: straight-line arithmetic run an instruction at a
// time over a block of positions, and AProgram::RunMany.
#include "expression/ProgramCode.h"

using namespace expr;
using namespace programcode;

// --- Blocks of positions -------------------------------------------------------

namespace {

// Unboxed slots of a block of positions, one column per slot.
struct Columns {
    // A slot's number sits in r or in i by the kind of the value; the other column of the slot
    // carries nothing that is read for it. The mark column goes with both: 0 for a plain number,
    // any other value for a special one, whose number is then stored as 0.
    std::vector<double> r;
    std::vector<std::int32_t> i;
    std::vector<std::int32_t> mark;
    std::size_t slots = 0;

    // Compact lets a program run in blocks only with at most kMaxBlockSlots slots, which bounds
    // this allocation of count * kBlock elements per array.
    explicit Columns(std::size_t count)
        : r(count * kBlock), i(count * kBlock), mark(count * kBlock), slots(count) {}
    // A slot's lanes lie side by side, so lane k of slot s is element s * kBlock + k: lane 5 of
    // slot 2 is element 2 * kBlock + 5. The pointer stays good for the whole run, as the arrays
    // are not resized after construction.
    double* R(std::int32_t slot) { return r.data() + static_cast<std::size_t>(slot) * kBlock; }
    std::int32_t* I(std::int32_t slot) { return i.data() + static_cast<std::size_t>(slot) * kBlock; }
    std::int32_t* M(std::int32_t slot) { return mark.data() + static_cast<std::size_t>(slot) * kBlock; }
};

// Whether no lane of an instruction of a block can see a special operand,
// from what the block has made so far: a slot may hold a special value where
// a constant is one, a call gave one in some lane, a division failed its
// test in some lane, or an operand may.  Notes whether the instruction's
// value may be special; calls and division tests note theirs as they run.
bool PlainLanes(const Instr& in, std::uint8_t* special, std::uint8_t* failed) {
    // These three may index special only inside the cases below. For a call, dst is the number of
    // a boxed slot, and for an unboxing a is one, so neither need exist among the number slots.
    const auto dst = static_cast<std::size_t>(in.dst);
    const auto a = static_cast<std::size_t>(in.a);
    const auto b = static_cast<std::size_t>(in.b);
    bool plain = false;
    switch (in.op) {
    case Op::kFieldX: case Op::kFieldY: case Op::kFieldKey0: case Op::kFieldObject: case Op::kFieldMode:
        plain = true;
        special[dst] = 0;
        break;
    case Op::kAddI: case Op::kSubI: case Op::kMulI: case Op::kAddR: case Op::kSubR: case Op::kMulR:
    case Op::kGTI: case Op::kGEI: case Op::kLEI: case Op::kLTI: case Op::kGTR: case Op::kGER: case Op::kLER:
    case Op::kLTR:
        // One special lane in either operand sends the whole block through the marked loop. The
        // note is per block and errs on the careful side, while the mark column stays exact for
        // each lane.
        plain = special[a] == 0 && special[b] == 0;
        special[dst] = plain ? 0 : 1;
        break;
    case Op::kDivR:
        // The divisor's test ran earlier under the same dst as the quotient, which is how its
        // outcome is found here.
        plain = special[a] == 0 && special[b] == 0 && failed[dst] == 0;
        special[dst] = plain ? 0 : 1;
        // The note is used up here, because a later division may be given the same slot and must
        // start with no failure noted against it.
        failed[dst] = 0;
        break;
    case Op::kEQI: case Op::kNEI: case Op::kEQR: case Op::kNER:
        plain = special[a] == 0 && special[b] == 0;
        // A comparison for equality gives 0 or 1 even on special operands, so its result is plain
        // although the marked loop may be needed to work it out.
        special[dst] = 0;
        break;
    case Op::kNotI: case Op::kNegI: case Op::kNegR: case Op::kBoolI: case Op::kTruncR: case Op::kIntToReal:
        plain = special[a] == 0;
        special[dst] = special[a];
        break;
    // Division tests, calls and unboxings come here and answer false, so they are carried out by
    // the second switch of RunBlock.
    default: break;
    }
    return plain;
}

}  // namespace

// Runs the whole code once per block, each instruction over all lanes before the next one starts,
// and hands the result column to store after each block. There are no jumps: the target in a
// kDivCheck is not followed, and a failed lane is settled by the marks. The caller must have seen
// that blocks is set, which ensures that the result is a number and that each call has a fused
// slot and is not a resolved one.
template <class Store>
void AProgram::Impl::RunBlock(AEvaluateContext& cx, std::span<const ARealPoint> positions, Store&& store) {
    Columns c(state.nums.size());
    // Constants fill their whole column once.
    for (std::size_t s = 0; s < state.nums.size(); ++s) {
        // Filling all kBlock lanes, and not just those of the first block, lets a constant serve
        // blocks of any length without being written again.
        std::fill_n(c.R(static_cast<std::int32_t>(s)), kBlock, state.nums[s].r);
        std::fill_n(c.I(static_cast<std::int32_t>(s)), kBlock, state.nums[s].i);
        std::fill_n(c.M(static_cast<std::int32_t>(s)), kBlock, state.nums[s].mark);
    }
    // The pending error that one position at a time would leave is the one
    // of the last event: the latest position, and in it the latest
    // instruction, that failed a division or changed the pending error in a
    // call.
    struct Event {
        // A lane of -1 means that nothing has happened in this block, and any real lane counts as
        // later than it. The record and inError are only meaningful when division is false.
        std::int32_t lane = -1;
        std::size_t pc = 0;
        bool division = false;
        kit::ErrorRecord record;
        bool inError = false;
    };
    // Instructions run across lanes, so events do not turn up in the order of positions. If a
    // division at pc 3 failed in lane 5 and a call at pc 7 then leaves an error in lane 2, the
    // event of lane 5 stays, since position 5 comes after position 2. Within one lane the higher
    // pc wins.
    auto later = [](const Event& a, std::int32_t lane, std::size_t pc) {
        return a.lane < lane || (a.lane == lane && a.pc < pc);
    };
    // Per slot, whether some lane of the block may hold a special value, and
    // whether a division's test failed in some lane.
    std::vector<std::uint8_t> constantSpecial(state.nums.size());
    for (std::size_t s = 0; s < state.nums.size(); ++s) constantSpecial[s] = state.nums[s].mark != 0 ? 1 : 0;
    std::vector<std::uint8_t> special(state.nums.size());
    std::vector<std::uint8_t> failed(state.nums.size());
    for (std::size_t first = 0; first < positions.size(); first += kBlock) {
        // The last block may be short: with kBlock + 3 positions the second block has a count of
        // 3. The loops below stop at count, so what earlier blocks left in the remaining lanes is
        // never read.
        const std::int32_t count = static_cast<std::int32_t>(std::min<std::size_t>(kBlock, positions.size() - first));
        const ARealPoint* p = positions.data() + first;
        Event last;
        // Notes made for the block before must not count in this one, so each block starts again
        // from what is known of the constants alone.
        special = constantSpecial;
        std::fill(failed.begin(), failed.end(), std::uint8_t{0});
        for (std::size_t pc = 0; pc < code.size(); ++pc) {
            const Instr& in = code[pc];
            double* dr = c.R(in.dst);
            std::int32_t* di = c.I(in.dst);
            std::int32_t* dm = c.M(in.dst);
            const double* ar = c.R(in.a);
            const std::int32_t* ai = c.I(in.a);
            const std::int32_t* am = c.M(in.a);
            const double* br = c.R(in.b);
            const std::int32_t* bi = c.I(in.b);
            const std::int32_t* bm = c.M(in.b);
            // This call also updates the notes, so it has to be made exactly once for each
            // instruction, in code order and before the instruction runs.
            if (PlainLanes(in, special.data(), failed.data())) {
                // No lane is special: the numbers alone, and no marks.
                switch (in.op) {
// The marks are cleared although no lane is special, because the slot may still hold marks from an
// earlier value or block. A later instruction whose other operand is special takes the marked
// loop, and that loop reads this column too.
#define VELMO_PLAIN(OpName, out, expr)                      \
    case Op::OpName:                                        \
        for (std::int32_t k = 0; k < count; ++k) out[k] = (expr); \
        std::fill_n(dm, count, 0);                          \
        break;
                // Integer arithmetic goes through Bits and Wrap instead of the signed operators,
                // whose overflow is undefined in C++. The kNER line is written as the opposite of
                // equality, so a NaN operand gives 1 there and 0 in kEQR, as in the marked loop.
                VELMO_PLAIN(kAddR, dr, ar[k] + br[k])
                VELMO_PLAIN(kSubR, dr, ar[k] - br[k])
                VELMO_PLAIN(kMulR, dr, ar[k] * br[k])
                VELMO_PLAIN(kDivR, dr, ar[k] / br[k])
                VELMO_PLAIN(kAddI, di, Wrap(Bits(ai[k]) + Bits(bi[k])))
                VELMO_PLAIN(kSubI, di, Wrap(Bits(ai[k]) - Bits(bi[k])))
                VELMO_PLAIN(kMulI, di, Wrap(Bits(ai[k]) * Bits(bi[k])))
                VELMO_PLAIN(kGTI, di, ai[k] > bi[k] ? 1 : 0)
                VELMO_PLAIN(kGEI, di, ai[k] >= bi[k] ? 1 : 0)
                VELMO_PLAIN(kLEI, di, ai[k] <= bi[k] ? 1 : 0)
                VELMO_PLAIN(kLTI, di, ai[k] < bi[k] ? 1 : 0)
                VELMO_PLAIN(kEQI, di, ai[k] == bi[k] ? 1 : 0)
                VELMO_PLAIN(kNEI, di, ai[k] != bi[k] ? 1 : 0)
                VELMO_PLAIN(kGTR, di, ar[k] > br[k] ? 1 : 0)
                VELMO_PLAIN(kGER, di, ar[k] >= br[k] ? 1 : 0)
                VELMO_PLAIN(kLER, di, ar[k] <= br[k] ? 1 : 0)
                VELMO_PLAIN(kLTR, di, ar[k] < br[k] ? 1 : 0)
                VELMO_PLAIN(kEQR, di, ar[k] == br[k] ? 1 : 0)
                VELMO_PLAIN(kNER, di, ar[k] == br[k] ? 0 : 1)
                VELMO_PLAIN(kNotI, di, ai[k] == 0 ? 1 : 0)
                VELMO_PLAIN(kNegI, di, Wrap(0u - Bits(ai[k])))
                VELMO_PLAIN(kNegR, dr, -ar[k])
                VELMO_PLAIN(kBoolI, di, ai[k] != 0 ? 1 : 0)
                VELMO_PLAIN(kTruncR, di, numtext::TruncateToInt32(ar[k]))
                VELMO_PLAIN(kIntToReal, dr, static_cast<double>(ai[k]))
#undef VELMO_PLAIN
                case Op::kFieldX:
                    for (std::int32_t k = 0; k < count; ++k) dr[k] = p[k].x;
                    std::fill_n(dm, count, 0);
                    break;
                case Op::kFieldY:
                    for (std::int32_t k = 0; k < count; ++k) dr[k] = p[k].y;
                    std::fill_n(dm, count, 0);
                    break;
                // The key, the object and the mode come from the one context of the run and are
                // the same for all lanes; only x and y vary with the position.
                case Op::kFieldKey0: std::fill_n(di, count, cx.fKey0), std::fill_n(dm, count, 0); break;
                case Op::kFieldObject: std::fill_n(di, count, cx.ObjectIndex()), std::fill_n(dm, count, 0); break;
                case Op::kFieldMode: std::fill_n(di, count, cx.fMode), std::fill_n(dm, count, 0); break;
                // An operation that PlainLanes can answer true for needs a case in this switch, as
                // the continue below keeps it from reaching the marked one.
                default: assert(false); break;
                }
                continue;
            }
            switch (in.op) {
            case Op::kFieldX:
                for (std::int32_t k = 0; k < count; ++k) dr[k] = p[k].x, dm[k] = 0;
                break;
            case Op::kFieldY:
                for (std::int32_t k = 0; k < count; ++k) dr[k] = p[k].y, dm[k] = 0;
                break;
            case Op::kFieldKey0: std::fill_n(di, count, cx.fKey0), std::fill_n(dm, count, 0); break;
            case Op::kFieldObject: std::fill_n(di, count, cx.ObjectIndex()), std::fill_n(dm, count, 0); break;
            case Op::kFieldMode: std::fill_n(di, count, cx.fMode), std::fill_n(dm, count, 0); break;
// When both operands are special, the larger mark wins: marks 1 and 2 give 2. A special lane
// stores 0.0 with its mark, so whatever the expression made of its operands does not get through.
#define VELMO_LANES_R(OpName, expr)                                   \
    case Op::OpName:                                                  \
        for (std::int32_t k = 0; k < count; ++k) {                    \
            const std::int32_t m = std::max(am[k], bm[k]);            \
            const double v = (expr);                                  \
            dr[k] = m != 0 ? 0.0 : v;                                 \
            dm[k] = m;                                                \
        }                                                             \
        break;
#define VELMO_LANES_I(OpName, expr)                                   \
    case Op::OpName:                                                  \
        for (std::int32_t k = 0; k < count; ++k) {                    \
            const std::int32_t m = std::max(am[k], bm[k]);            \
            const std::int32_t v = (expr);                            \
            di[k] = m != 0 ? 0 : v;                                   \
            dm[k] = m;                                                \
        }                                                             \
        break;
            VELMO_LANES_R(kAddR, ar[k] + br[k])
            VELMO_LANES_R(kSubR, ar[k] - br[k])
            VELMO_LANES_R(kMulR, ar[k] * br[k])
            case Op::kDivR:
                // A lane whose divisor failed the zero test gives "$NaN".
                for (std::int32_t k = 0; k < count; ++k) {
                    // This name hides the block's vector of notes and speaks of one lane only. The
                    // divisor is tested only where its mark is 0; a special divisor passes its own
                    // mark on.
                    const bool failed = bm[k] == 0 && (br[k] == 0.0 || std::isnan(br[k]));
                    // A failed test takes precedence over the dividend's mark. Dividing 6 by 0
                    // gives mark 1 and the number 0.0; a dividend of mark 2 over a divisor of 4
                    // gives mark 2.
                    const std::int32_t m = failed ? 1 : std::max(am[k], bm[k]);
                    const double v = ar[k] / br[k];
                    dr[k] = m != 0 ? 0.0 : v;
                    dm[k] = m;
                }
                break;
            VELMO_LANES_I(kAddI, Wrap(Bits(ai[k]) + Bits(bi[k])))
            VELMO_LANES_I(kSubI, Wrap(Bits(ai[k]) - Bits(bi[k])))
            VELMO_LANES_I(kMulI, Wrap(Bits(ai[k]) * Bits(bi[k])))
            VELMO_LANES_I(kGTI, ai[k] > bi[k] ? 1 : 0)
            VELMO_LANES_I(kGEI, ai[k] >= bi[k] ? 1 : 0)
            VELMO_LANES_I(kLEI, ai[k] <= bi[k] ? 1 : 0)
            VELMO_LANES_I(kLTI, ai[k] < bi[k] ? 1 : 0)
            VELMO_LANES_I(kGTR, ar[k] > br[k] ? 1 : 0)
            VELMO_LANES_I(kGER, ar[k] >= br[k] ? 1 : 0)
            VELMO_LANES_I(kLER, ar[k] <= br[k] ? 1 : 0)
            VELMO_LANES_I(kLTR, ar[k] < br[k] ? 1 : 0)
#undef VELMO_LANES_R
#undef VELMO_LANES_I
            case Op::kEQI:
            case Op::kNEI:
            case Op::kEQR:
            case Op::kNER: {
                const bool integers = in.op == Op::kEQI || in.op == Op::kNEI;
                const bool negate = in.op == Op::kNEI || in.op == Op::kNER;
                for (std::int32_t k = 0; k < count; ++k) {
                    const bool special = am[k] != 0 || bm[k] != 0;
                    const bool same = integers ? ai[k] == bi[k] : ar[k] == br[k];
                    // Special values are equal only when both marks are 2. Marks 1 and 1 give 0
                    // for equality and 1 for inequality, and a special value never equals a plain
                    // number.
                    const std::int32_t equal = special ? (am[k] == 2 && bm[k] == 2 ? 1 : 0) : (same ? 1 : 0);
                    di[k] = negate ? 1 - equal : equal;
                    dm[k] = 0;
                }
                break;
            }
            case Op::kDivCheck: {
                // The quotient's lanes are settled by kDivR below (a failed
                // lane gives "$NaN"); here only the pending error.
                for (std::int32_t k = count - 1; k >= 0; --k) {
                    if (am[k] == 0 && (ar[k] == 0.0 || std::isnan(ar[k]))) {
                        failed[static_cast<std::size_t>(in.dst)] = 1;
                        if (later(last, k, pc)) {
                            last.lane = k;
                            last.pc = pc;
                            last.division = true;
                        }
                        break;
                    }
                }
                break;
            }
// The expression is evaluated only in lanes whose mark is 0; the others take the given zero and
// pass their mark on.
#define VELMO_LANES_U(OpName, out, zero, expr)                          \
    case Op::OpName:                                                   \
        for (std::int32_t k = 0; k < count; ++k) {                     \
            const std::int32_t m = am[k];                              \
            out[k] = m != 0 ? zero : (expr);                           \
            dm[k] = m;                                                 \
        }                                                              \
        break;
            VELMO_LANES_U(kNotI, di, 0, ai[k] == 0 ? 1 : 0)
            VELMO_LANES_U(kNegI, di, 0, Wrap(0u - Bits(ai[k])))
            VELMO_LANES_U(kNegR, dr, 0.0, -ar[k])
            VELMO_LANES_U(kBoolI, di, 0, ai[k] != 0 ? 1 : 0)
            VELMO_LANES_U(kTruncR, di, 0, numtext::TruncateToInt32(ar[k]))
            VELMO_LANES_U(kIntToReal, dr, 0.0, static_cast<double>(ai[k]))
#undef VELMO_LANES_U
            case Op::kCallReals: {
                // Lane by lane, through the shortcut, or through the whole
                // call at the lane's position when the shortcut declines.
                CallSite& site = calls[static_cast<std::size_t>(in.aux)];
                const std::size_t arity = site.arguments.size();
                // The number goes straight into the fused slot and the boxed slot of the call is
                // not written, so a later instruction must read the fused one.
                double* out = c.R(site.fused);
                std::int32_t* outInteger = c.I(site.fused);
                const bool integer = site.resultKind == Kind::kInt;
                std::int32_t* outMark = c.M(site.fused);
                AFunctionContext* const callee = site.node->Context();
                void* const descriptor = site.node->Descriptor();
                // CompileCall gives a shortcut only to calls with at most kMaxRealArguments
                // arguments, none of them boxed, so these arrays are large enough and each index
                // names a number column.
                const double* argumentReals[kMaxRealArguments];
                const std::int32_t* argumentIntegers[kMaxRealArguments];
                bool argumentIsInteger[kMaxRealArguments];
                const std::int32_t* argumentMarks[kMaxRealArguments];
                bool argumentsPlain = true;
                for (std::size_t j = 0; j < arity; ++j) {
                    const std::int32_t slot = site.arguments[j].ref.index;
                    argumentReals[j] = c.R(slot);
                    argumentIntegers[j] = c.I(slot);
                    argumentIsInteger[j] = site.arguments[j].ref.kind == Kind::kInt;
                    argumentMarks[j] = c.M(slot);
                    // When no argument column can hold a special value, the loop over the lanes
                    // need not look at their marks.
                    argumentsPlain = argumentsPlain && special[static_cast<std::size_t>(slot)] == 0;
                }
                double arguments[kMaxRealArguments];
                // One copy serves the shortcuts of all lanes, with only the position changed from
                // lane to lane.
                AEvaluateContext lane(cx);
                std::int32_t anySpecial = 0;
                for (std::int32_t k = 0; k < count; ++k) {
                    bool plain = true;
                    for (std::size_t j = 0; j < arity; ++j) {
                        if (!argumentsPlain) plain = plain && argumentMarks[j][k] == 0;
                        arguments[j] = argumentIsInteger[j] ? static_cast<double>(argumentIntegers[j][k])
                                                            : argumentReals[j][k];
                    }
                    double value = 0.0;
                    bool done = false;
                    // Integers must be asked for first: CompileCall sets atContext for such sites
                    // as well, so the next branch would otherwise take them.
                    if (plain && site.integers) {
                        lane.fX = p[k].x;
                        lane.fY = p[k].y;
                        done = callee->CallIntegers(descriptor, {arguments, arity}, lane, value);
                    } else if (plain && site.atContext) {
                        lane.fX = p[k].x;
                        lane.fY = p[k].y;
                        done = callee->CallRealsAt(descriptor, {arguments, arity}, lane, value);
                    } else if (plain) {
                        done = callee->CallReals(descriptor, {arguments, arity}, value);
                    }
                    // A shortcut that succeeded yields a plain number, so the lane is finished and
                    // the error state need not be saved. A special argument or a shortcut that
                    // declined leads on to the whole call.
                    if (done) {
                        if (integer) {
                            outInteger[k] = ShortcutInteger(value);
                        } else {
                            out[k] = value;
                        }
                        outMark[k] = 0;
                        continue;
                    }
                    // Each whole call starts from a fresh copy of cx, so fields it sets there do
                    // not carry over to the next lane.
                    AEvaluateContext at(cx);
                    at.fX = p[k].x;
                    at.fY = p[k].y;
                    GeneralValue v;
                    // The call runs on a marked, cleared error state, so that
                    // any error it leaves is seen, even one equal to the
                    // pending one.
                    const kit::ErrorRecord before = kit::PendingError();
                    const bool wasInError = ERR_InError();
                    ERR_Clear();
                    kit::PendingError().severity = kUntouched;
                    // The callback builds argument j from its column at lane k, with the mark
                    // deciding first, since the number of a special lane is only a filler 0.
                    CallWithValues(
                        site,
                        [&](std::size_t j, GeneralValue& gv) {
                            const std::int32_t slot = site.arguments[j].ref.index;
                            const std::int32_t mark = c.M(slot)[k];
                            if (mark != 0) {
                                gv.SetSpecial(mark);
                            } else if (argumentIsInteger[j]) {
                                gv.SetInteger(c.I(slot)[k]);
                            } else {
                                gv.SetReal(c.R(slot)[k]);
                            }
                        },
                        v, at);
                    if (integer) {
                        outInteger[k] = IntOf(v);
                    } else {
                        out[k] = RealOf(v);
                    }
                    outMark[k] = SpecialMark(v);
                    anySpecial |= outMark[k];
                    kit::ErrorRecord untouched;
                    untouched.severity = kUntouched;
                    // Any difference from a fresh record that carries just the kUntouched severity
                    // means that the call left something behind. It is kept only if no event of a
                    // later position is already known.
                    if ((!(kit::PendingError() == untouched) || ERR_InError()) && later(last, k, pc)) {
                        last.lane = k;
                        last.pc = pc;
                        last.division = false;
                        last.record = kit::PendingError();
                        last.inError = ERR_InError();
                    }
                    // The state from before the call comes back in either case, so the remaining
                    // lanes do not see this lane's error; the winning event is set once, after the
                    // block.
                    SetErrorState(before, wasInError);
                }
                // This note could not be made beforehand by PlainLanes, since only the finished
                // calls tell whether some lane is special.
                special[static_cast<std::size_t>(site.fused)] = anySpecial != 0 ? 1 : 0;
                break;
            }
            // An unboxing ends here with nothing to do: Compact admits it to blocks only where its
            // call has already written the number into the fused slot.
            default: break;
            }
        }
        // The event is set after each block, so that one from a later block replaces one from an
        // earlier block. A block without events leaves the error state as it was.
        if (last.lane >= 0) {
            if (last.division) {
                FailDivision();
            } else {
                // An error condition already raised is kept even when the recorded event did not
                // raise one itself.
                SetErrorState(last.record, last.inError || ERR_InError());
            }
        }
        // The pointers show the columns themselves, which the next block overwrites, so store has
        // to copy what it needs at once. Lane k belongs to position first + k.
        store(first, count, c.R(result.index), c.I(result.index), c.M(result.index));
    }
}

// Takes the first of three ways that fits: the tiny form, blocks, or Run for one position after
// another. A program already under way does not use blocks. If the two spans differ in length, the
// surplus positions or results are left untouched.
void AProgram::RunMany(AEvaluateContext& context, std::span<const ARealPoint> positions,
                       std::span<GeneralValue> results) {
    positions = positions.first(std::min(positions.size(), results.size()));
    if (IsTiny()) {
        fTinyMany(&fTinyK, positions, results.data());
        return;
    }
    if (fImpl->blocks && !fImpl->running) {
        const bool integers = fImpl->result.kind == Kind::kInt;
        fImpl->RunBlock(context, positions,
                        [&](std::size_t first, std::int32_t count, const double* rr, const std::int32_t* ri,
                            const std::int32_t* rm) {
                            GeneralValue* out = results.data() + first;
                            for (std::int32_t k = 0; k < count; ++k) {
                                // The mark has to be looked at before the number, because a
                                // special lane holds 0 and would otherwise pass for a plain zero.
                                if (rm[k] != 0) {
                                    SetSpecial(out[k], rm[k]);
                                } else if (integers) {
                                    SetInteger(out[k], ri[k]);
                                } else {
                                    StoreReal(out[k], rr[k]);
                                }
                            }
                        });
        return;
    }
    // A single copy is moved from position to position, which leaves the caller's context with its
    // own coordinates.
    AEvaluateContext at(context);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        at.fX = positions[k].x;
        at.fY = positions[k].y;
        Run(results[k], at);
    }
}

// The same choice of ways, but giving bare reals: integers are converted and special values become
// NaN. A caller that must tell a special value from a NaN that was computed needs marks, where the
// computed one has 0.
void AProgram::RunMany(AEvaluateContext& context, std::span<const ARealPoint> positions, std::span<double> values,
                       std::span<std::uint8_t> marks) {
    std::size_t count = std::min(positions.size(), values.size());
    // An empty marks means that none are wanted; counting its length would cut the run to no
    // positions at all.
    if (!marks.empty()) count = std::min(count, marks.size());
    positions = positions.first(count);
    if (IsTiny()) {
        fTinyManyReals(&fTinyK, positions, values.data());
        if (!marks.empty()) std::fill_n(marks.data(), positions.size(), std::uint8_t{0});
        return;
    }
    if (fImpl->blocks && !fImpl->running) {
        const bool integers = fImpl->result.kind == Kind::kInt;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        fImpl->RunBlock(context, positions,
                        [&](std::size_t first, std::int32_t n, const double* rr, const std::int32_t* ri,
                            const std::int32_t* rm) {
                            double* out = values.data() + first;
                            if (integers) {
                                // Both arms of the choice have the common type double, which holds
                                // every 32-bit integer exactly.
                                for (std::int32_t k = 0; k < n; ++k) out[k] = rm[k] != 0 ? nan : ri[k];
                            } else {
                                for (std::int32_t k = 0; k < n; ++k) out[k] = rm[k] != 0 ? nan : rr[k];
                            }
                            if (!marks.empty()) {
                                std::uint8_t* mark = marks.data() + first;
                                for (std::int32_t k = 0; k < n; ++k) mark[k] = static_cast<std::uint8_t>(rm[k]);
                            }
                        });
        return;
    }
    EvaluateEachIntoReals(context, positions, values, marks,
                          [this](AEvaluateContext& at, GeneralValue& value) { Run(value, at); });
}
