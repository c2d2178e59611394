#include "expression/AProgram.h"

#include "ExpressionTestSupport.h"
#include "IntegerCalls.h"
#include "TreeWalk.h"
#include "expression/AExpression.h"
#include "expression/ALWFunctionDesc.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"
#include "framework/base/NumberText.h"
#include "geometry/ARealPoint.h"
#include "kit/core/err.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace expr;

namespace {

// A handler of layer-parameter references: a reference reads half the
// position's x, and raises left of x = -50.
class HalfX : public ADataHandler, public XReferenceResolver {
public:
    HalfX() : ADataHandler("*Layer & Parameter", 128, 128) {}
    int ResolveInto(const GeneralValue&, GeneralValue& result, AEvaluateContext& cx) override {
        if (cx.fX < -50) kit::Raise(3, 5002, 5004, "P");
        SetReal(result, cx.fX / 2);
        return 1;
    }
};

// The real shortcut of the calls "hyp" and "hypboom": it declines left of 0.
bool HypotUnlessNegative(std::span<const double> a, double& r) {
    if (a[0] < 0) return false;
    r = std::hypot(a[0], a[1]);
    return true;
}

// Names of every kind: position fields read directly and through calls,
// integer and string names, calls that give odd or special values, a call
// that raises, one that takes its argument as a node, and a reference.
class Names {
public:
    Names() {
        fContext = new TestContext;
        fOwner.AddFunctionContext(fContext);
        Add("x", RealHandler(), 0, [](auto&, auto& cx, auto& r) { SetReal(r, cx.fX); }).field =
            AFunctionContext::kFieldX;
        Add("y", RealHandler(), 0, [](auto&, auto& cx, auto& r) { SetReal(r, cx.fY); }).field =
            AFunctionContext::kFieldY;
        Add("obj", IntegerHandler(), 0, [](auto&, auto& cx, auto& r) { SetInteger(r, cx.ObjectIndex()); }).field =
            AFunctionContext::kFieldObject;
        Add("xs", RealHandler(), 0, [](auto&, auto& cx, auto& r) { SetReal(r, cx.fX * 2); });
        Add("i", IntegerHandler(), 0, [](auto&, auto& cx, auto& r) {
            SetInteger(r, static_cast<std::int32_t>(cx.fY) * 65536 + 3);
        });
        Add("s", StringHandler(), 0, [](auto&, auto& cx, auto& r) { SetString(r, cx.fX > 0 ? "abd" : "B"); });
        Add("f", RealHandler(), 1, [](auto& a, auto&, auto& r) {
            if (IsSpecial(a[0])) {
                SetNotAvailable(r);
            } else {
                SetReal(r, RealOf(a[0]) * 0.5 - RealOf(a[1]));
            }
        }).arguments = 2;
        // A call with the real shortcut, which declines left of 0.
        TestContext::Entry& hyp = Add("hyp", RealHandler(), 1, [](auto& a, auto&, auto& r) {
            if (IsSpecial(a[0]) || IsSpecial(a[1]) || RealOf(a[0]) < 0) {
                SetNotAvailable(r);
            } else {
                SetReal(r, std::hypot(RealOf(a[0]), RealOf(a[1])));
            }
        });
        hyp.arguments = 2;
        hyp.reals = HypotUnlessNegative;
        // The same shortcut, but the full call raises where it declines.
        TestContext::Entry& hypboom = Add("hypboom", RealHandler(), 1, [](auto& a, auto&, auto& r) {
            if (RealOf(a[0]) < 0) kit::Raise(3, 5002, 5004, "hypboom");
            SetReal(r, std::hypot(RealOf(a[0]), RealOf(a[1])));
        });
        hypboom.arguments = 2;
        hypboom.reals = HypotUnlessNegative;
        Add("g", IntegerHandler(), 1, [](auto& a, auto&, auto& r) { SetInteger(r, IntOf(a[0]) / 2 + 1); }).arguments =
            1;
        // Values that do not match the declared type, special values with a
        // payload and of other types.
        Add("odd", RealHandler(), 1, [](auto&, auto& cx, auto& r) {
            GeneralValue::Payload payload{};
            switch (static_cast<int>(cx.fY) & 3) {
            case 0: payload.integer = 7; r.SetPlain(33, payload); break;
            case 1: SetInteger(r, 5); break;
            case 2: r.SetSpecial(2); break;
            default: SetReal(r, 0.0); break;
            }
        }).arguments = 0;
        Add("boom", RealHandler(), 1, [](auto&, auto&, auto&) { kit::Raise(3, 5002, 5004, "boom"); }).arguments =
            0;
        TestContext::Entry& lazy = Add("lazy", IntegerHandler(), 1, [](auto& a, auto& cx, auto& r) {
            GeneralValue v;
            UnevaluatedNode(a[0])->Evaluate(v, cx);
            SetInteger(r, static_cast<std::int32_t>(static_cast<std::uint32_t>(IntOf(v)) + 1u));
        });
        lazy.arguments = 1;
        lazy.unevaluated = true;
        Add("P", &fReferences, 0, [](auto&, auto&, auto& r) {
            GeneralValue::Payload payload{};
            r.SetPlain(128, payload);
        }).type = 48;
    }

    TestContext::Entry& Add(const std::string& name, ADataHandler* handler, std::int32_t kind,
                            TestContext::Body body) {
        return fContext->Add(name, handler, std::move(body), kind);
    }

    // How often each name was called, in name order (the fields read
    // directly are not called by the program).
    std::vector<int> Calls() {
        std::vector<int> calls;
        for (const char* name : {"xs", "i", "s", "f", "g", "odd", "boom", "lazy", "P"}) {
            calls.push_back(fContext->At(name).calls);
        }
        return calls;
    }

    TestOwner fOwner;
    TestContext* fContext;
    HalfX fReferences;
};

// The calls of integers (IntegerCalls.h) among the names.
void AddIntegerNames(Names& names, bool shortcuts) { integercalls::Add(*names.fContext, shortcuts); }

// Random formulas that parse, of a wanted type, over every operator; with
// `integerCalls`, also over the calls of AddIntegerNames.
class FormulaMaker {
public:
    explicit FormulaMaker(unsigned seed, bool integerCalls = false) : fRandom(seed), fIntegerCalls(integerCalls) {}

    std::string Of(int type, int depth) {
        switch (type) {
        case 0: return Int(depth);
        case 1: return Real(depth);
        case 2: return Logical(depth);
        default: return Text(depth);
        }
    }
    std::string Any(int depth) { return Of(Pick(4), depth); }

private:
    int Pick(int n) { return static_cast<int>(fRandom() % static_cast<unsigned>(n)); }
    template <std::size_t N>
    std::string One(const char* const (&choices)[N]) {
        return choices[Pick(static_cast<int>(N))];
    }
    std::string Paren(const std::string& a, const std::string& op, const std::string& b) {
        return "(" + a + " " + op + " " + b + ")";
    }

    std::string Int(int depth) {
        if (fIntegerCalls && Pick(4) == 0) {
            if (depth <= 0 || Pick(3) == 0) return "top()";
            return "twice((" + (Pick(2) == 0 ? Int(depth - 1) : Real(depth - 1)) + "))";
        }
        if (depth <= 0 || Pick(4) == 0) {
            static const char* const leaves[] = {"0", "1", "7", "2147483647", "(-2147483647 - 1)", "46341",
                                                 "obj", "i", "65535"};
            return One(leaves);
        }
        switch (Pick(7)) {
        case 0: return Paren(Int(depth - 1), One({"+", "-", "*"}), Int(depth - 1));
        case 1: return "(-" + Int(depth - 1) + ")";
        case 2: return Paren(Logical(depth - 1), One({"+", "-", "*"}), Int(depth - 1));
        case 3: return "g((" + Int(depth - 1) + "))";
        case 4: return "lazy((" + Any(depth - 1) + "))";
        case 5: return Paren(Text(depth - 1), "-", Int(depth - 1));
        default: return Paren(Int(depth - 1), "*", Int(depth - 1));
        }
    }

    std::string Real(int depth) {
        if (fIntegerCalls && depth > 0 && Pick(5) == 0) {
            return "halfr((" + (Pick(2) == 0 ? Int(depth - 1) : Real(depth - 1)) + "))";
        }
        if (depth <= 0 || Pick(4) == 0) {
            static const char* const leaves[] = {"2.5", "0.0", "1e308", "$NA", "x", "y", "xs", "odd()",
                                                 "boom()", "P", "0.1", "(1 / 0)"};
            return One(leaves);
        }
        switch (Pick(7)) {
        case 0: return Paren(Real(depth - 1), One({"+", "-", "*", "/"}), Real(depth - 1));
        case 1: return Paren(Int(depth - 1), One({"+", "-", "*", "/"}), Real(depth - 1));
        case 2: return Paren(Real(depth - 1), "/", Int(depth - 1));
        case 3: return "(-" + Real(depth - 1) + ")";
        case 4:
            if (Pick(2) == 0) return "hyp((" + Real(depth - 1) + "), (" + Real(depth - 1) + "))";
            return "f((" + Real(depth - 1) + "), (" + Any(depth - 1) + "))";
        case 5: return Paren(Int(depth - 1), "/", Int(depth - 1));
        default: return Paren(Real(depth - 1), One({"+", "*"}), Int(depth - 1));
        }
    }

    std::string Logical(int depth) {
        static const char* const relations[] = {"=", "<>", "!=", ">", ">=", "<=", "<"};
        if (depth <= 0) return Paren(Int(0), One(relations), Real(0));
        switch (Pick(6)) {
        case 0: return Paren(Any(depth - 1), One(relations), Any(depth - 1));
        case 1: return Paren(Logical(depth - 1), One({"&", "|"}), Logical(depth - 1));
        case 2: return Paren(Any(depth - 1), One({"&", "|"}), Any(depth - 1));
        case 3: return "(!" + Any(depth - 1) + ")";
        case 4: return Paren(Text(depth - 1), One(relations), Text(depth - 1));
        default: return Paren(Real(depth - 1), One(relations), Real(depth - 1));
        }
    }

    std::string Text(int depth) {
        if (depth <= 0 || Pick(3) == 0) {
            static const char* const leaves[] = {"\"ab\"", "\"abc\"", "\"B\"", "\"\"", "s", "\"12\""};
            return One(leaves);
        }
        switch (Pick(3)) {
        case 0: return Paren(Text(depth - 1), "+", Any(depth - 1));
        case 1: return Paren(Any(depth - 1), "+", Text(depth - 1));
        default: return Paren(Text(depth - 1), "+", Text(depth - 1));
        }
    }

    std::mt19937 fRandom;
    bool fIntegerCalls = false;
};

// Same type code, same payload (the text for strings).
bool SameValue(const GeneralValue& a, const GeneralValue& b) {
    if (TypeOf(a) != TypeOf(b)) return false;
    if (TypeOf(a) == kStringType) return TextOf(a) == TextOf(b);
    return std::memcmp(&a.GetPayload(), &b.GetPayload(), sizeof(GeneralValue::Payload)) == 0;
}

std::string Describe(const GeneralValue& v) {
    if (TypeOf(v) == kStringType) return "string \"" + TextOf(v) + "\"";
    return "code " + std::to_string(TypeOf(v)) + " int " + std::to_string(IntOf(v)) + " real " +
           std::to_string(RealOf(v));
}

struct Outcome {
    GeneralValue value;
    double real = 0.0;
    std::uint8_t mark = 9;
    bool escaped = false;
    kit::ErrorRecord error;
    bool inError = false;
    std::vector<int> calls;
};

// The tree walk (every call the whole way) and the compiled program agree
// exactly on thousands of random formulas: values, special values,
// wrapping, strings, calls made, and the pending error left behind; also
// with calls that take the shortcut for integers.  An expression of the
// same text gives through EvaluateReal what Evaluate gives, as a plain
// double.
void AgreeWithTheTreeWalk(bool integerCalls) {
    Names names;
    if (integerCalls) AddIntegerNames(names, true);
    FormulaMaker maker(20261212, integerCalls);
    ADataHandler* const wanted[] = {nullptr, RealHandler(), IntegerHandler(), StringHandler(), BooleanHandler()};
    const ARealPoint positions[] = {{3.0, 1.0}, {-60.0, 2.0}, {0.0, 0.0}, {1e300, 3.0}};
    int compared = 0;
    int fastPrograms = 0;
    for (int n = 0; n < 2000; ++n) {
        const std::string text = maker.Any(1 + n % 5);
        AParser parser(text, &names.fOwner, 0x7fff);
        std::unique_ptr<AParseNode> tree(parser.Parse(wanted[n % 5]));
        ASSERT_NE(tree, nullptr) << text << "\n" << parser.MessageText();
        AExpression expression(&names.fOwner, wanted[n % 5]);
        expression.SetText(text);
        for (const ARealPoint& p : positions) {
            enum Mode { kWalk, kCompiled, kEvaluate, kEvaluateReal };
            auto run = [&](Mode mode) {
                Outcome out;
                AEvaluateContext cx(p.x, p.y, 0);
                cx.fKey1 = n;
                ERR_Clear();
                for (const char* name : {"hyp", "x", "y", "obj", "xs", "i", "s", "f", "g", "odd", "boom", "lazy", "P"}) {
                    names.fContext->At(name).calls = 0;
                }
                try {
                    switch (mode) {
                    case kWalk: treewalk::Walk(tree.get(), out.value, cx); break;
                    case kCompiled: tree->Program().Run(out.value, cx); break;
                    case kEvaluate: expression.Evaluate(cx, out.value); break;
                    case kEvaluateReal: out.real = expression.EvaluateReal(cx, &out.mark); break;
                    }
                } catch (const kit::Failure&) {
                    out.escaped = true;
                }
                out.error = kit::PendingError();
                out.inError = ERR_InError();
                out.calls = names.Calls();
                return out;
            };
            const Outcome walked = run(kWalk);
            const Outcome compiled = run(kCompiled);
            ++compared;
            ASSERT_EQ(walked.escaped, compiled.escaped) << text;
            if (!walked.escaped) {
                ASSERT_TRUE(SameValue(walked.value, compiled.value))
                    << text << " at " << p.x << ": " << Describe(walked.value) << " vs " << Describe(compiled.value);
            }
            ASSERT_EQ(walked.error, compiled.error) << text << ": " << kit::DescribeError(walked.error) << " vs "
                                                     << kit::DescribeError(compiled.error);
            ASSERT_EQ(walked.inError, compiled.inError) << text;
            ASSERT_EQ(walked.calls, compiled.calls) << text;

            const Outcome evaluated = run(kEvaluate);
            const Outcome real = run(kEvaluateReal);
            // Through the expression (with or without its frame) as through
            // the program, where nothing escapes.
            if (!walked.escaped) {
                ASSERT_TRUE(SameValue(walked.value, evaluated.value))
                    << text << " at " << p.x << ": " << Describe(walked.value) << " vs " << Describe(evaluated.value);
                ASSERT_EQ(walked.calls, evaluated.calls) << text;
            }
            ASSERT_EQ(evaluated.escaped, real.escaped) << text;
            if (!evaluated.escaped) {
                std::uint8_t mark = 9;
                const double number = PlainReal(evaluated.value, mark);
                ASSERT_EQ(real.mark, mark) << text << " at " << p.x;
                ASSERT_EQ(std::memcmp(&real.real, &number, sizeof number), 0)
                    << text << " at " << p.x << ": " << real.real << " vs " << number;
            }
            ASSERT_EQ(evaluated.error, real.error) << text << ": " << kit::DescribeError(evaluated.error) << " vs "
                                                   << kit::DescribeError(real.error);
            ASSERT_EQ(evaluated.inError, real.inError) << text;
            ASSERT_EQ(evaluated.calls, real.calls) << text;
        }
        if (tree->Program().RunsFast()) ++fastPrograms;
    }
    EXPECT_GT(compared, 0);
    // Some of them start without the marks.
    EXPECT_GT(fastPrograms, 0);
    ERR_Clear();
}

TEST(CompiledProgram, AgreesWithTheTreeWalkOnRandomFormulas) {
    for (const bool integerCalls : {false, true}) {
        SCOPED_TRACE(integerCalls ? "with the calls of integers" : "");
        AgreeWithTheTreeWalk(integerCalls);
    }
}

// Many positions at once give what one position at a time gives, in blocks
// and position by position, with the pending error left as the last
// evaluation left it.
TEST(CompiledProgram, ManyPositionsAgreeWithOneAtATime) {
    Names names;
    struct Case {
        const char* text;
        bool blocks;
        // Run starts without the marks.
        bool fast;
    };
    const Case cases[] = {
        {"x + 1", true, true},
        {"x * 2.5 - (y - 1) / 3", true, true},
        {"(x > y) + (x = y) * 2 - (obj * 2147483647)", true, true},
        {"1 / (x - 3)", true, true},
        {"2 - 7 / (x - 3) * (y + 0.5) / y - 2.5 * (y > -1) + obj", true, true},
        {"-x / (y - y) + $NA * (x < 0)", true, false},
        {"-(obj * 65536 * 65536 + 2147483647) + (x >= 2) * 3 - !(y < 0) + (x - 2.5) * 1", true, true},
        {"(x <> $NA) + (x = $NA) * 2 + (y != 0) * 4 + (y = -1) * 8 + (x / 3 <= 1) * 16", true, false},
        {"f(x, y) + 1", false, false},
        {"hyp(x - 3, y) * 2 + 1", true, true},
        {"hyp(x, y)", false, false},
        {"hypboom(x - 3, y) + 1 / (x - 4)", true, true},
        {"1 / (x - 4) + hypboom(x - 3, y)", true, true},
        {"1 / (x - 2) + hypboom(x - 3, y)", true, true},
        {"x & y", false, false},
        {"\"at \" + x", false, false},
        {"(x > 3) + (y < 1) * 2", true, true},
        {"0.1 * y", true, true},
        {"x - y", true, true},
        {"0.3 - x", true, true},
        {"y / 3", true, true},
        {"x * x", true, true},
    };
    std::vector<ARealPoint> points;
    for (int k = 0; k < 700; ++k) points.push_back({static_cast<double>(k % 7), static_cast<double>(k % 5) - 1});
    for (const Case& c : cases) {
        AExpression expression(&names.fOwner, nullptr);
        expression.SetText(c.text);
        AEvaluateContext cx(0, 0, 1);
        cx.fKey1 = 3;
        ERR_Clear();
        std::vector<GeneralValue> each(points.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            AEvaluateContext at(cx);
            at.fX = points[k].x;
            at.fY = points[k].y;
            expression.Evaluate(at, each[k]);
        }
        const kit::ErrorRecord errorEach = kit::PendingError();
        ERR_Clear();
        std::vector<GeneralValue> many(points.size());
        expression.EvaluatePositions(cx, points, many);
        EXPECT_EQ(expression.Tree()->Program().RunsInBlocks(), c.blocks) << c.text;
        EXPECT_EQ(expression.Tree()->Program().RunsFast(), c.fast) << c.text;
        EXPECT_EQ(kit::PendingError(), errorEach) << c.text << ": " << kit::DescribeError(kit::PendingError()) << " vs " << kit::DescribeError(errorEach);
        for (std::size_t k = 0; k < points.size(); ++k) {
            ASSERT_TRUE(SameValue(each[k], many[k])) << c.text << " at " << k << ": " << Describe(each[k]) << " vs "
                                                     << Describe(many[k]);
        }
        // Into plain doubles: the same numbers, special values as NaN with
        // their marks, and the same pending error.
        ERR_Clear();
        std::vector<double> reals(points.size(), 1.0);
        std::vector<std::uint8_t> marks(points.size(), 9);
        expression.EvaluatePositions(cx, points, std::span<double>(reals), std::span<std::uint8_t>(marks));
        EXPECT_EQ(kit::PendingError(), errorEach) << c.text;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const std::int32_t code = TypeOf(each[k]);
            const std::uint8_t mark = static_cast<std::uint8_t>(code & 0xf);
            ASSERT_EQ(marks[k], code == kStringType ? 1 : mark) << c.text << " at " << k;
            if (mark != 0 || code == kStringType) {
                ASSERT_TRUE(std::isnan(reals[k])) << c.text << " at " << k;
            } else {
                const double number = code == kRealType ? RealOf(each[k]) : IntOf(each[k]);
                ASSERT_EQ(std::memcmp(&reals[k], &number, sizeof number), 0)
                    << c.text << " at " << k << ": " << reals[k] << " vs " << number;
            }
        }
        // One at a time into plain doubles.
        for (std::size_t k = 0; k < points.size(); ++k) {
            AEvaluateContext at(cx);
            at.fX = points[k].x;
            at.fY = points[k].y;
            std::uint8_t mark = 9;
            const double one = expression.EvaluateReal(at, &mark);
            ASSERT_EQ(mark, marks[k]) << c.text << " at " << k;
            ASSERT_EQ(std::memcmp(&one, &reals[k], sizeof one), 0) << c.text << " at " << k;
        }
        // Without marks, and with fewer places than positions.
        std::vector<double> fewer(points.size() / 2, 1.0);
        expression.EvaluatePositions(cx, points, std::span<double>(fewer));
        for (std::size_t k = 0; k < fewer.size(); ++k) {
            ASSERT_EQ(std::memcmp(&fewer[k], &reals[k], sizeof(double)), 0) << c.text << " at " << k;
        }
    }
    ERR_Clear();
}

// Constant parts are computed once; a constant part that leaves an error
// behind stays in the program so that every evaluation leaves it.
TEST(CompiledProgram, FoldsConstantsThatLeaveNoError) {
    Names names;
    struct Case {
        const char* text;
        std::size_t instructions;
    };
    for (const Case& c : {Case{"2 * 3 + 1.5 / 4 - \"a\" + 1", 0}, Case{"x + 2 * 3", 2}, Case{"x + 1 / 0", 4},
                          Case{"x", 1}}) {
        AParser parser(c.text, &names.fOwner, 0x7fff);
        std::unique_ptr<AParseNode> tree(parser.Parse(nullptr));
        ASSERT_NE(tree, nullptr) << c.text;
        ERR_Clear();
        EXPECT_EQ(tree->Program().InstructionCount(), c.instructions) << c.text;
        EXPECT_FALSE(ERR_InError()) << c.text;
    }
    // A constant part is kept when its error is the one already pending,
    // and the pending error is left as it was.
    AParser first("1 / (x - x)", &names.fOwner, 0x7fff);
    std::unique_ptr<AParseNode> pending(first.Parse(nullptr));
    AParser second("x + 1 / 0", &names.fOwner, 0x7fff);
    std::unique_ptr<AParseNode> tree(second.Parse(nullptr));
    ASSERT_NE(pending, nullptr);
    ASSERT_NE(tree, nullptr);
    ERR_Clear();
    AEvaluateContext cx(1.0, 0.0, 1);
    GeneralValue value;
    pending->Program().Run(value, cx);
    const kit::ErrorRecord division = kit::PendingError();
    EXPECT_EQ(division.messageId, kDivisionByZeroMessage);
    EXPECT_EQ(tree->Program().InstructionCount(), 4u);
    EXPECT_EQ(kit::PendingError(), division);
    ERR_Clear();
    tree->Program().Run(value, cx);
    EXPECT_EQ(kit::PendingError(), division);
}

// A program whose only calls are pure real shortcuts runs without the
// expression's frame until a shortcut declines; from there the whole
// evaluation runs as before: the declined call's own value, and its error
// caught by the expression's frame and left pending.
TEST(CompiledProgram, ShortcutCallsRunFramelessUntilOneDeclines) {
    Names names;
    struct Case {
        const char* text;
        double x;
        double value;  // NaN: "$N/A" for hyp, "$NaN" with the error pending for hypboom
        bool raises;
    };
    const double na = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"hyp(x, y) * 2 + 1", 3.0, 11.0, false},
        {"hyp(x, y) * 2 + 1", -3.0, na, false},
        {"hypboom(x, y) - hyp(y, x)", 3.0, 0.0, false},
        {"hypboom(x, y) - hyp(y, x)", -3.0, na, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.x));
        AExpression expression(&names.fOwner, nullptr);
        expression.SetText(c.text);
        AEvaluateContext cx(c.x, 4.0, 1);
        ERR_Clear();
        GeneralValue value;
        expression.Evaluate(cx, value);
        AParser parser(c.text, &names.fOwner, 0x7fff);
        std::unique_ptr<AParseNode> tree(parser.Parse(nullptr));
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->Program().IsClosedButForShortcuts());
        std::uint8_t mark = 9;
        if (std::isnan(c.value)) {
            EXPECT_EQ(SpecialMark(value), c.raises ? 1 : 2);
            EXPECT_EQ(ERR_InError() || kit::PendingError().messageId != 0, c.raises);
            ERR_Clear();
            EXPECT_TRUE(std::isnan(expression.EvaluateReal(cx, &mark)));
            EXPECT_EQ(mark, c.raises ? 1 : 2);
        } else {
            EXPECT_EQ(TypeOf(value), 48);
            EXPECT_DOUBLE_EQ(RealOf(value), c.value);
            EXPECT_DOUBLE_EQ(expression.EvaluateReal(cx, &mark), c.value);
            EXPECT_EQ(mark, 0);
            EXPECT_FALSE(ERR_InError());
        }
    }
    ERR_Clear();
}

}  // namespace

namespace {

// A field read straight from the context is read again wherever a call may
// have moved the context: inside the arguments of a call whose entering
// moves the position, and after it.
TEST(CompiledProgram, FieldsAreReadAgainWhereACallMovesTheContext) {
    Names names;
    auto* moving = new TestContext;
    names.fOwner.AddFunctionContext(moving);
    moving->Add("at", RealHandler(), [](GeneralValueList& a, AEvaluateContext&, GeneralValue& r) { r = a[0]; })
        .arguments = 1;
    double saved = 0.0;
    moving->onEnter = [&saved](AEvaluateContext& cx) {
        saved = cx.fX;
        cx.fX = 100.0;
    };
    moving->onLeave = [&saved](AEvaluateContext& cx) { cx.fX = saved; };
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : {Case{"x + at(x) + x", 102.0}, Case{"x * (at(x + x) - x)", 199.0},
                          Case{"(x > 0 & at(x) > 50) + x", 2.0}, Case{"x / at(x - 99) + x", 2.0}}) {
        AParser parser(c.text, &names.fOwner, 0x7fff);
        std::unique_ptr<AParseNode> tree(parser.Parse(RealHandler()));
        ASSERT_NE(tree, nullptr) << c.text;
        AEvaluateContext cx(1.0, 0.0, 1);
        GeneralValue walked;
        GeneralValue compiled;
        treewalk::Walk(tree.get(), walked, cx);
        tree->Program().Run(compiled, cx);
        EXPECT_TRUE(SameValue(walked, compiled)) << c.text;
        EXPECT_EQ(RealOf(compiled), c.value) << c.text;
        EXPECT_EQ(cx.fX, 1.0) << c.text;
    }
    // An error that skips to the end of an arithmetic node skips the first
    // read of x inside it too: the read after it is not left out.
    AParser parser("((P + x) = 1) + x", &names.fOwner, 0x7fff);
    std::unique_ptr<AParseNode> tree(parser.Parse(nullptr));
    ASSERT_NE(tree, nullptr);
    for (const double x : {-40.0, -60.0}) {
        AEvaluateContext cx(x, 0.0, 1);
        GeneralValue value;
        tree->Program().Run(value, cx);
        EXPECT_EQ(RealOf(value), x);
    }
    ERR_Clear();
}

}  // namespace

namespace {

// What one evaluation leaves: the value (or the plain double and its mark),
// whether an error escaped, the pending error and the in-error mark.
using Left = Outcome;

template <class Run>
Left Evaluated(Run&& run) {
    Left left;
    ERR_Clear();
    try {
        run(left);
    } catch (const kit::Failure&) {
        left.escaped = true;
    }
    left.error = kit::PendingError();
    left.inError = ERR_InError();
    ERR_Clear();
    return left;
}

// What EvaluateForWriting answers, as the value Evaluate would write.
void WrittenValue(AExpression& expression, AEvaluateContext& cx, GeneralValue& value) {
    double number = 0.0;
    const GeneralValue* held = nullptr;
    switch (expression.EvaluateForWriting(cx, value, number, held)) {
        case AExpression::Written::kInteger: value.SetInteger(static_cast<std::int32_t>(number)); break;
        case AExpression::Written::kReal: value.SetReal(number); break;
        case AExpression::Written::kHeld: value = *held; break;
        case AExpression::Written::kValue: break;
    }
}

void ExpectSame(const Left& expected, const Left& got, const std::string& where) {
    EXPECT_EQ(expected.escaped, got.escaped) << where;
    if (!expected.escaped) {
        EXPECT_TRUE(SameValue(expected.value, got.value))
            << where << ": " << Describe(expected.value) << " vs " << Describe(got.value);
        EXPECT_EQ(std::memcmp(&expected.real, &got.real, sizeof(double)), 0)
            << where << ": " << expected.real << " vs " << got.real;
        EXPECT_EQ(expected.mark, got.mark) << where;
    }
    EXPECT_EQ(expected.error, got.error) << where << ": " << kit::DescribeError(expected.error) << " vs "
                                         << kit::DescribeError(got.error);
    EXPECT_EQ(expected.inError, got.inError) << where;
}

// Real arithmetic and real shortcut calls run as short code over an
// accumulator from the second evaluation of an expression on (the first
// one compiles the program and runs it as a whole).  Over every operand
// form, divisions that fail, shortcuts that decline or whose whole call
// raises, special and signed numbers, quiet or not, the code leaves what the
// program leaves, bit for bit; so do many positions at once.
TEST(CompiledProgram, RealCodeLeavesWhatTheProgramLeaves) {
    Names names;
    struct Case {
        const char* text;
        // 1: real code, 2: one operation on the position.
        int form;
    };
    const Case cases[] = {
        {"x * 2.5 + hyp(x, y) - (y - 1) / 3", 1},
        {"2.5 + x * y", 1},
        {"(2 + x) * y", 1},
        {"x / y + 1", 1},
        {"(x + y) * 2 - (2 + x) * y", 1},
        {"x * y - (2 + x) + (x * 2 - y) * (x * y - 3)", 1},
        {"2 * (x + y) + x * y + (1 - y)", 1},
        {"3 * x / y + x / y + 1", 1},
        {"x * y - 1 / x + -x", 1},
        {"1.5 + 2", 1},
        {"(x - y) * (y / 4) + x", 1},
        {"2 - x * y / (x + 1)", 1},
        {"3 / x + 1 / (y - 2) - 7 * x", 1},
        {"-x * 2 + -(y + x)", 1},
        {"x / (y * y) - (x + y) / (x - y)", 1},
        {"(x + 1) * (y + 2) - (x - 1) / (y - 2) * (x * y)", 1},
        {"0.5 - (1 - (2 - (3 - (4 - x))))", 1},
        {"x / 0.1 - 0.1 * y + 1e308 * x - y / x", 1},
        {"hyp(x + 1, y * 2) * 2", 1},
        {"hyp(y, x) + 0.5", 1},
        {"hyp(x * 2, 3.5) - hyp(4.5, y) * hyp(x, y + 1)", 1},
        {"x - hyp(x - 3, y) / hyp(y, x - 3)", 1},
        {"1 / hypboom(x, y) + hypboom(y - 1, x)", 1},
        {"x + 1 / 0", 0},
        {"x + 1", 2},
        {"2 - y", 2},
        {"x * y", 2},
        {"y / 4", 2},
        {"x", 1},
        // A value held as it is written.
        {"\"text\"", 0},
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ARealPoint positions[] = {{3.0, 4.0},  {0.0, 1.0},   {-2.0, 2.0}, {1.0, 0.0}, {-0.0, 0.0},
                                    {1e308, -1e308}, {inf, 1.0}, {nan, 2.0},  {5.0, 5.0}};
    for (const Case& c : cases) {
        for (const std::int32_t quiet : {0, 1}) {
            AExpression warm(&names.fOwner, nullptr);
            warm.SetText(c.text);
            AEvaluateContext first(0.5, 0.5, 1);
            GeneralValue ignored;
            warm.Evaluate(first, ignored);
            ERR_Clear();
            const AProgram& program = warm.Tree()->Program();
            EXPECT_EQ(program.RunsReal(), c.form == 1) << c.text;
            EXPECT_EQ(program.IsTiny(), c.form == 2) << c.text;
            for (const ARealPoint& p : positions) {
                const std::string where = std::string(c.text) + " at " + std::to_string(p.x) + ", " +
                                          std::to_string(p.y) + (quiet != 0 ? " quietly" : "");
                AEvaluateContext cx(p.x, p.y, 1);
                cx.fQuiet = quiet;
                // The first evaluation of a new expression runs the program.
                auto once = [&](Left& left, bool real) {
                    AExpression fresh(&names.fOwner, nullptr);
                    fresh.SetText(c.text);
                    if (real) {
                        left.real = fresh.EvaluateReal(cx, &left.mark);
                    } else {
                        fresh.Evaluate(cx, left.value);
                    }
                };
                const Left expected = Evaluated([&](Left& left) { once(left, false); });
                const Left expectedReal = Evaluated([&](Left& left) { once(left, true); });
                const Left got = Evaluated([&](Left& left) { warm.Evaluate(cx, left.value); });
                const Left gotReal = Evaluated([&](Left& left) { left.real = warm.EvaluateReal(cx, &left.mark); });
                const Left gotWritten = Evaluated([&](Left& left) { WrittenValue(warm, cx, left.value); });
                ExpectSame(expected, got, where);
                ExpectSame(expectedReal, gotReal, where + " as a real");
                ExpectSame(expected, gotWritten, where + " for writing");
            }
            // Many positions at once, against one at a time on new
            // expressions, with the error that the last event left pending.
            if (quiet == 0) continue;
            std::vector<ARealPoint> many(std::begin(positions), std::end(positions));
            for (int k = 0; k < 300; ++k) many.push_back({k * 0.75 - 100.0, 50.0 - k * 0.5});
            AEvaluateContext cx(0.0, 0.0, 1);
            cx.fQuiet = quiet;
            std::vector<GeneralValue> each(many.size());
            ERR_Clear();
            for (std::size_t k = 0; k < many.size(); ++k) {
                AEvaluateContext at(cx);
                at.fX = many[k].x;
                at.fY = many[k].y;
                AExpression fresh(&names.fOwner, nullptr);
                fresh.SetText(c.text);
                fresh.Evaluate(at, each[k]);
            }
            const kit::ErrorRecord errorEach = kit::PendingError();
            ERR_Clear();
            std::vector<GeneralValue> values(many.size());
            warm.EvaluatePositions(cx, many, values);
            EXPECT_EQ(kit::PendingError(), errorEach) << c.text;
            ERR_Clear();
            std::vector<double> reals(many.size());
            std::vector<std::uint8_t> marks(many.size(), 9);
            warm.EvaluatePositions(cx, many, std::span<double>(reals), std::span<std::uint8_t>(marks));
            EXPECT_EQ(kit::PendingError(), errorEach) << c.text;
            for (std::size_t k = 0; k < many.size(); ++k) {
                Left expected;
                expected.value = each[k];
                expected.real = PlainReal(each[k], expected.mark);
                Left got;
                got.value = values[k];
                got.real = reals[k];
                got.mark = marks[k];
                ExpectSame(expected, got, std::string(c.text) + " at many positions, " + std::to_string(k));
            }
        }
    }
    ERR_Clear();
}

// Calls through the shortcut for integers leave what the whole calls leave,
// bit for bit and of the same type: in integer arithmetic that wraps, as
// arguments of other calls, where a shortcut declines or the whole call
// raises, with special arguments, quiet or not, one position at a time and
// many at once.
TEST(CompiledProgram, IntegerShortcutsLeaveWhatTheWholeCallsLeave) {
    Names quick;
    Names whole;
    AddIntegerNames(quick, true);
    AddIntegerNames(whole, false);
    struct Case {
        const char* text;
        bool fast;  // the program starts on the numbers alone
        bool single = false;  // a program of one call
    };
    const Case cases[] = {
        {"twice(3) * 2 + top()", true},
        {"top() + 100", true},
        {"top() * top() - twice(obj)", true},
        {"twice(obj) - 1", true},
        {"halfr(5) + halfr(4) * x", true},
        {"halfr(obj) - halfr(obj + 1)", true},
        {"twice(-1) + 1", true},
        {"twice(2 - 3 * obj) / 2", true},
        {"halfr(twice(x > 0)) + y", true},
        {"twice(obj * 46341) - top()", true},
        {"(top() > twice(1)) * halfr(2 * obj)", true},
        {"halfr(x) + twice(y)", true},
        {"twice(1) + halfr($NA)", false},
        {"twice(obj) / (obj - 1)", true},
        {"twice(obj + 2)", false},
        // One call and nothing else: straight through the shortcut, the
        // whole way where it declines.
        {"top()", false, true},
        {"twice(3)", false, true},
        {"twice(-1)", false, true},
        {"halfr(5)", false, true},
        {"halfr(4)", false, true},
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ARealPoint positions[] = {{3.0, 4.0}, {0.0, 1.0}, {-2.0, 2.5}, {150.0, 0.0}, {7.5, -1.0}, {nan, 2.0}};
    const std::int64_t objects[] = {0, 1, 2, 7, -3, 1234567};
    for (const Case& c : cases) {
        AExpression fast(&quick.fOwner, nullptr);
        fast.SetText(c.text);
        AExpression slow(&whole.fOwner, nullptr);
        slow.SetText(c.text);
        for (const std::int32_t quiet : {0, 1}) {
            for (const ARealPoint& p : positions) {
                for (const std::int64_t object : objects) {
                    const std::string where = std::string(c.text) + " at " + std::to_string(p.x) + ", " +
                                              std::to_string(p.y) + " object " + std::to_string(object) +
                                              (quiet != 0 ? " quietly" : "");
                    AEvaluateContext cx(p.x, p.y, 1);
                    cx.fKey1 = object;
                    cx.fQuiet = quiet;
                    for (int round = 0; round < 2; ++round) {
                        ExpectSame(Evaluated([&](Left& left) { slow.Evaluate(cx, left.value); }),
                                   Evaluated([&](Left& left) { fast.Evaluate(cx, left.value); }), where);
                        ExpectSame(Evaluated([&](Left& left) { left.real = slow.EvaluateReal(cx, &left.mark); }),
                                   Evaluated([&](Left& left) { left.real = fast.EvaluateReal(cx, &left.mark); }),
                                   where + " as a real");
                        // The form for writing gives the number as it came.
                        ExpectSame(Evaluated([&](Left& left) { slow.Evaluate(cx, left.value); }),
                                   Evaluated([&](Left& left) { WrittenValue(fast, cx, left.value); }),
                                   where + " for writing");
                    }
                }
            }
            EXPECT_EQ(fast.Tree()->Program().RunsFast(), c.fast) << c.text << fast.Tree()->Program().Listing();
            EXPECT_EQ(fast.Tree()->Program().IsSingleCall(), c.single) << c.text << fast.Tree()->Program().Listing();
            EXPECT_FALSE(slow.Tree()->Program().RunsFast()) << c.text;
            // Many positions at once.
            std::vector<ARealPoint> many(std::begin(positions), std::end(positions));
            for (int k = 0; k < 300; ++k) many.push_back({k * 0.75 - 100.0, 50.0 - k * 0.5});
            AEvaluateContext cx(0.0, 0.0, 1);
            cx.fKey1 = 2;
            cx.fQuiet = quiet;
            std::vector<GeneralValue> expected(many.size());
            std::vector<GeneralValue> got(many.size());
            const Left slowMany = Evaluated([&](Left&) { slow.EvaluatePositions(cx, many, expected); });
            const Left fastMany = Evaluated([&](Left&) { fast.EvaluatePositions(cx, many, got); });
            ExpectSame(slowMany, fastMany, std::string(c.text) + " at many positions");
            for (std::size_t k = 0; k < many.size(); ++k) {
                EXPECT_TRUE(SameValue(expected[k], got[k]))
                    << c.text << " at many positions, " << k << ": " << Describe(expected[k]) << " vs "
                    << Describe(got[k]);
            }
        }
    }
    ERR_Clear();
}

}  // namespace
