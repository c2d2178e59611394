/*
 * Keeps a formula as text, parses it into a tree on demand and evaluates it by the cheapest way
 * its compiled program allows. Evaluation tries fast code first; whatever declines starts over in
 * Guarded, which builds the tree, detects loops and overlong chains and turns failures into NaN.
 * fBusy marks an expression that is running, and the per-thread AEvaluationChain records which
 * ones are nested. The tree belongs to the expression and matches its current text, owner and
 * result handler, so a change to one of these discards it and the next use parses again.
 */
#include "expression/AExpression.h"

#include "expression/AEvaluateContext.h"
#include "expression/AEvaluationChain.h"
#include "expression/AParseNode.h"
#include "expression/AParser.h"
#include "expression/AProgram.h"
#include "expression/ExpressionValues.h"
#include "expression/ExpressionWriting.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AStream.h"
#include "geometry/ARealPoint.h"
#include "kit/core/err.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <vector>

using namespace expr;

namespace {

// The flags with which a tree is built for evaluation: every context takes
// part.
constexpr std::int32_t kAllFlags = 0x7fff;

// Only the letters a to z are raised and the whole text must match: "$n/a" becomes "$N/A" and
// counts, while "$NA+1" or a leading blank does not.
bool StandsForNotAvailable(const std::string& text) {
    std::string upper = text;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper == "$N/A" || upper == "$NA";
}

// Stream format versions from which the result type is stored.
constexpr int kTypedExpressionVersion = 46;

// Registers the factory that makes expressions out of "Expr" records.
const bool gRegistered = [] {
    RegisterStreamFactory([]() -> XSaveable* { return new AExpression(); }, AStreamTag("Expr"));
    return true;
}();

}  // namespace

namespace {

// One namer serves the whole process, whereas the chain itself is kept per thread.
AEvaluationChain::Namer gNamer = nullptr;

std::string NameInLoop(const AExpression& expression) {
    std::string name = gNamer != nullptr ? gNamer(expression) : std::string();
    return name.empty() ? "\"" + expression.Text() + "\"" : name;
}

}  // namespace

void AEvaluationChain::SetNamer(Namer namer) { gNamer = namer; }

// With A, B and C under way, A outermost, and B closing, the list reads C, B, A. B is found when
// the list has two entries, so the text runs from entry 1 down to entry 0 and ends with B again:
// "B -> C -> B". A led to the loop but is no part of it, so it is left out.
std::string AEvaluationChain::DescribeLoop(const AExpression& closing) {
    // The links from the innermost outwards, to the outermost of the
    // closing expression.
    std::vector<const AExpression*> loop;
    std::size_t outermost = 0;
    bool found = false;
    for (const Link* link = sInnermost; link != nullptr; link = link->fOuter) {
        loop.push_back(link->fExpression);
        if (link->fExpression == &closing) {
            // The size after the push is one past the link's index, which suits the countdown
            // below. A later match overwrites an earlier one, so the outermost link wins.
            outermost = loop.size();
            found = true;
        }
    }
    std::string text;
    if (found) {
        for (std::size_t k = outermost; k-- > 0;) text += NameInLoop(*loop[k]) + " -> ";
    }
    return text + NameInLoop(closing);
}

void AEvaluationChain::Cut(const AExpression& next) {
    // The first cut keeps its text: formulas failing on the way back out find sCut set and leave
    // the named chain alone.
    if (sCut) return;
    sCut = true;
    // The links from the outermost inwards.
    std::vector<const AExpression*> links;
    links.reserve(static_cast<std::size_t>(sDepth));
    for (const Link* link = sInnermost; link != nullptr; link = link->fOuter) links.push_back(link->fExpression);
    std::reverse(links.begin(), links.end());
    // The first three and the last two stand for a long chain.
    constexpr std::size_t kHead = 3, kTail = 2;
    sCutChain.clear();
    for (std::size_t k = 0; k < links.size(); ++k) {
        // With 1000 links, k jumps from 3 to 997 and the loop's increment makes it 998, so links 1
        // to 3, the dots and links 999 and 1000 are named before the closing expression. Six links
        // are written in full, because the dots would replace just one name; from seven on they
        // replace at least two.
        if (k == kHead && links.size() > kHead + kTail + 1) {
            sCutChain += "... -> ";
            k = links.size() - kTail - 1;
            continue;
        }
        sCutChain += NameInLoop(*links[k]) + " -> ";
    }
    sCutChain += NameInLoop(next);
    sCutOrigin = links.empty() ? next.Text() : links.front()->Text();
}

AExpression::AExpression(XFunctionAware* owner, ADataHandler* resultHandler)
    : fOwner(owner), fResultHandler(resultHandler) {}

// The copy takes the text, the owner and the handler but not the tree: each expression deletes its
// own tree, so sharing one would free it twice.
AExpression::AExpression(const AExpression& other)
    : AObject(other), XSaveable(other), fOwner(other.fOwner), fResultHandler(other.fResultHandler) {
    std::string text;
    other.GetText(text);
    AExpression::SetText(text);
}

AExpression::~AExpression() { AExpression::DiscardTree(); }

// Without force, a text that stands for "not available" gives null and is not parsed. The parse
// result overwrites fTree without deleting the old tree, so none may be held when this is called.
AParseNode* AExpression::ParseTree(bool force) {
    if (!force && StandsForNotAvailable(fText)) return nullptr;
    AParser parser(fText, fOwner, kAllFlags);
    fTree = parser.Parse(fResultHandler);
    return fTree;
}

// A first evaluation has no tree yet and falls through to EvaluateCompiled and from there to
// Guarded, which builds it. A busy expression takes the same route, so that the loop is reported
// there instead of being run again.
void AExpression::Evaluate(AEvaluateContext& context, GeneralValue& result) {
    // Plain arithmetic, and calls of pure shortcuts until one declines,
    // can neither fail past their own nodes nor meet this expression again:
    // no busy mark and no error frame.
    if (fTree != nullptr && fBusy == 0) {
        if (const AProgram* program = fTree->CompiledProgram()) {
            // One call has no fast code, so none of the ways below is its.
            if (program->IsSingleCall()) {
                // A call that declines leaves the whole chain of choices and goes on to
                // EvaluateCompiled below.
                if (RunSingleCall(*program, context, result)) return;
            } else if (program->IsTiny()) {
                program->RunTinyInto(context, result);
                return;
            } else if (program->RunsReal()) {
                EvaluateRealCode(*program, context, result);
                return;
            } else if (program->RestartsReal()) {
                EvaluateRestartingReal(*program, context, result);
                return;
            } else if (program->IsHeldValue()) {
                program->RunHeldValue(result);
                return;
            }
        }
    }
    EvaluateCompiled(context, result);
}

AExpression::Written AExpression::EvaluateForWriting(AEvaluateContext& context, GeneralValue& result, double& number,
                                                    const GeneralValue*& held) {
    return EvaluateForWritingInline(context, result, number, held);
}

// The answer 1 means an integer carried in the double, which holds every 32-bit value exactly, and
// 2 means a real. Any other nonzero answer counts as done with nothing stored here, and 0 sends
// the caller on to the next way.
bool AExpression::RunSingleCall(const AProgram& program, AEvaluateContext& context, GeneralValue& result) {
    double number = 0.0;
    const int written = TryRunSingleCallBusy(program, context, number, result);
    if (written == 1) {
        SetInteger(result, static_cast<std::int32_t>(number));
    } else if (written == 2) {
        StoreReal(result, number);
    }
    return written != 0;
}

// References resolved in the real code may lead back here: busy meanwhile.
// Whatever makes the real code leave, the guarded run starts over, as it
// does after TryRunFast.
[[gnu::always_inline]] inline bool AExpression::RunRestartingReal(const AProgram& program, AEvaluateContext& context, double& value) {
    // No room on the chain counts as declining; the guarded run then meets the same condition and
    // reports it.
    if (AEvaluationChain::Full()) return false;
    const AEvaluationChain::Link link(this);
    fBusy = 1;
    // The mark is cleared in a destructor, so it also goes when the real code throws. Left set, it
    // would make the next evaluation look like a self-reference.
    struct Idle {
        std::int32_t& busy;
        ~Idle() { busy = 0; }
    } idle{fBusy};
    const AProgram::RealOutcome real = program.TryRunRestartingReal(context);
    // Written even when the run was left early, so callers may use the value only after a true
    // answer.
    value = real.value;
    return real.done;
}

void AExpression::EvaluateRestartingReal(const AProgram& program, AEvaluateContext& context, GeneralValue& result) {
    double value = 0.0;
    if (RunRestartingReal(program, context, value)) {
        StoreReal(result, value);
        return;
    }
    // Goes straight to the guarded run, passing over the further fast attempts that
    // EvaluateCompiled would make.
    EvaluateGuarded(context, result);
}

// Out of line, so that a tiny program's way through Evaluate keeps no
// registers.
void AExpression::EvaluateRealCode(const AProgram& program, AEvaluateContext& context, GeneralValue& result) {
    const AProgram::RealOutcome real = program.TryRunReal(context);
    if (real.done) {
        StoreReal(result, real.value);
        return;
    }
    // Unlike the restarting kind, this code ran without a busy mark or a link, and
    // EvaluateCompiled may still find a quicker way than the guarded run.
    EvaluateCompiled(context, result);
}

void AExpression::EvaluateCompiled(AEvaluateContext& context, GeneralValue& result) {
    // A program there is no memory for is compiled again inside the guard,
    // whose frame ends the language's error as the context asks.
    if (AProgram* compiled = fTree != nullptr && fBusy == 0 ? fTree->TryProgram() : nullptr) {
        AProgram& program = *compiled;
        if (program.IsClosed()) {
            // A closed program needs neither busy mark nor link, and its outcome is final: no
            // guarded run follows.
            program.RunClosed(result, context);
            return;
        }
        // Calls of pure shortcuts neither raise nor meet this expression
        // again until one declines; then the whole run starts over guarded.
        if (program.IsClosedButForShortcuts() && program.TryRunShortcuts(result, context)) return;
        // References resolved in the fast code may lead back here: busy
        // meanwhile.  Whatever makes the fast code leave, the guarded run
        // starts over.
        if (program.RestartsFast() && !AEvaluationChain::Full()) {
            // The answer outlives the inner block on purpose. The link and the busy mark must be
            // gone before EvaluateGuarded starts, or it would find fBusy set and report a
            // self-reference that does not exist.
            bool done = false;
            {
                const AEvaluationChain::Link link(this);
                fBusy = 1;
                struct Idle {
                    std::int32_t& busy;
                    ~Idle() { busy = 0; }
                } idle{fBusy};
                done = program.TryRunFast(result, context);
            }
            if (done) return;
        }
    }
    EvaluateGuarded(context, result);
}

// Runs the tree's program under the busy mark and a chain link, and calls failed to put NaN in the
// result when that is not possible. A text that yields no tree gives NaN with nothing raised here,
// quiet or not, except when memory ran out. Later failures end here in a quiet context and are
// passed outwards in any other.
template <class Run, class Failed>
void AExpression::Guarded(AEvaluateContext& context, Run&& run, Failed&& failed) {
    AParseNode* tree = BuildTree(true);
    if (tree == nullptr) {
        failed();
        // A formula that found no memory to be read is no value's failure:
        // the memory error passes on to the command's frames, which show
        // the memory alert.
        if (AParser::RanOutOfMemory(kit::PendingError())) {
            ERR_Clear();
            throw std::bad_alloc();
        }
        return;
    }
    // Restored rather than zeroed after a failure: when this expression was reached through a
    // loop, the mark belongs to the outer evaluation still running. The errors raised below are
    // inside the try as well, so failed may be called twice and has to tolerate that.
    const std::int32_t busyBefore = fBusy;
    try {
        // Tested before the chain's length, so L1.K -> L2.K -> L1.K is reported as a loop at its
        // second meeting with L1.K, not as a chain of 1000 links.
        if (fBusy != 0) {
            // Reached again through a chain of references that leads back
            // here: cut the chain off.
            failed();
            if (context.fQuiet == 0) {
                kit::Raise(AParser::kErrorSeverity, AParser::kErrorCode, kSelfReferenceMessage, fText,
                           AEvaluationChain::DescribeLoop(*this));
            }
            return;
        }
        // Also true once the evaluation was cut, whatever the depth is by then. At the bound
        // itself, 1000 formulas are under way and the next one is refused.
        if (AEvaluationChain::Full()) {
            // Too many formulas inside each other (a chain of layers each
            // naming the next): cut off before the stack runs out.
            failed();
            AEvaluationChain::Cut(*this);
            if (context.fQuiet == 0) {
                kit::Raise(AParser::kErrorSeverity, AParser::kErrorCode, kChainTooLongMessage,
                           AEvaluationChain::CutOrigin(), AEvaluationChain::CutChain(),
                           std::to_string(AEvaluationChain::kMostLinks));
            }
            return;
        }
        // Lives until the try block is left, so it is already off the chain when a handler below
        // runs. If it was the outermost link, that also ends the cut.
        const AEvaluationChain::Link link(this);
        fBusy = 1;
        run(tree);
        fBusy = 0;
    } catch (const kit::Failure&) {
        ERR_Catched();
        fBusy = busyBefore;
        failed();
        // A quiet context keeps the NaN and drops the error. Otherwise the error travels on, and
        // each guarded evaluation around this one sets its own result to NaN in turn.
        if (context.fQuiet != 0) {
            ERR_Recover();
            return;
        }
        ERR_Propagate();
    } catch (...) {
        // Memory that ran out passes on to the command's frames.
        fBusy = busyBefore;
        // The result is not set to NaN on this path; it keeps whatever it held.
        throw;
    }
}

void AExpression::EvaluateGuarded(AEvaluateContext& context, GeneralValue& result) {
    Guarded(
        context, [&](AParseNode* tree) { tree->Program().Run(result, context); }, [&] { SetNaN(result); });
}

// The same choice of ways as Evaluate for callers that want a bare double. The optional mark tells
// what the double stands for: 0 for a number, kNaN after a failure. Single calls and held values
// have no branch of their own here and go on to EvaluateRealCompiled.
double AExpression::EvaluateReal(AEvaluateContext& context, std::uint8_t* mark) {
    if (fTree != nullptr && fBusy == 0) {
        if (const AProgram* program = fTree->CompiledProgram()) {
            if (program->IsTiny()) {
                if (mark != nullptr) *mark = 0;
                return program->RunTinyReal(context);
            }
            if (program->RunsReal()) return EvaluateRealCode(*program, context, mark);
            if (program->RestartsReal()) return EvaluateRestartingReal(*program, context, mark);
        }
    }
    return EvaluateRealCompiled(context, mark);
}

double AExpression::EvaluateRestartingReal(const AProgram& program, AEvaluateContext& context, std::uint8_t* mark) {
    double value = 0.0;
    if (RunRestartingReal(program, context, value)) {
        if (mark != nullptr) *mark = 0;
        return value;
    }
    return EvaluateRealGuarded(context, mark);
}

double AExpression::EvaluateRealCode(const AProgram& program, AEvaluateContext& context, std::uint8_t* mark) {
    const AProgram::RealOutcome real = program.TryRunReal(context);
    if (real.done) {
        if (mark != nullptr) *mark = 0;
        return real.value;
    }
    return EvaluateRealCompiled(context, mark);
}

// Makes no attempt with TryRunFast, unlike EvaluateCompiled: a program that is not closed and
// whose shortcuts decline goes directly to the guarded run.
double AExpression::EvaluateRealCompiled(AEvaluateContext& context, std::uint8_t* mark) {
    if (AProgram* compiled = fTree != nullptr && fBusy == 0 ? fTree->TryProgram() : nullptr) {
        AProgram& program = *compiled;
        if (program.IsClosed()) return program.RunClosedReal(context, mark);
        double value = 0.0;
        if (program.IsClosedButForShortcuts() && program.TryRunShortcutsReal(context, mark, value)) return value;
    }
    return EvaluateRealGuarded(context, mark);
}

double AExpression::EvaluateRealGuarded(AEvaluateContext& context, std::uint8_t* mark) {
    double value = 0.0;
    Guarded(
        context, [&](AParseNode* tree) { value = tree->Program().RunReal(context, mark); },
        [&] {
            value = std::numeric_limits<double>::quiet_NaN();
            if (mark != nullptr) *mark = valuetype::kNaN;
        });
    return value;
}

void AExpression::EvaluatePositions(AEvaluateContext& context, std::span<const ARealPoint> positions,
                                    std::span<GeneralValue> results) {
    // Positions without a place for their value are left out.
    positions = positions.first(std::min(positions.size(), results.size()));
    AParseNode* tree = BuildTree(true);
    AProgram* program = tree != nullptr ? tree->TryProgram() : nullptr;
    // A busy expression or a full chain also takes the loop below, where Evaluate deals with it
    // position by position.
    if (program != nullptr && fBusy == 0 && program->RunsInBlocks() && !AEvaluationChain::Full()) {
        // Plain arithmetic raises nothing that reaches this level.
        const AEvaluationChain::Link link(this);
        fBusy = 1;
        program->RunMany(context, positions, results);
        fBusy = 0;
        return;
    }
    // A copy, so that the caller's fX and fY survive. It serves all positions in turn, so other
    // changes made to it during one evaluation carry over to the next.
    AEvaluateContext at(context);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        at.fX = positions[i].x;
        at.fY = positions[i].y;
        Evaluate(at, results[i]);
    }
}

void AExpression::EvaluatePositions(AEvaluateContext& context, std::span<const ARealPoint> positions,
                                    std::span<double> values, std::span<std::uint8_t> marks) {
    std::size_t count = std::min(positions.size(), values.size());
    // Empty marks mean that none are wanted and do not limit the count. Five positions with four
    // values give 4 without marks, but 3 with three marks.
    if (!marks.empty()) count = std::min(count, marks.size());
    positions = positions.first(count);
    AParseNode* tree = BuildTree(true);
    AProgram* program = tree != nullptr ? tree->TryProgram() : nullptr;
    if (program != nullptr && fBusy == 0 && program->RunsInBlocks() && !AEvaluationChain::Full()) {
        const AEvaluationChain::Link link(this);
        fBusy = 1;
        program->RunMany(context, positions, values, marks);
        fBusy = 0;
        return;
    }
    EvaluateEachIntoReals(context, positions, values, marks,
                          [this](AEvaluateContext& at, GeneralValue& value) { Evaluate(at, value); });
}

void AExpression::SetText(const std::string& text) {
    DiscardTree();
    // An empty text becomes "0", so it evaluates as zero instead of failing to parse.
    fText = text.empty() ? std::string("0") : text;
}

int AExpression::IsSingleTerm() {
    if (fTree != nullptr) return fTree->IsSingleTerm();
    AParseNode* tree = BuildTree(true);
    if (tree == nullptr) return 0;
    const int answer = tree->IsSingleTerm();
    // The tree was built just for this question, so it goes again and HasTree answers as it did
    // before. A text that cannot be parsed answers 0 too.
    DiscardTree();
    return answer;
}

// A held tree counts as proof that the text is valid: message then stays as it was and the
// requested flags play no part. Otherwise the text is parsed with those flags and the tree is
// kept, so later evaluations use it. There is no exception for "$N/A" as in ParseTree.
int AExpression::Validate(std::string& message, std::int32_t requestedFlags, std::int32_t /*keep*/) {
    if (fTree != nullptr) return 1;
    AParser parser(fText, fOwner, requestedFlags);
    fTree = parser.Parse(fResultHandler);
    message = parser.MessageText();
    return fTree != nullptr ? 1 : 0;
}

void AExpression::GetText(std::string& out) const { out = fText; }

void AExpression::SetDataHandler(ADataHandler* handler) {
    fResultHandler = handler;
    // The handler went into the parse, so the tree is dropped even when the same handler is set
    // again.
    DiscardTree();
}

// The real handler is the answer for an expression without an owner, which is not even parsed, and
// for a text that gives no tree.
ADataHandler* AExpression::ResultHandler(std::int32_t force) {
    if (fOwner == nullptr) return RealHandler();
    AParseNode* tree = BuildTree(force != 0);
    if (tree == nullptr) return RealHandler();
    return tree->ResultHandler();
}

void AExpression::SetFunctionContext(XFunctionAware* owner) {
    // Setting the same owner again keeps the tree and its compiled program.
    if (owner == fOwner) return;
    fOwner = owner;
    DiscardTree();
}

// Renaming goes through BeginRename, PrepareRename and ApplyRename in this order, all on the held
// tree. Whatever discards the tree in between, such as SetText or SetDataHandler, makes the next
// step start on a newly parsed one.
int AExpression::BeginRename() {
    AParseNode* tree = BuildTree(false);
    if (tree == nullptr) return 0;
    tree->BeginRename();
    return 1;
}

int AExpression::PrepareRename(const std::string& oldName, const std::string& newName,
                               std::span<void* const> items) {
    AParseNode* tree = BuildTree(false);
    if (tree == nullptr) return 0;
    tree->PrepareRename(fText, oldName, newName, items);
    return 1;
}

int AExpression::ApplyRename(const std::string& oldName, const std::string& newName) {
    AParseNode* tree = BuildTree(false);
    if (tree == nullptr) return 0;
    if (tree->ApplyRename(fText, oldName, newName) == 0) return 0;
    // The tree was parsed from the text before the rename and no longer matches it. When nothing
    // was renamed, the return above keeps the tree.
    DiscardTree();
    if (fText.empty()) fText.assign(1, '0');
    return 1;
}

int AExpression::RefersTo(const std::string& name, void* item, std::int32_t heldTreeOnly) {
    // Spares the parse when only expressions already in use matter; one without a tree then
    // answers 0 whatever its text says.
    if (heldTreeOnly != 0 && fTree == nullptr) return 0;
    AParseNode* tree = BuildTree(true);
    if (tree == nullptr) return 0;
    return tree->RefersTo(fText, name, item);
}

void AExpression::DiscardTree() {
    DeleteTree(fTree);
    // Reset so that the next use parses again and a second discard, as from the destructor, does
    // not delete the tree twice.
    fTree = nullptr;
}

int AExpression::HasTree() const { return fTree != nullptr ? 1 : 0; }

// Read takes the two values in this order, with -1 standing for no handler. The owner is not
// stored, so a loaded expression gets it through SetFunctionContext.
void AExpression::Write(AStream& stream) {
    stream.WriteString(fText);
    stream.WriteInt(fResultHandler != nullptr ? fResultHandler->TypeCode() : -1);
}

void AExpression::Read(AStream& stream) {
    DiscardTree();
    std::string text;
    stream.ReadString(text);
    fText = text.empty() ? std::string("0") : text;
    // Data of version 45 holds the text alone and counts as real; from 46 on an integer follows.
    // Reading it from older data would swallow the start of whatever comes next in the stream.
    if (stream.GetVersion().DataVersion() < kTypedExpressionVersion) {
        fResultHandler = RealHandler();
    } else {
        std::int32_t code = -1;
        stream.ReadInt(code);
        fResultHandler = code == -1 ? nullptr : HandlerFor(code);
    }
    fBusy = 0;
}

AStreamTag AExpression::StreamTag() const { return AStreamTag("Expr"); }
