// The compiled form of a parse tree: a flat list of instructions run by one
// loop, without a virtual call or a recursion per node.
//
// Operand types are settled when the tree is built, so integer and real work
// runs on unboxed slots (a double or a 32-bit integer with a mark for "$NaN"
// and "$N/A"); values are boxed into a GeneralValue only for strings, calls,
// conversions through data handlers and nodes this library does not know.
// Constant subtrees are computed once when the program is built, unless
// computing them leaves an error behind.  Names that a function context
// answers with a field of the evaluation context are read directly.
//
// Plain arithmetic runs without the marks until a division by zero or a
// call whose shortcut declines could make a special value; from there the
// marked loop takes over.  Many positions run in blocks, an instruction over
// a block at a time, and skip the marks where no operand can be special.
//
// The program gives the same values, special values and pending errors as
// the nodes' rules; calls keep their whole protocol (enter, arguments,
// call, leave, error frame).  A call is the only construct that is run
// through a nested loop, so recursion is bounded by the nesting of calls,
// which the parser bounds.
#pragma once

#include "framework/base/GeneralValue.h"
#include "geometry/ARealPoint.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ADataHandler;
class AEvaluateContext;
class AFunction;
class AParseNode;

class AProgram {
public:
    // Compiles the subtree under the root.  The tree must outlive the
    // program and must not change while it is kept.
    static std::unique_ptr<AProgram> Compile(AParseNode* root);

    AProgram(const AProgram&) = delete;
    AProgram& operator=(const AProgram&) = delete;
    ~AProgram();

    // The value of the subtree at the context.  Errors that no node ends are
    // raised, as by the nodes.
    void Run(GeneralValue& result, AEvaluateContext& context);

    // The values at many positions: results[i] is what Run gives for a copy of
    // the context moved to positions[i].  The context is left unchanged.
    // Straight-line arithmetic runs a block of positions per instruction.
    void RunMany(AEvaluateContext& context, std::span<const ARealPoint> positions,
                 std::span<GeneralValue> results);

    // The same into plain doubles, as PlainReal gives them; marks, when not
    // empty, receive the marks.
    void RunMany(AEvaluateContext& context, std::span<const ARealPoint> positions, std::span<double> values,
                 std::span<std::uint8_t> marks);

    // A closed program runs nothing but its own arithmetic: no call, no
    // conversion, nothing that raises an error past it or meets its tree
    // again.  RunClosed is Run for it.
    bool IsClosed() const { return fClosed; }
    void RunClosed(GeneralValue& result, AEvaluateContext& context);

    // For tests and benchmarks: the number of instructions, whether RunMany
    // works in blocks, and whether Run starts on the numbers alone.
    std::size_t InstructionCount() const;
    bool RunsInBlocks() const;
    bool RunsFast() const;
    // One line per instruction, for diagnosing a program.
    std::string Listing() const;

private:
    struct Impl;
    AProgram();
    std::unique_ptr<Impl> fImpl;
    bool fClosed = false;
};

// Evaluates the positions one at a time, on a copy of the context moved to
// each, through `evaluate`, into plain doubles as PlainReal gives them and,
// when marks are not empty, their marks.  The spans hold as many values
// (and marks) as positions.
void EvaluateEachIntoReals(AEvaluateContext& context, std::span<const ARealPoint> positions,
                           std::span<double> values, std::span<std::uint8_t> marks,
                           const std::function<void(AEvaluateContext&, GeneralValue&)>& evaluate);
