#include "expression/AProgram.h"

#include "expression/AEvaluateContext.h"
#include "expression/AFunctionContext.h"
#include "expression/AParseNode.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/NumberText.h"
#include "kit/core/err.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

using namespace expr;

namespace {

enum class Op : std::uint8_t {
    kNop,
    // Fields of the evaluation context.
    kFieldX, kFieldY, kFieldKey0, kFieldObject, kFieldMode,
    // Unboxed arithmetic: dst, a, b.
    kAddI, kSubI, kMulI, kAddR, kSubR, kMulR, kDivR,
    // Division by zero test of the divisor a; on failure dst is "$NaN" and the
    // program goes on at aux.
    kDivCheck,
    kGTI, kGEI, kLEI, kLTI, kEQI, kNEI,
    kGTR, kGER, kLER, kLTR, kEQR, kNER,
    // Logic: jumps on the left operand, the combination, and the results
    // when the right operand is skipped.
    kJumpIfZero, kJumpIfNonZero, kJump, kAnd, kOr, kAndShort, kOrShort,
    // Unboxed unary operations: dst, a.
    kNotI, kNegI, kNegR, kBoolI, kTruncR, kIntToReal,
    // Boxing and unboxing.
    kUnboxI, kUnboxR, kBoxI, kBoxR,
    // Boxed operations.
    kNotBox, kNegIBox, kNegRBox, kToIntBox, kToRealBox, kToStrBox, kToValue, kStrPlus,
    kStrGT, kStrGE, kStrLE, kStrLT, kStrEQ, kStrNE,
    kCall, kOpaque,
    // A call whose arguments are all plain reals, asked through the
    // context's shortcut first (dst box, aux call site).
    kCallReals,
    // Error frames of the arithmetic nodes: aux is the frame.
    kTry, kEndTry,
};

struct Instr {
    Op op = Op::kNop;
    std::int32_t dst = 0;
    std::int32_t a = 0;
    std::int32_t b = 0;
    std::int32_t aux = 0;
};

// An unboxed value: the integer or the real, and the special mark (0, or the
// low bits of a special value; the number is then 0).
struct Num {
    double r = 0.0;
    std::int32_t i = 0;
    std::int32_t mark = 0;
};

enum class Kind : std::uint8_t { kInt, kReal, kBox };

struct Ref {
    Kind kind = Kind::kBox;
    bool constant = false;
    // A slot that holds a context field for several readers; never freed.
    bool pinned = false;
    // A slot added when it was allocated, which no code before it knows.
    bool fresh = false;
    std::int32_t index = 0;
};

// An arithmetic node's error frame.
struct Frame {
    Kind kind = Kind::kReal;
    std::int32_t dst = 0;
    std::int32_t message = kArithmeticMessage;
    const char* operation = nullptr;
    std::int32_t resume = 0;
    // For the left operand of a division: the divisor's slot, which decides
    // the message; -1 otherwise.
    std::int32_t divisor = -1;
};

struct Argument {
    std::int32_t begin = 0;
    std::int32_t end = 0;
    Ref ref;
    // The argument's code may change or read more of the context than the
    // position (it calls or converts), so it runs on a working copy.
    bool needsCopy = false;
};

struct CallSite {
    AFunction* node = nullptr;
    std::int32_t end = 0;
    // kCallReals: the unboxed slot that the next instruction unboxes the
    // result into, when the shortcut may write it there directly; -1 when
    // not.
    std::int32_t fused = -1;
    // kCallReals: the shortcut wants the evaluation context (CallRealsAt).
    bool atContext = false;
    // kCallReals through CallIntegers: integer arguments go over as their
    // reals, and the value is of resultKind (an integer comes back as its
    // real).
    bool integers = false;
    Kind resultKind = Kind::kReal;
    // kCallReals of a reference resolved at once: the shortcut is
    // CallResolved, and a declined call is resolved after it runs.
    bool resolved = false;
    XReferenceResolver* resolver = nullptr;
    std::vector<Argument> arguments;
    // The argument values, kept between evaluations to save their
    // allocation; a call met again inside its own evaluation builds a list of
    // its own.
    GeneralValueList values;
    bool valuesInUse = false;
};

struct State {
    std::vector<Num> nums;
    std::vector<GeneralValue> boxes;
    std::vector<std::int32_t> frames;
};

std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// The real shortcut of a call site, with the evaluation context where the
// callee asked for it.
inline bool CallShortcut(const CallSite& site, std::span<const double> arguments, AEvaluateContext& cx,
                         double& value) {
    AFunctionContext* callee = site.node->Context();
    if (site.integers) return callee->CallIntegers(site.node->Descriptor(), arguments, cx, value);
    return site.atContext ? callee->CallRealsAt(site.node->Descriptor(), arguments, cx, value)
                          : callee->CallReals(site.node->Descriptor(), arguments, value);
}

// An unboxed argument of a shortcut call as the shortcut takes it.
inline double ShortcutArgument(const Num& n, Kind kind) {
    return kind == Kind::kInt ? static_cast<double>(n.i) : n.r;
}

// The integer that a shortcut of integer result wrote as its real.
inline std::int32_t ShortcutInteger(double value) {
    assert(value == std::trunc(value) && value >= -2147483648.0 && value <= 2147483647.0);
    return static_cast<std::int32_t>(value);
}

// What resolving a call's value gives, as the resolving instruction gives
// it: for a resolved call site whose shortcut declined.
void ResolveDeclined(const CallSite& site, GeneralValue& value, AEvaluateContext& cx) {
    if (!site.resolved) return;
    const GeneralValue reference = value;
    value.Release();
    site.resolver->ResolveInto(reference, value, cx);
}

int CompareTexts(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::string TextOrSpecial(const GeneralValue& value) {
    return IsSpecial(value) ? SpecialText(value) : TextOf(value);
}

// The pending error that an arithmetic node leaves when an error ends there.
void NoteArithmeticFailure(int messageId, const char* operation) {
    ERR_Catched();
    kit::ErrorRecord& error = kit::PendingError();
    error.severity = AParser::kErrorSeverity;
    error.code = AParser::kErrorCode;
    error.messageId = static_cast<std::uint16_t>(messageId);
    for (std::string& arg : error.args) arg.clear();
    if (operation != nullptr) error.args[0] = operation;
    ERR_Recover();
}

// Puts the pending error record and the in-error mark back as they were.
void SetErrorState(const kit::ErrorRecord& record, bool inError) {
    if (inError && !ERR_InError()) {
        try {
            ERR_FailSilent();
        } catch (const kit::Failure&) {
            ERR_Catched();
            ERR_Recover();
        }
    } else if (!inError && ERR_InError()) {
        ERR_Clear();
    }
    kit::PendingError() = record;
}

// A severity that no error has: marks an error state that a call left alone.
constexpr std::int32_t kUntouched = -0x7fffffff;

// A zero divisor: raised and ended at the division.
void FailDivision() {
    try {
        kit::Raise(AParser::kErrorSeverity, AParser::kErrorCode, kDivisionByZeroMessage);
    } catch (const kit::Failure&) {
        NoteArithmeticFailure(kDivisionByZeroMessage, nullptr);
    }
}

void SetNum(Num& n, std::int32_t mark) {
    n.mark = mark;
    n.i = 0;
    n.r = 0.0;
}
// A slot is read as its kind says, so the other number is left as it is.
void SetInt(Num& n, std::int32_t value) {
    n.mark = 0;
    n.i = value;
}
void SetRealNum(Num& n, double value) {
    n.mark = 0;
    n.r = value;
}

void Box(const Num& n, Kind kind, GeneralValue& value) {
    if (n.mark != 0) {
        value.Release();
        value.SetSpecial(n.mark);
    } else if (kind == Kind::kInt) {
        value.SetInteger(n.i);
    } else {
        value.SetReal(n.r);
    }
}

bool IsPlainNumberKind(Op op) {
    switch (op) {
    case Op::kNop: case Op::kFieldX: case Op::kFieldY: case Op::kFieldKey0: case Op::kFieldObject:
    case Op::kFieldMode: case Op::kAddI: case Op::kSubI: case Op::kMulI: case Op::kAddR: case Op::kSubR:
    case Op::kMulR: case Op::kDivR: case Op::kDivCheck: case Op::kGTI: case Op::kGEI: case Op::kLEI:
    case Op::kLTI: case Op::kEQI: case Op::kNEI: case Op::kGTR: case Op::kGER: case Op::kLER: case Op::kLTR:
    case Op::kEQR: case Op::kNER: case Op::kNotI: case Op::kNegI: case Op::kNegR: case Op::kBoolI:
    case Op::kTruncR: case Op::kIntToReal:
        return true;
    default:
        return false;
    }
}

bool Raises(Op op) {
    switch (op) {
    case Op::kToIntBox: case Op::kToRealBox: case Op::kToStrBox: case Op::kToValue: case Op::kCall:
    case Op::kOpaque:
        return true;
    default:
        return false;
    }
}

// The most arguments of a call through the real shortcut.
constexpr std::size_t kMaxRealArguments = 8;

// The number of positions that a block runs per instruction.
constexpr std::int32_t kBlock = 256;
// Programs with more slots than this run position by position.
constexpr std::size_t kMaxBlockSlots = 512;

// The instructions of the fast code: those of the program without the
// marks, field reads done before the first one, and real arithmetic with a
// constant operand taking the constant along (K: the constant's side).
enum class FastOp : std::uint8_t {
    kAddI, kSubI, kMulI, kAddR, kSubR, kMulR, kDivR,
    kAddRK, kAddKR, kSubRK, kSubKR, kMulRK, kMulKR, kDivRK, kDivKR,
    kDivCheck,
    kGTI, kGEI, kLEI, kLTI, kEQI, kNEI, kGTR, kGER, kLER, kLTR, kEQR, kNER,
    kNotI, kNegI, kNegR, kBoolI, kTruncR, kIntToReal,
    kCallReals,
    // A reference resolved at once into a plain real (site, a the call's
    // box).
    kCallResolved,
    // A field read where its slot served before.
    kFieldX, kFieldY, kFieldKey0, kFieldObject, kFieldMode,
};

// The slots as in Instr; origin is the instruction of the program that it
// stands for, site the call site of kCallReals, k the constant operand.
struct FastInstr {
    FastOp op = FastOp::kAddR;
    std::int32_t dst = 0, a = 0, b = 0, origin = 0, site = 0;
    double k = 0.0;
};

// The real code: the fast code of a program of real arithmetic and real
// shortcut calls, as a short code over an accumulator.  The value that the
// last operation made stays in the accumulator; the values waiting for an
// operation below it sit in the frame, above the position (0 x, 1 y).  Its
// operands: A the accumulator, F a frame value (i, and j for the second),
// K the constant; P first puts the accumulator into the frame at h.
#define VELMO_REAL_DYAD(X, Name) \
    X(Name##AF) X(Name##FA) X(Name##AK) X(Name##KA) X(Name##FF) X(Name##FK) X(Name##KF) X(Name##PFF) X(Name##PFK) \
    X(Name##PKF)
#define VELMO_REAL_OPS(X)                                                                                        \
    X(End) X(LoadF) X(LoadK) X(NegA) X(NegF) X(PNegF) X(CheckA) X(CheckF) X(Call) X(Resolve) X(Position)         \
    VELMO_REAL_DYAD(X, Add) VELMO_REAL_DYAD(X, Sub) VELMO_REAL_DYAD(X, Mul) VELMO_REAL_DYAD(X, Div)

enum class RealOp : std::uint8_t {
#define VELMO_REAL_ENUM(name) k##name,
    VELMO_REAL_OPS(VELMO_REAL_ENUM)
#undef VELMO_REAL_ENUM
};

struct RealInstr {
    RealOp op = RealOp::kEnd;
    std::uint16_t i = 0;
    std::uint16_t j = 0;
    std::uint16_t h = 0;
    double k = 0.0;
};

// The frame: the position, then the waiting values, and at its top the
// positions read again.
constexpr std::int32_t kRealBase = 2;
constexpr std::int32_t kRealFrame = 64;
constexpr std::int32_t kRealRead = 8;
// A call's h when the accumulator holds nothing to keep.
constexpr std::uint16_t kNoSpill = 0xffff;

// A call of the real shortcut: its arguments at frame index i on (Call's i)
// or, when gathered, from the frame (from[k] >= 0) and the constants.
struct RealCall {
    AFunctionContext* callee = nullptr;
    void* descriptor = nullptr;
    std::uint16_t count = 0;
    bool gathered = false;
    std::array<std::int32_t, kMaxRealArguments> from{};
    std::array<double, kMaxRealArguments> constants{};
};

// A reference resolved at once into a plain real (Resolve: j the call site,
// i its box) that its callee knows no constant for is resolved by the
// program that owns the code; false when the fast code would leave there.
using RealResolve = bool (*)(void* program, std::int32_t site, std::int32_t box, AEvaluateContext& cx,
                             double& value);

// A reference resolved at once, by call site: its callee is asked for a
// constant first.
struct RealResolvedSite {
    AFunctionContext* callee = nullptr;
    void* descriptor = nullptr;
};

struct RealCode {
    std::vector<RealInstr> code;
    std::vector<RealCall> calls;
    std::vector<RealResolvedSite> resolvedSites;
    RealResolve resolve = nullptr;
    void* program = nullptr;
};

// Runs the real code; done false where the fast code would leave.  Dispatch
// is threaded where the compiler takes the address of a label, a switch
// elsewhere.
AProgram::RealOutcome RunRealCode(const void* data, AEvaluateContext& cx) {
    const RealCode& real = *static_cast<const RealCode*>(data);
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
    static const void* const kTargets[] = {
#define VELMO_REAL_TARGET(name) &&L_##name,
        VELMO_REAL_OPS(VELMO_REAL_TARGET)
#undef VELMO_REAL_TARGET
    };
#define VELMO_REAL_CASE(name) L_##name:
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
    VELMO_REAL_CASE(PNegF)
        frame[ip->h] = acc;
        acc = -frame[ip->i];
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(CheckA)
        if (acc == 0.0 || std::isnan(acc)) return {0.0, false};
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(CheckF)
        if (frame[ip->i] == 0.0 || std::isnan(frame[ip->i])) return {0.0, false};
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(Call) {
        if (ip->h != kNoSpill) frame[ip->h] = acc;
        const RealCall& call = real.calls[ip->j];
        // The accumulator's address is not taken: it may stay in a register.
        double got = 0.0;
        bool done = false;
        if (call.gathered) {
            double arguments[kMaxRealArguments];
            for (std::size_t k = 0; k < call.count; ++k) {
                arguments[k] = call.from[k] >= 0 ? frame[call.from[k]] : call.constants[k];
            }
            done = call.callee->CallReals(call.descriptor, {arguments, call.count}, got);
        } else {
            done = call.callee->CallReals(call.descriptor, {frame + ip->i, call.count}, got);
        }
        if (!done) return {0.0, false};
        acc = got;
        VELMO_REAL_NEXT;
    }
    VELMO_REAL_CASE(Position)
        frame[ip->h] = ip->i == 0 ? cx.fX : cx.fY;
        VELMO_REAL_NEXT;
    VELMO_REAL_CASE(Resolve) {
        if (ip->h != kNoSpill) frame[ip->h] = acc;
        double got = 0.0;
        const RealResolvedSite& site = real.resolvedSites[ip->j];
        if (!site.callee->CallResolvedConstant(site.descriptor, cx, got) &&
            !real.resolve(real.program, ip->j, ip->i, cx, got)) {
            return {0.0, false};
        }
        acc = got;
        VELMO_REAL_NEXT;
    }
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

// A closed program of one real operation on the position and a constant
// (A, B: 0 x, 1 y, 2 the constant), at one position.
template <char Op, int A, int B>
double TinyAt(const double* constant, double x, double y) {
    const double a = A == 0 ? x : A == 1 ? y : *constant;
    const double b = B == 0 ? x : B == 1 ? y : *constant;
    switch (Op) {
    case '+': return a + b;
    case '-': return a - b;
    case '*': return a * b;
    default: return a / b;
    }
}

template <char Op, int A, int B>
double TinyReal(const double* constant, const AEvaluateContext& cx) {
    return TinyAt<Op, A, B>(constant, cx.fX, cx.fY);
}

template <char Op, int A, int B>
void TinyInto(const double* constant, const AEvaluateContext& cx, GeneralValue& result) {
    StoreReal(result, TinyReal<Op, A, B>(constant, cx));
}

// The same at many positions, into values and into plain doubles.
template <char Op, int A, int B>
void TinyMany(const double* constant, std::span<const ARealPoint> positions, GeneralValue* results) {
    const double k = *constant;
    for (std::size_t i = 0; i < positions.size(); ++i)
        StoreReal(results[i], TinyAt<Op, A, B>(&k, positions[i].x, positions[i].y));
}

template <char Op, int A, int B>
void TinyManyReals(const double* constant, std::span<const ARealPoint> positions, double* values) {
    const double k = *constant;
    for (std::size_t i = 0; i < positions.size(); ++i)
        values[i] = TinyAt<Op, A, B>(&k, positions[i].x, positions[i].y);
}

struct TinyFunctions {
    double (*real)(const double*, const AEvaluateContext&);
    void (*into)(const double*, const AEvaluateContext&, GeneralValue&);
    void (*many)(const double*, std::span<const ARealPoint>, GeneralValue*);
    void (*manyReals)(const double*, std::span<const ARealPoint>, double*);
};

template <char Op>
TinyFunctions TinyFunctionsOf(int a, int b) {
#define VELMO_TINY(A, B) \
    {&TinyReal<Op, A, B>, &TinyInto<Op, A, B>, &TinyMany<Op, A, B>, &TinyManyReals<Op, A, B>}
    static constexpr TinyFunctions kFunctions[3][3] = {
        {VELMO_TINY(0, 0), VELMO_TINY(0, 1), VELMO_TINY(0, 2)},
        {VELMO_TINY(1, 0), VELMO_TINY(1, 1), VELMO_TINY(1, 2)},
        {VELMO_TINY(2, 0), VELMO_TINY(2, 1), VELMO_TINY(2, 2)},
    };
#undef VELMO_TINY
    return kFunctions[a][b];
}

// One node on the compile walk's stack, at a stage of its compiling.  A
// chain of a million operators keeps a million of them waiting, so a task
// keeps what is large (the fields known) on a stack beside it.
struct Task {
    AParseNode* node = nullptr;
    std::int32_t startPc = 0;
    std::int32_t raisingAtStart = 0;
    // The node's frames, once they are frames (-1 before and without).
    std::int32_t frame = -1;
    std::int32_t firstFrame = -1;
    std::int32_t jump = -1;
    std::int32_t site = -1;
    std::int32_t foldStart = 0;
    Ref dst;
    Ref left;
    // The fields known where the node starts and where its conditional or
    // framed part starts (entries of the saved fields, -1 for none); what
    // stays known at its end depends on whether the code in between may be
    // skipped.
    std::int32_t fieldsAtStart = -1;
    std::int32_t fieldsAtMiddle = -1;
    std::uint8_t stage = 0;
    bool framed = false;
    bool skips = false;
    // The node's value is resolved at once.
    bool toValue = false;

    explicit Task(AParseNode* n) : node(n) {}
};
static_assert(sizeof(Ref) == 8 && sizeof(Task) <= 64, "a waiting task stays small");

}  // namespace

struct AProgram::Impl {
    std::vector<Instr> code;
    std::vector<Frame> frames;
    std::vector<CallSite> calls;
    std::vector<AParseNode*> opaque;
    std::vector<ADataHandler*> handlers;
    std::vector<XReferenceResolver*> resolvers;
    State state;
    bool running = false;
    Ref result;
    bool blocks = false;
    bool hasFrames = false;
    // The fast code of a program that Run may start without marks (see
    // BuildFast), and the slots of the fields it loads first.
    std::vector<FastInstr> fast;
    bool hasFast = false;
    // The fast code resolves references at once, which may raise where the
    // full code has error frames that the fast code leaves out: any event
    // that leaves the fast code starts the whole program over with its
    // frames.
    bool restartFast = false;
    std::int32_t xSlot = -1;
    std::int32_t ySlot = -1;
    std::vector<std::int32_t> otherFields;  // positions in code
    std::vector<std::uint8_t> constantNums;
    // The real code of the fast code, when it has one (see BuildReal).
    std::unique_ptr<RealCode> real;

    // --- Running -----------------------------------------------------------

    void Exec(State& st, std::int32_t pc, std::int32_t end, AEvaluateContext& cx);
    void Loop(State& st, std::int32_t pc, std::int32_t end, AEvaluateContext& cx);
    void Fail(State& st, const Frame& frame);
    void Call(State& st, CallSite& site, GeneralValue& result, AEvaluateContext& context);
    // The call protocol; `argument` gives the value of an argument that is
    // evaluated.
    template <class ArgumentValue>
    void CallWithValues(CallSite& site, ArgumentValue&& argument, GeneralValue& result, AEvaluateContext& context);
    void WriteResult(const State& st, GeneralValue& out) const;
    // Runs the positions block by block; `store(first, count, reals,
    // integers, marks)` takes the result column of each block.
    template <class Store>
    void RunBlock(AEvaluateContext& cx, std::span<const ARealPoint> positions, Store&& store);
    void BuildFast();
    // The real code of fast code whose value is a real, whose instructions
    // are real arithmetic and shortcut calls, and whose operands are met as
    // a tree leaves them; false for any other.
    bool BuildReal();
    void RunFast(GeneralValue& out, AEvaluateContext& cx);
    std::int32_t RunFastCode(AEvaluateContext& cx);
    double RunFastReal(AEvaluateContext& cx, std::uint8_t* mark);
    // The result of fast code that ran to its end.
    void WriteFastResult(GeneralValue& out) const;
    double FastResultReal(std::uint8_t* mark) const;
    [[gnu::noinline]] double LeaveFastReal(std::int32_t pc, AEvaluateContext& cx, std::uint8_t* mark);
    void LoadFields(AEvaluateContext& cx);
    // Leaves the fast code at an event that may make a special value (a
    // failed division test, a declined shortcut): the slots get their marks
    // (none so far), Loop goes on from `pc` and the result is written.
    [[gnu::noinline]] void LeaveFast(std::int32_t pc, GeneralValue& out, AEvaluateContext& cx);
    [[gnu::noinline]] bool FastCall(CallSite& site, AEvaluateContext& cx);
    // The reference of a resolved call site as a plain real into its
    // unboxed slot; false, with the error state as the resolving leaves it,
    // when the resolving raises or gives anything else.
    [[gnu::noinline]] bool FastResolve(CallSite& site, std::int32_t box, AEvaluateContext& cx);
    // FastResolve's resolving, the plain real into `value`.
    bool ResolveReal(CallSite& site, std::int32_t box, AEvaluateContext& cx, double& value);
    // ResolveReal past the callee's constant.
    bool ResolveWhole(CallSite& site, std::int32_t box, AEvaluateContext& cx, double& value);
    // FastResolve for the real code.
    static bool ResolveForReal(void* program, std::int32_t site, std::int32_t box, AEvaluateContext& cx,
                               double& value);
    // RunFastCode, marked running while references may evaluate other
    // expressions.
    std::int32_t RunFastCodeMarked(AEvaluateContext& cx);
    // A call through the real shortcut that the shortcut declined: the
    // whole call, into the call's box.
    void CallDeclined(State& st, CallSite& site, const Instr& in, AEvaluateContext& cx);

    // --- Compiling ---------------------------------------------------------

    std::vector<std::int32_t> freeNums;
    std::vector<std::int32_t> freeBoxes;
    std::int32_t raisingOps = 0;

    // The slots that already hold a field of the context, by field; only
    // while the code in between runs straight on and hands the context to
    // nothing that could change it.
    using FieldSlots = std::array<std::int32_t, 8>;
    FieldSlots fieldSlots = {-1, -1, -1, -1, -1, -1, -1, -1};
    void ForgetFields() { fieldSlots.fill(-1); }

    // The fields known where waiting tasks started, a stack in the order
    // of the tasks; a snapshot equal to the one on top is shared.
    struct SavedFields {
        FieldSlots slots;
        std::int32_t users = 0;
    };
    std::vector<SavedFields> savedFields;
    std::int32_t SaveFields() {
        if (savedFields.empty() || savedFields.back().slots != fieldSlots) savedFields.push_back({fieldSlots, 0});
        ++savedFields.back().users;
        return static_cast<std::int32_t>(savedFields.size()) - 1;
    }
    const FieldSlots& Saved(std::int32_t index) const { return savedFields[static_cast<std::size_t>(index)].slots; }
    // A task is done with its snapshot; the tasks inside it are done
    // already, so what nobody uses any more is on top.
    void DropSaved(std::int32_t& index) {
        if (index < 0) return;
        --savedFields[static_cast<std::size_t>(index)].users;
        while (!savedFields.empty() && savedFields.back().users == 0) savedFields.pop_back();
        index = -1;
    }

    std::int32_t Emit(Op op, std::int32_t dst = 0, std::int32_t a = 0, std::int32_t b = 0, std::int32_t aux = 0) {
        code.push_back(Instr{op, dst, a, b, aux});
        if (Raises(op)) {
            ++raisingOps;
            ForgetFields();
        }
        return static_cast<std::int32_t>(code.size()) - 1;
    }
    std::int32_t Pc() const { return static_cast<std::int32_t>(code.size()); }

    Ref Allocate(Kind kind) {
        auto& pool = kind == Kind::kBox ? freeBoxes : freeNums;
        Ref ref{.kind = kind};
        if (!pool.empty()) {
            ref.index = pool.back();
            pool.pop_back();
        } else if (kind == Kind::kBox) {
            ref.index = static_cast<std::int32_t>(state.boxes.size());
            ref.fresh = true;
            state.boxes.emplace_back();
        } else {
            ref.index = static_cast<std::int32_t>(state.nums.size());
            ref.fresh = true;
            state.nums.emplace_back();
        }
        return ref;
    }
    void Release(const Ref& ref) {
        if (ref.constant || ref.pinned) return;
        (ref.kind == Kind::kBox ? freeBoxes : freeNums).push_back(ref.index);
    }
    Ref ConstantNum(Kind kind, const Num& value) {
        Ref ref{.kind = kind, .constant = true, .index = static_cast<std::int32_t>(state.nums.size())};
        state.nums.push_back(value);
        constantNums.resize(state.nums.size());
        constantNums.back() = 1;
        return ref;
    }
    Ref ConstantBox(const GeneralValue& value) {
        Ref ref{.kind = Kind::kBox, .constant = true, .index = static_cast<std::int32_t>(state.boxes.size())};
        state.boxes.push_back(value);
        return ref;
    }

    // The box that the last instruction, a call resolving its reference at
    // once, wrote.
    bool ResolvedJustNow(const Ref& ref) const {
        return ref.kind == Kind::kBox && !code.empty() && code.back().op == Op::kCallReals &&
               code.back().dst == ref.index && calls[static_cast<std::size_t>(code.back().aux)].resolved;
    }
    // The box that the last instruction, a call of the shortcut for
    // integers of integer result, wrote.
    bool IntegerCallJustNow(const Ref& ref) const {
        return ref.kind == Kind::kBox && !code.empty() && code.back().op == Op::kCallReals &&
               code.back().dst == ref.index && calls[static_cast<std::size_t>(code.back().aux)].resultKind == Kind::kInt;
    }
    Ref NeedBox(const Ref& ref);
    Ref NeedNum(const Ref& ref, Kind kind);
    Ref Literal(const GeneralValue& value, Kind preferred);
    // Folds a node whose operands are constant; firstFrame is the first of
    // the node's own frames (-1 for none), operands its operands' slots.
    bool Fold(std::int32_t startPc, Ref& dst, std::int32_t firstFrame, std::span<const Ref> operands);
    void Compile(AParseNode* root);
    void Compact();

    // The node families of Compile: each takes the task on top of the walk's
    // stack and either pushes the task of an operand or pops itself and
    // pushes its value's slot.
    // A deque: a long chain's waiting tasks are never copied to grow.
    using Tasks = std::deque<Task>;
    using Results = std::vector<Ref>;
    void CompileLiteral(Task& task, Tasks& tasks, Results& results);
    void CompileOpaque(Task& task, Tasks& tasks, Results& results);
    void CompileDivide(Task& task, Tasks& tasks, Results& results);
    void CompileLogical(Task& task, Tasks& tasks, Results& results);
    void CompileCall(Task& task, Tasks& tasks, Results& results);
    void CompileDyad(Task& task, Tasks& tasks, Results& results);
    void CompileUnary(Task& task, Tasks& tasks, Results& results);
    // Opens the frame placeholder of an arithmetic node; it becomes a frame
    // only when the code inside can raise (CloseFrame answers whether, and
    // makes the frame task.frame).  An error inside a frame skips to the
    // node's end, so only the fields known before the frame stay known
    // there.
    void OpenFrame(Task& task);
    bool CloseFrame(Task& task, Kind kind, const char* operation, std::int32_t divisor);
};

// --- Compiling ---------------------------------------------------------------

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

bool AProgram::Impl::BuildReal() {
    real.reset();
    if (!hasFast || result.kind != Kind::kReal) return false;
    // What each slot holds as the fast code goes: a frame value (the
    // position), a constant, or the value waiting at a depth (the top one in
    // the accumulator, the others in the frame at kRealBase + depth).
    enum class Holds : std::uint8_t { kNothing, kFrame, kConstant, kWaiting };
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
    built->program = this;
    std::int32_t depth = 0;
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
            if (s.index == depth - 1) return Operand{Is::kA, 0, 0.0};
            if (s.index == depth - 2) return Operand{Is::kS, home(s.index), 0.0};
            return Operand{};
        default: return Operand{};
        }
    };
    auto consume = [&](std::int32_t slot) {
        Slot& s = slots[static_cast<std::size_t>(slot)];
        if (s.holds == Holds::kWaiting) s.holds = Holds::kNothing;
    };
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
            return false;
        }
        if (change == 1 && depth > 0) {
            r.op = form(static_cast<int>(r.op) - static_cast<int>(first) + 3);
            r.h = home(depth - 1);
        }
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
                    done = false;
                    break;
                }
                const auto at = static_cast<std::uint16_t>(kRealFrame - kRealRead + read++);
                built->code.push_back({RealOp::kPosition, f.op == FastOp::kFieldX ? std::uint16_t{0} : std::uint16_t{1},
                                       0, at, 0.0});
                slots[static_cast<std::size_t>(f.dst)] = {Holds::kFrame, at, 0.0};
                break;
            }
            position(f.op == FastOp::kFieldX ? Op::kFieldX : Op::kFieldY, f.dst);
            break;
        case FastOp::kDivCheck: {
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
            bool direct = true;
            bool allFrame = true;
            std::int32_t next = depth - waiting;
            std::int32_t firstFrame = -1;
            for (std::size_t k = 0; k < count && done; ++k) {
                const Slot& s = slots[static_cast<std::size_t>(site.arguments[k].ref.index)];
                switch (s.holds) {
                case Holds::kWaiting:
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
            RealInstr r{RealOp::kCall, 0, static_cast<std::uint16_t>(built->calls.size()),
                        depth > 0 ? home(depth - 1) : kNoSpill, 0.0};
            if (waiting == static_cast<std::int32_t>(count)) {
                // The waiting values lie in the frame in order once the
                // accumulator joins them.
                r.i = home(depth - waiting);
            } else if (allFrame && direct) {
                r.i = static_cast<std::uint16_t>(firstFrame < 0 ? 0 : firstFrame);
            } else {
                call.gathered = true;
            }
            for (const Argument& argument : site.arguments) consume(argument.ref.index);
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
        if (kRealBase + deepest > kRealFrame - kRealRead) return false;
    }
    // The value: the one waiting value, or a frame value or constant.
    const Operand value = operand(result.index);
    if (value.is == Is::kA && depth == 1) {
        // in the accumulator
    } else if (depth == 0 && value.is == Is::kF) {
        built->code.push_back({RealOp::kLoadF, value.index, 0, 0, 0.0});
    } else if (depth == 0 && value.is == Is::kK) {
        built->code.push_back({RealOp::kLoadK, 0, 0, 0, value.k});
    } else {
        return false;
    }
    built->code.push_back({RealOp::kEnd, 0, 0, 0, 0.0});
    real = std::move(built);
    return true;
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

[[gnu::always_inline]] inline void AProgram::Impl::WriteFastResult(GeneralValue& out) const {
    const Num& r = state.nums[static_cast<std::size_t>(result.index)];
    if (result.kind == Kind::kInt) {
        SetInteger(out, r.i);
    } else {
        StoreReal(out, r.r);
    }
}

[[gnu::always_inline]] inline double AProgram::Impl::FastResultReal(std::uint8_t* mark) const {
    const Num& r = state.nums[static_cast<std::size_t>(result.index)];
    if (mark != nullptr) *mark = 0;
    return result.kind == Kind::kInt ? static_cast<double>(r.i) : r.r;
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

// --- Running -----------------------------------------------------------------

void AProgram::Impl::Exec(State& st, std::int32_t pc, std::int32_t end, AEvaluateContext& cx) {
    if (!hasFrames) {
        Loop(st, pc, end, cx);
        return;
    }
    const std::size_t base = st.frames.size();
    for (;;) {
        try {
            Loop(st, pc, end, cx);
            return;
        } catch (const kit::Failure&) {
            if (st.frames.size() <= base) throw;
            const Frame& frame = frames[static_cast<std::size_t>(st.frames.back())];
            st.frames.pop_back();
            Fail(st, frame);
            pc = frame.resume;
        } catch (...) {
            st.frames.resize(base);
            throw;
        }
    }
}

void AProgram::Impl::Fail(State& st, const Frame& frame) {
    if (frame.kind == Kind::kBox) {
        GeneralValue& value = st.boxes[static_cast<std::size_t>(frame.dst)];
        value.Release();
        SetNaN(value);
    } else {
        SetNum(st.nums[static_cast<std::size_t>(frame.dst)], 1);
    }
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

#define VELMO_EITHER_SPECIAL(d, x, y)                     \
    if (const std::int32_t m = std::max(x.mark, y.mark)) { \
        SetNum(d, m);                                      \
        break;                                             \
    }

void AProgram::Impl::Loop(State& st, std::int32_t pc, std::int32_t end, AEvaluateContext& cx) {
    Num* n = st.nums.data();
    GeneralValue* bx = st.boxes.data();
    const Instr* program = code.data();
    while (pc < end) {
        const Instr& in = program[pc++];
        switch (in.op) {
        case Op::kNop: break;
        case Op::kFieldX: SetRealNum(n[in.dst], cx.fX); break;
        case Op::kFieldY: SetRealNum(n[in.dst], cx.fY); break;
        case Op::kFieldKey0: SetInt(n[in.dst], cx.fKey0); break;
        case Op::kFieldObject: SetInt(n[in.dst], cx.ObjectIndex()); break;
        case Op::kFieldMode: SetInt(n[in.dst], cx.fMode); break;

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
        case Op::kDivCheck: {
            const Num& y = n[in.a];
            if (y.mark == 0 && (y.r == 0.0 || std::isnan(y.r))) {
                FailDivision();
                SetNum(n[in.dst], 1);
                pc = in.aux;
            }
            break;
        }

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
            if (n[in.a].i == 0) pc = in.aux;
            break;
        case Op::kJumpIfNonZero:
            if (n[in.a].i != 0) pc = in.aux;
            break;
        case Op::kJump: pc = in.aux; break;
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
            if (IsSpecial(v) && in.b == 0) {
                out = v;
                break;
            }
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
            if (XReferenceResolver* resolver = resolvers[static_cast<std::size_t>(in.aux)]) {
                resolver->ResolveInto(bx[in.a], out, cx);
            } else {
                SetNotAvailable(out);
            }
            break;
        }
        case Op::kStrPlus: {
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
                CallDeclined(st, site, in, cx);
                n = st.nums.data();
                bx = st.boxes.data();
                break;
            }
            const std::size_t count = site.arguments.size();
            double arguments[kMaxRealArguments];
            bool plain = true;
            for (std::size_t k = 0; k < count; ++k) {
                const Num& argument = n[site.arguments[k].ref.index];
                plain = plain && argument.mark == 0;
                arguments[k] = ShortcutArgument(argument, site.arguments[k].ref.kind);
            }
            double value = 0.0;
            if (plain && CallShortcut(site, {arguments, count}, cx, value)) {
                const bool integer = site.resultKind == Kind::kInt;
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
        case Op::kTry: st.frames.push_back(in.aux); break;
        case Op::kEndTry: st.frames.pop_back(); break;
        }
    }
}

#undef VELMO_EITHER_SPECIAL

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
    auto evaluate = [&](std::size_t i, GeneralValue& value) {
        const Argument& argument = site.arguments[i];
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

template <class ArgumentValue>
void AProgram::Impl::CallWithValues(CallSite& site, ArgumentValue&& argument, GeneralValue& result,
                                    AEvaluateContext& context) {
    AFunction& node = *site.node;
    AFunctionContext* callee = node.Context();
    ParseNodeBlock& arguments = node.Arguments();
    const std::string& name = node.GetName();
    void* descriptor = node.Descriptor();
    GeneralValueList ownValues;
    const bool shared = !site.valuesInUse;
    GeneralValueList& values = shared ? site.values : ownValues;
    site.valuesInUse = true;
    auto release = [&] {
        values.clear();
        if (shared) site.valuesInUse = false;
    };
    bool entered = false;
    try {
        callee->EnterArguments(name, context, descriptor, arguments);
        entered = true;
        const std::int32_t count = arguments.Count();
        values.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            values.emplace_back();
            if (callee->ArgumentIsEvaluated(i, descriptor) == 0) {
                MakeUnevaluated(values.back(), arguments.At(i));
            } else {
                argument(static_cast<std::size_t>(i), values.back());
            }
        }
        AEvaluateContext working(context);
        if (node.Suffix() == nullptr) {
            callee->CallFunction(name, values, descriptor, working, result);
        } else {
            void* suffixDescriptor = descriptor;
            callee->PrepareSuffix(name, values, &suffixDescriptor, working);
            node.Suffix()->Evaluate(result, context);
        }
        callee->LeaveArguments(name, context, descriptor, arguments);
        release();
    } catch (const kit::Failure&) {
        ERR_Catched();
        release();
        if (entered) callee->LeaveArguments(name, context, descriptor, arguments);
        SetNaN(result);
        ERR_Recover();
    }
}

void AProgram::Impl::WriteResult(const State& st, GeneralValue& out) const {
    if (result.kind == Kind::kBox) {
        out = st.boxes[static_cast<std::size_t>(result.index)];
        return;
    }
    const Num& n = st.nums[static_cast<std::size_t>(result.index)];
    if (n.mark != 0) {
        SetSpecial(out, n.mark);
    } else if (result.kind == Kind::kInt) {
        SetInteger(out, n.i);
    } else {
        StoreReal(out, n.r);
    }
}

// --- Blocks of positions -------------------------------------------------------

namespace {

// Unboxed slots of a block of positions, one column per slot.
struct Columns {
    std::vector<double> r;
    std::vector<std::int32_t> i;
    std::vector<std::int32_t> mark;
    std::size_t slots = 0;

    explicit Columns(std::size_t count)
        : r(count * kBlock), i(count * kBlock), mark(count * kBlock), slots(count) {}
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
        plain = special[a] == 0 && special[b] == 0;
        special[dst] = plain ? 0 : 1;
        break;
    case Op::kDivR:
        plain = special[a] == 0 && special[b] == 0 && failed[dst] == 0;
        special[dst] = plain ? 0 : 1;
        failed[dst] = 0;
        break;
    case Op::kEQI: case Op::kNEI: case Op::kEQR: case Op::kNER:
        plain = special[a] == 0 && special[b] == 0;
        special[dst] = 0;
        break;
    case Op::kNotI: case Op::kNegI: case Op::kNegR: case Op::kBoolI: case Op::kTruncR: case Op::kIntToReal:
        plain = special[a] == 0;
        special[dst] = special[a];
        break;
    default: break;
    }
    return plain;
}

}  // namespace

template <class Store>
void AProgram::Impl::RunBlock(AEvaluateContext& cx, std::span<const ARealPoint> positions, Store&& store) {
    Columns c(state.nums.size());
    // Constants fill their whole column once.
    for (std::size_t s = 0; s < state.nums.size(); ++s) {
        std::fill_n(c.R(static_cast<std::int32_t>(s)), kBlock, state.nums[s].r);
        std::fill_n(c.I(static_cast<std::int32_t>(s)), kBlock, state.nums[s].i);
        std::fill_n(c.M(static_cast<std::int32_t>(s)), kBlock, state.nums[s].mark);
    }
    // The pending error that one position at a time would leave is the one
    // of the last event: the latest position, and in it the latest
    // instruction, that failed a division or changed the pending error in a
    // call.
    struct Event {
        std::int32_t lane = -1;
        std::size_t pc = 0;
        bool division = false;
        kit::ErrorRecord record;
        bool inError = false;
    };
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
        const std::int32_t count = static_cast<std::int32_t>(std::min<std::size_t>(kBlock, positions.size() - first));
        const ARealPoint* p = positions.data() + first;
        Event last;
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
            if (PlainLanes(in, special.data(), failed.data())) {
                // No lane is special: the numbers alone, and no marks.
                switch (in.op) {
#define VELMO_PLAIN(OpName, out, expr)                      \
    case Op::OpName:                                        \
        for (std::int32_t k = 0; k < count; ++k) out[k] = (expr); \
        std::fill_n(dm, count, 0);                          \
        break;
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
                case Op::kFieldKey0: std::fill_n(di, count, cx.fKey0), std::fill_n(dm, count, 0); break;
                case Op::kFieldObject: std::fill_n(di, count, cx.ObjectIndex()), std::fill_n(dm, count, 0); break;
                case Op::kFieldMode: std::fill_n(di, count, cx.fMode), std::fill_n(dm, count, 0); break;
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
                    const bool failed = bm[k] == 0 && (br[k] == 0.0 || std::isnan(br[k]));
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
                double* out = c.R(site.fused);
                std::int32_t* outInteger = c.I(site.fused);
                const bool integer = site.resultKind == Kind::kInt;
                std::int32_t* outMark = c.M(site.fused);
                AFunctionContext* const callee = site.node->Context();
                void* const descriptor = site.node->Descriptor();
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
                    argumentsPlain = argumentsPlain && special[static_cast<std::size_t>(slot)] == 0;
                }
                double arguments[kMaxRealArguments];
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
                    if (done) {
                        if (integer) {
                            outInteger[k] = ShortcutInteger(value);
                        } else {
                            out[k] = value;
                        }
                        outMark[k] = 0;
                        continue;
                    }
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
                    if ((!(kit::PendingError() == untouched) || ERR_InError()) && later(last, k, pc)) {
                        last.lane = k;
                        last.pc = pc;
                        last.division = false;
                        last.record = kit::PendingError();
                        last.inError = ERR_InError();
                    }
                    SetErrorState(before, wasInError);
                }
                special[static_cast<std::size_t>(site.fused)] = anySpecial != 0 ? 1 : 0;
                break;
            }
            default: break;
            }
        }
        if (last.lane >= 0) {
            if (last.division) {
                FailDivision();
            } else {
                SetErrorState(last.record, last.inError || ERR_InError());
            }
        }
        store(first, count, c.R(result.index), c.I(result.index), c.M(result.index));
    }
}

// --- AProgram ------------------------------------------------------------------

AProgram::AProgram() : fImpl(std::make_unique<Impl>()) {}
AProgram::~AProgram() = default;

std::unique_ptr<AProgram> AProgram::Compile(AParseNode* root) {
    std::unique_ptr<AProgram> program(new AProgram);
    program->fImpl->Compile(root);
    program->fClosed = program->fImpl->hasFast && program->fImpl->calls.empty();
    // A program with fast code calls nothing but the real shortcut.
    program->fShortcutsOnly =
        !program->fClosed && program->fImpl->hasFast &&
        std::none_of(program->fImpl->calls.begin(), program->fImpl->calls.end(),
                     [](const CallSite& site) { return site.atContext; });
    program->FindTiny();
    Impl& impl = *program->fImpl;
    program->fRestarts = impl.hasFast && impl.restartFast;
    program->fConstant = program->fClosed && impl.fast.empty() && impl.xSlot < 0 && impl.ySlot < 0 &&
                         impl.otherFields.empty();
    if (program->fConstant) {
        GeneralValue constant;
        program->RunConstant(constant);
        program->fConstantIsReal = !constant.IsSpecial() && constant.TypeCode() == kRealType;
        if (program->fConstantIsReal) program->fConstantReal = constant.RealValue();
    }
    // The real code runs without a frame where the fast code does; where
    // the fast code starts over when it leaves, TryRunFast runs it.
    const bool frameless = program->fClosed || program->fShortcutsOnly;
    if (!program->IsTiny() && (frameless || program->fRestarts) && impl.BuildReal() && frameless) {
        program->fRealEntry = &RunRealCode;
        program->fRealData = impl.real.get();
    }
    program->fRestartsReal = program->fRestarts && impl.real != nullptr;
    return program;
}

void AProgram::FindTiny() {
    const Impl& impl = *fImpl;
    fTinyReal = nullptr;
    fTinyInto = nullptr;
    fTinyMany = nullptr;
    fTinyManyReals = nullptr;
    if (!fClosed || impl.fast.size() != 1 || !impl.otherFields.empty() || impl.result.kind != Kind::kReal) return;
    const FastInstr& f = impl.fast.front();
    if (f.dst != impl.result.index) return;
    // 0 x, 1 y, 2 the constant, 3 anything else.
    auto position = [&](std::int32_t slot) -> std::uint8_t {
        if (slot == impl.xSlot) return 0;
        if (slot == impl.ySlot) return 1;
        return 3;
    };
    char op = 0;
    std::uint8_t a = 3;
    std::uint8_t b = 3;
    switch (f.op) {
    case FastOp::kAddR: op = '+'; a = position(f.a); b = position(f.b); break;
    case FastOp::kSubR: op = '-'; a = position(f.a); b = position(f.b); break;
    case FastOp::kMulR: op = '*'; a = position(f.a); b = position(f.b); break;
    case FastOp::kAddRK: op = '+'; a = position(f.a); b = 2; break;
    case FastOp::kSubRK: op = '-'; a = position(f.a); b = 2; break;
    case FastOp::kMulRK: op = '*'; a = position(f.a); b = 2; break;
    case FastOp::kDivRK: op = '/'; a = position(f.a); b = 2; break;
    case FastOp::kAddKR: op = '+'; a = 2; b = position(f.b); break;
    case FastOp::kSubKR: op = '-'; a = 2; b = position(f.b); break;
    case FastOp::kMulKR: op = '*'; a = 2; b = position(f.b); break;
    default: return;  // a division by a position is checked; the rest is not real arithmetic
    }
    if (a == 3 || b == 3) return;
    TinyFunctions functions{};
    switch (op) {
    case '+': functions = TinyFunctionsOf<'+'>(a, b); break;
    case '-': functions = TinyFunctionsOf<'-'>(a, b); break;
    case '*': functions = TinyFunctionsOf<'*'>(a, b); break;
    default: functions = TinyFunctionsOf<'/'>(a, b); break;
    }
    fTinyReal = functions.real;
    fTinyInto = functions.into;
    fTinyMany = functions.many;
    fTinyManyReals = functions.manyReals;
    fTinyK = f.k;
}


std::size_t AProgram::InstructionCount() const { return fImpl->code.size(); }
bool AProgram::RunsInBlocks() const { return fImpl->blocks; }
bool AProgram::RunsFast() const { return fImpl->hasFast; }

void AProgram::RunConstant(GeneralValue& result) const {
    assert(fConstant);
    fImpl->WriteFastResult(result);
}


std::string AProgram::Listing() const {
    std::string text;
    for (std::size_t pc = 0; pc < fImpl->code.size(); ++pc) {
        const Instr& in = fImpl->code[pc];
        text += std::to_string(pc) + ": op " + std::to_string(static_cast<int>(in.op)) + " dst " +
                std::to_string(in.dst) + " a " + std::to_string(in.a) + " b " + std::to_string(in.b) + " aux " +
                std::to_string(in.aux) + "\n";
    }
    text += "result " + std::to_string(static_cast<int>(fImpl->result.kind)) + " " +
            std::to_string(fImpl->result.index) + "\n";
    return text;
}

void AProgram::Run(GeneralValue& result, AEvaluateContext& context) {
    Impl& impl = *fImpl;
    if (impl.hasFast && !impl.running) {
        impl.RunFast(result, context);
        return;
    }
    if (impl.running) {
        // Met again inside its own run (a function that evaluates the node
        // it was handed): run on slots of its own.
        State own = impl.state;
        own.frames.clear();
        impl.Exec(own, 0, static_cast<std::int32_t>(impl.code.size()), context);
        impl.WriteResult(own, result);
        return;
    }
    impl.running = true;
    struct Done {
        Impl& impl;
        ~Done() {
            impl.running = false;
            impl.state.frames.clear();
        }
    } done{impl};
    if (impl.hasFrames) {
        impl.Exec(impl.state, 0, static_cast<std::int32_t>(impl.code.size()), context);
    } else {
        impl.Loop(impl.state, 0, static_cast<std::int32_t>(impl.code.size()), context);
    }
    impl.WriteResult(impl.state, result);
}

void AProgram::RunClosed(GeneralValue& result, AEvaluateContext& context) {
    assert(fClosed && !fImpl->running);
    if (IsTiny()) {
        RunTinyInto(context, result);
        return;
    }
    fImpl->RunFast(result, context);
}

double AProgram::RunReal(AEvaluateContext& context, std::uint8_t* mark) {
    Impl& impl = *fImpl;
    if (impl.hasFast && !impl.running) return impl.RunFastReal(context, mark);
    GeneralValue value;
    Run(value, context);
    return PlainReal(value, mark);
}

bool AProgram::TryRunShortcuts(GeneralValue& result, AEvaluateContext& context) {
    assert(fShortcutsOnly);
    Impl& impl = *fImpl;
    if (impl.running || impl.RunFastCode(context) >= 0) return false;
    impl.WriteFastResult(result);
    return true;
}

AProgram::RealOutcome AProgram::TryRunRestartingReal(AEvaluateContext& context) const {
    assert(RestartsReal());
    Impl& impl = *fImpl;
    if (impl.running) return {0.0, false};
    // Marked running while references may evaluate other expressions.
    impl.running = true;
    struct Done {
        Impl& impl;
        ~Done() { impl.running = false; }
    } done{impl};
    return RunRealCode(impl.real.get(), context);
}

bool AProgram::TryRunFast(GeneralValue& result, AEvaluateContext& context) {
    assert(fRestarts);
    Impl& impl = *fImpl;
    if (impl.running) return false;
    if (impl.real != nullptr) {
        const RealOutcome real = TryRunRestartingReal(context);
        if (!real.done) return false;
        StoreReal(result, real.value);
        return true;
    }
    if (impl.RunFastCodeMarked(context) >= 0) return false;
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
    AEvaluateContext at(context);
    for (std::size_t k = 0; k < positions.size(); ++k) {
        at.fX = positions[k].x;
        at.fY = positions[k].y;
        Run(results[k], at);
    }
}

void AProgram::RunMany(AEvaluateContext& context, std::span<const ARealPoint> positions, std::span<double> values,
                       std::span<std::uint8_t> marks) {
    std::size_t count = std::min(positions.size(), values.size());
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

void EvaluateEachIntoReals(AEvaluateContext& context, std::span<const ARealPoint> positions,
                           std::span<double> values, std::span<std::uint8_t> marks,
                           const std::function<void(AEvaluateContext&, GeneralValue&)>& evaluate) {
    AEvaluateContext at(context);
    GeneralValue value;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        at.fX = positions[k].x;
        at.fY = positions[k].y;
        evaluate(at, value);
        std::uint8_t mark = 0;
        values[k] = PlainReal(value, mark);
        if (!marks.empty()) marks[k] = mark;
    }
}
