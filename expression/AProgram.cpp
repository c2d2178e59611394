// AProgram: compiling, the one-instruction programs that run without code,
// and running one position through the fast code or the marked loop.
#include "expression/AProgram.h"

#include "expression/ExpressionWriting.h"
#include "expression/ProgramCode.h"

using namespace expr;
using namespace programcode;

namespace {

// A closed program of one real operation on the position and a constant
// (A, B: 0 x, 1 y, 2 the constant), at one position.
template <char Op, int A, int B>
double TinyAt(const double* constant, double x, double y) {
    // Op, A and B are template arguments, so each instantiation keeps one operation and one pair
    // of operands and nothing is chosen at run time. The default case is the division. It is taken
    // without a test of the divisor, and FindTiny picks it only where the divisor is the constant.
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
    // The constant is read once into a local. The stores below write doubles through a pointer,
    // and through the original pointer the compiler would have to assume that each store might
    // change the constant and load it again.
    const double k = *constant;
    for (std::size_t i = 0; i < positions.size(); ++i)
        values[i] = TinyAt<Op, A, B>(&k, positions[i].x, positions[i].y);
}

// One set of instantiations for the same operation and operands. FindTiny sets or clears the
// program's four pointers together, which is why IsTiny may test fTinyReal alone.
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
    // Rows are the left operand, columns the right one, both numbered as in TinyAt. For x - 3 the
    // caller passes a 0 and b 2 and gets the functions of TinyAt<'-', 0, 2>. Both indexes must be
    // 0 to 2: FindTiny returns before the lookup when either is 3.
    static constexpr TinyFunctions kFunctions[3][3] = {
        {VELMO_TINY(0, 0), VELMO_TINY(0, 1), VELMO_TINY(0, 2)},
        {VELMO_TINY(1, 0), VELMO_TINY(1, 1), VELMO_TINY(1, 2)},
        {VELMO_TINY(2, 0), VELMO_TINY(2, 1), VELMO_TINY(2, 2)},
    };
#undef VELMO_TINY
    return kFunctions[a][b];
}

}  // namespace

// --- AProgram ------------------------------------------------------------------

AProgram::AProgram() : fImpl(std::make_unique<Impl>()) {}
AProgram::~AProgram() = default;

// Builds the instructions first and then derives the flags that tell callers which way of running
// applies. The order matters, since later flags read earlier ones: FindTiny needs fClosed, the
// real code is built only when the program is not tiny, and fRestartsReal looks at what BuildReal
// left behind.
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
    // With no fast instruction left and no slot filled from the position or another field, the
    // result slot already holds its final value when compiling ends. RunConstant only writes that
    // slot out. It asserts fConstant, so the flag has to be set before the call below.
    program->fConstant = program->fClosed && impl.fast.empty() && impl.xSlot < 0 && impl.ySlot < 0 &&
                         impl.otherFields.empty();
    if (program->fConstant) {
        GeneralValue constant;
        program->RunConstant(constant);
        // Integers and special values are left out, so ConstantReal answers false for them and the
        // caller has to take the value from RunConstant.
        program->fConstantIsReal = !constant.IsSpecial() && constant.TypeCode() == kRealType;
        if (program->fConstantIsReal) program->fConstantReal = constant.RealValue();
    }
    // The real code runs without a frame where the fast code does; where
    // the fast code starts over when it leaves, TryRunFast runs it.
    const bool frameless = program->fClosed || program->fShortcutsOnly;
    // The order of the tests carries meaning. BuildReal also runs for a program that restarts, and
    // the last test then keeps fRealEntry null while impl.real stays for fRestartsReal below.
    // Putting frameless first would leave such programs without real code.
    if (!program->IsTiny() && (frameless || program->fRestarts) && impl.BuildReal() && frameless) {
        program->fRealEntry = &RunRealCode;
        program->fRealData = impl.real.get();
    }
    program->fRestartsReal = program->fRestarts && impl.real != nullptr;
    // One instruction leaves the call's arguments constant.
    program->fSingleCall = !impl.hasFast && !impl.hasFrames && impl.code.size() == 1 &&
                           impl.code.front().op == Op::kCallReals && impl.result.kind == Kind::kBox &&
                           impl.result.index == impl.code.front().dst &&
                           impl.calls[static_cast<std::size_t>(impl.code.front().aux)].arguments.size() <=
                               kMaxRealArguments;
    if (program->fSingleCall) {
        const CallSite& site = impl.calls[static_cast<std::size_t>(impl.code.front().aux)];
        // SingleCall owns nothing it points to. The running flag and the number slots belong to
        // Impl, and the callee and descriptor are taken from the call's node, so this run is
        // usable only while the program and its tree live.
        auto run = std::make_unique<SingleCall>();
        run->running = &impl.running;
        run->callee = site.node->Context();
        run->descriptor = site.node->Descriptor();
        // A resolved call takes its own way whatever else the site says; ShortcutWayOf is asked
        // only for the others.
        run->way = site.resolved ? SingleCall::kResolved : ShortcutWayOf(site);
        run->integerResult = site.resultKind == Kind::kInt;
        static_assert(SingleCall::kMostArguments == kMaxRealArguments);
        run->count = site.arguments.size();
        // The slots stay where they are: the state's numbers are laid out
        // when the program is built.
        for (std::size_t k = 0; k < run->count; ++k) {
            const Num& argument = impl.state.nums[static_cast<std::size_t>(site.arguments[k].ref.index)];
            run->arguments[k] = {&argument.r, &argument.i, &argument.mark, site.arguments[k].ref.kind == Kind::kInt};
        }
        program->fSingleRun = std::move(run);
    }
    program->fHeldValue = !impl.hasFast && impl.code.empty() && impl.result.kind == Kind::kBox;
    // AExpression::Evaluate tries a single call before the other ways.
    assert(!program->fSingleCall || (!program->IsTiny() && program->fRealEntry == nullptr &&
                                      !program->fRestartsReal && !program->fHeldValue));
    return program;
}

// Recognises a closed program whose single fast instruction is real arithmetic on x, y and a
// constant, and picks the matching functions. The pointers are cleared first, so each early return
// below leaves the program not tiny.
void AProgram::FindTiny() {
    const Impl& impl = *fImpl;
    fTinyReal = nullptr;
    fTinyInto = nullptr;
    fTinyMany = nullptr;
    fTinyManyReals = nullptr;
    if (!fClosed || impl.fast.size() != 1 || !impl.otherFields.empty() || impl.result.kind != Kind::kReal) return;
    const FastInstr& f = impl.fast.front();
    // The instruction has to write the slot that the program returns; otherwise its value is not
    // the result.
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
    // An RK form has its slot in f.a and the constant on the right, a KR form has its slot in f.b
    // and the constant on the left. The side matters for subtraction: 5 - y is kSubKR and gives a
    // 2, b 1, while y - 5 is kSubRK and gives a 1, b 2. For x * x both slots are xSlot, so a and b
    // are both 0.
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
    // The forms on two slots copy f.k as well, but their result does not depend on it.
    fTinyK = f.k;
}


std::size_t AProgram::InstructionCount() const { return fImpl->code.size(); }
bool AProgram::RunsInBlocks() const { return fImpl->blocks; }
bool AProgram::RunsFast() const { return fImpl->hasFast; }

bool AProgram::IgnoresObject() const {
    const Impl& impl = *fImpl;
    // The lambda answers true for an instruction that may see the object, and one such instruction
    // is enough to make the whole answer false.
    return std::none_of(impl.code.begin(), impl.code.end(), [&impl](const Instr& in) {
        switch (in.op) {
        case Op::kFieldObject: case Op::kCall: case Op::kOpaque: return true;
        case Op::kCallReals: {
            // A shortcut of the arguments alone gives what the whole call
            // gives for them; one at the context may read the object.
            const CallSite& site = impl.calls[static_cast<std::size_t>(in.aux)];
            return site.atContext || site.integers || site.resolved;
        }
        default: return false;
        }
    });
}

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
    // The fast code is taken only when no marked run of this program is under way. A nested run
    // goes to the branch below instead.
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
    // The guard also works when the run raises. Without it the flag would stay set, and each later
    // Run would skip the fast code and copy the whole state.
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

int AProgram::TryRunSingleCallNumber(double& number, GeneralValue& result, AEvaluateContext& context) const {
    assert(fSingleCall);
    return RunSingleCallNumber(*fSingleRun, number, result, context);
}

bool AProgram::TryRunSingleCall(GeneralValue& result, AEvaluateContext& context) const {
    double number = 0.0;
    switch (TryRunSingleCallNumber(number, result, context)) {
        // The integer travels in a double, which holds each 32-bit integer exactly, so the cast
        // back loses nothing.
        case 1: SetInteger(result, static_cast<std::int32_t>(number)); return true;
        case 2: StoreReal(result, number); return true;
        case 3: return true;
        default: return false;
    }
}

const GeneralValue& AProgram::HeldValue() const {
    assert(fHeldValue);
    return fImpl->state.boxes[static_cast<std::size_t>(fImpl->result.index)];
}

void AProgram::RunHeldValue(GeneralValue& result) const {
    assert(fHeldValue);
    result = fImpl->state.boxes[static_cast<std::size_t>(fImpl->result.index)];
}

double AProgram::RunReal(AEvaluateContext& context, std::uint8_t* mark) {
    Impl& impl = *fImpl;
    // This is the same test as in Run. When it fails, Run makes the choice between the marked loop
    // and a copy of the state, and the boxed value is unpacked afterwards.
    if (impl.hasFast && !impl.running) return impl.RunFastReal(context, mark);
    GeneralValue value;
    Run(value, context);
    return PlainReal(value, mark);
}

void EvaluateEachIntoReals(AEvaluateContext& context, std::span<const ARealPoint> positions,
                           std::span<double> values, std::span<std::uint8_t> marks,
                           const std::function<void(AEvaluateContext&, GeneralValue&)>& evaluate) {
    // One copy is moved from position to position, so the caller's context keeps its place even
    // when evaluate raises. The value is reused as well, so evaluate has to write it each time;
    // otherwise the result of the position before would be stored again.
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
