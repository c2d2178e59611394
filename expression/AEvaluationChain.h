// The expressions whose evaluation is under way on this thread, innermost
// last: each way of evaluation that marks its expression busy puts a link
// on the chain for as long, so that an expression met again inside its own
// evaluation can name the loop that led back to it ("L1.K -> L2.K ->
// L1.K").  How an expression is named in such a loop is told by the library
// that knows the expression's owner (the layers name their parameters).
#pragma once

#include <string>

class AExpression;

class AEvaluationChain {
public:
    // Puts the expression on this thread's chain for the link's lifetime.
    class Link {
    public:
        explicit Link(const AExpression* expression) : fExpression(expression), fOuter(sInnermost) {
            sInnermost = this;
        }
        ~Link() { sInnermost = fOuter; }
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;

    private:
        friend class AEvaluationChain;
        const AExpression* fExpression;
        Link* fOuter;
    };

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
};
