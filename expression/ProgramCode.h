// The insides of a compiled program: its instructions and slots, the fast
// and real codes made of them, and AProgram::Impl.  The builder
// (ProgramBuilder.cpp) writes them and the evaluators run them: the marked
// loop (ProgramLoop.cpp), the fast code (ProgramFastCode.cpp), the real code
// (ProgramRealCode.cpp) and the blocks of positions (ProgramBlocks.cpp).
// Only those files and AProgram.cpp include it.
#pragma once

#include "expression/AProgram.h"

#include "expression/AEvaluateContext.h"
#include "expression/AFunctionContext.h"
#include "expression/AParseNode.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"
#include "expression/ExpressionWriting.h"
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
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace programcode {

using namespace expr;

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

inline std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
inline std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

// The real shortcut of a call site, with the evaluation context where the
// callee asked for it.
// The callee and descriptor are the site's node's, taken beforehand.
// How a site's shortcut is asked, a reference resolved at once left aside.
inline AProgram::SingleCall::Way ShortcutWayOf(const CallSite& site) {
    return site.integers    ? AProgram::SingleCall::kIntegers
           : site.atContext ? AProgram::SingleCall::kRealsAt
                            : AProgram::SingleCall::kReals;
}
inline bool CallShortcut(const CallSite& site, AFunctionContext* callee, void* descriptor,
                         std::span<const double> arguments, AEvaluateContext& cx, double& value) {
    return CallShortcutBy(ShortcutWayOf(site), callee, descriptor, arguments, cx, value);
}
inline bool CallShortcut(const CallSite& site, std::span<const double> arguments, AEvaluateContext& cx,
                         double& value) {
    return CallShortcut(site, site.node->Context(), site.node->Descriptor(), arguments, cx, value);
}

// An unboxed argument of a shortcut call as the shortcut takes it.
inline double ShortcutArgument(const Num& n, Kind kind) {
    return kind == Kind::kInt ? static_cast<double>(n.i) : n.r;
}


// What resolving a call's value gives, as the resolving instruction gives
// it: for a resolved call site whose shortcut declined.
inline void ResolveDeclined(const CallSite& site, GeneralValue& value, AEvaluateContext& cx) {
    if (!site.resolved) return;
    const GeneralValue reference = value;
    value.Release();
    site.resolver->ResolveInto(reference, value, cx);
}

inline int CompareTexts(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    const int c = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (c != 0) return c < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

inline std::string TextOrSpecial(const GeneralValue& value) {
    return IsSpecial(value) ? SpecialText(value) : TextOf(value);
}

// The pending error that an arithmetic node leaves when an error ends there.
inline void NoteArithmeticFailure(int messageId, const char* operation) {
    ERR_Catched();
    kit::ErrorRecord& error = kit::PendingError();
    // A formula that leads back to itself through an operand, or down a
    // chain too long, keeps the message that names the loop or the chain;
    // "an error occurred while adding" would say nothing of it.
    if (error.code == AParser::kErrorCode &&
        (error.messageId == kSelfReferenceMessage || error.messageId == kChainTooLongMessage)) {
        ERR_Recover();
        return;
    }
    error.severity = AParser::kErrorSeverity;
    error.code = AParser::kErrorCode;
    error.messageId = static_cast<std::uint16_t>(messageId);
    for (std::string& arg : error.args) arg.clear();
    if (operation != nullptr) error.args[0] = operation;
    ERR_Recover();
}

// Puts the pending error record and the in-error mark back as they were.
inline void SetErrorState(const kit::ErrorRecord& record, bool inError) {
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
inline void FailDivision() {
    try {
        kit::Raise(AParser::kErrorSeverity, AParser::kErrorCode, kDivisionByZeroMessage);
    } catch (const kit::Failure&) {
        NoteArithmeticFailure(kDivisionByZeroMessage, nullptr);
    }
}

inline void SetNum(Num& n, std::int32_t mark) {
    n.mark = mark;
    n.i = 0;
    n.r = 0.0;
}
// A slot is read as its kind says, so the other number is left as it is.
inline void SetInt(Num& n, std::int32_t value) {
    n.mark = 0;
    n.i = value;
}
inline void SetRealNum(Num& n, double value) {
    n.mark = 0;
    n.r = value;
}

inline void Box(const Num& n, Kind kind, GeneralValue& value) {
    if (n.mark != 0) {
        value.Release();
        value.SetSpecial(n.mark);
    } else if (kind == Kind::kInt) {
        value.SetInteger(n.i);
    } else {
        value.SetReal(n.r);
    }
}

inline bool IsPlainNumberKind(Op op) {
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

inline bool Raises(Op op) {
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
AProgram::RealOutcome RunRealCode(const void* data, AEvaluateContext& cx);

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

}  // namespace programcode

struct AProgram::Impl {
    using Op = programcode::Op;
    using Kind = programcode::Kind;
    using Num = programcode::Num;
    using Instr = programcode::Instr;
    using Ref = programcode::Ref;
    using Frame = programcode::Frame;
    using CallSite = programcode::CallSite;
    using State = programcode::State;
    using FastInstr = programcode::FastInstr;
    using RealCode = programcode::RealCode;
    using Task = programcode::Task;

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
        if (programcode::Raises(op)) {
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

[[gnu::always_inline]] inline void AProgram::Impl::WriteFastResult(GeneralValue& out) const {
    const Num& r = state.nums[static_cast<std::size_t>(result.index)];
    if (result.kind == Kind::kInt) {
        expr::SetInteger(out, r.i);
    } else {
        expr::StoreReal(out, r.r);
    }
}

[[gnu::always_inline]] inline double AProgram::Impl::FastResultReal(std::uint8_t* mark) const {
    const Num& r = state.nums[static_cast<std::size_t>(result.index)];
    if (mark != nullptr) *mark = 0;
    return result.kind == Kind::kInt ? static_cast<double>(r.i) : r.r;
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
        expr::SetNaN(result);
        ERR_Recover();
    } catch (...) {
        // Memory that ran out passes on, with the context as it was.
        release();
        if (entered) callee->LeaveArguments(name, context, descriptor, arguments);
        throw;
    }
}
