// The expressions whose evaluation is under way on this thread, innermost
// last: each way of evaluation that marks its expression busy puts a link
// on the chain for as long, so that an expression met again inside its own
// evaluation can name the loop that led back to it ("L1.K -> L2.K ->
// L1.K").  How an expression is named in such a loop is told by the library
// that knows the expression's owner (the layers name their parameters).
//
// The chain is bounded: each link takes its share of the thread's stack (a
// layer's parameter naming the next layer, whose parameter names the next
// ...), so an evaluation that would put more than kMostLinks links on it is
// cut off there with the language's error instead of running out of stack.
// Once cut, the evaluation stays cut until its outermost link goes: the
// formulas on the way back out, which run again where their fast code met
// the failure, fail at once rather than going down the chain anew.
#pragma once

#include <cstdint>
#include <string>

class AExpression;

class AEvaluationChain {
public:
    // How many formulas may be under evaluation inside each other.  A
    // chain this long fits in half of a thread's default stack of 8 MB even
    // with the sanitizers' larger frames (the layer chain tests run one on
    // a thread of 4 MB); the release build's frames are a fraction of
    // theirs.
    static constexpr std::int32_t kMostLinks = 1000;

    // Puts the expression on this thread's chain for the link's lifetime.
    class Link {
    public:
        explicit Link(const AExpression* expression) : fExpression(expression), fOuter(sInnermost) {
            sInnermost = this;
            ++sDepth;
        }
        ~Link() {
            sInnermost = fOuter;
            if (--sDepth == 0) sCut = false;
        }
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;

    private:
        friend class AEvaluationChain;
        const AExpression* fExpression;
        Link* fOuter;
    };

    // Whether another link would go beyond the bound, or the evaluation
    // under way was cut off there already.
    static bool Full() { return sCut || sDepth >= kMostLinks; }

    // Cuts the evaluation under way off (until its outermost link goes),
    // the first time naming the chain that reached the bound as the error
    // names it: "L1.K -> L2.K -> L3.K -> ... -> L1000.K -> L1001.K", with
    // the expression that found the chain full last.
    static void Cut(const AExpression& next);
    // The chain named by the cut, and the text of its outermost formula.
    static const std::string& CutChain() { return sCutChain; }
    static const std::string& CutOrigin() { return sCutOrigin; }

    // The links on the chain now.
    static std::int32_t Depth() { return sDepth; }

    // An expression's name in a loop, or empty where the namer has none
    // (the expression's text in quotes is used then).
    using Namer = std::string (*)(const AExpression& expression);
    static void SetNamer(Namer namer);

    // The loop that the expression closes: from its outermost evaluation
    // under way to the innermost, and the expression again, joined by
    // " -> "; the expression alone when it is not under way.
    static std::string DescribeLoop(const AExpression& closing);

private:
    static inline thread_local Link* sInnermost = nullptr;
    static inline thread_local std::int32_t sDepth = 0;
    static inline thread_local bool sCut = false;
    // The chain named when the evaluation under way was cut.
    static inline thread_local std::string sCutChain;
    static inline thread_local std::string sCutOrigin;
};
