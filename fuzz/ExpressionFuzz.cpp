// Fuzz target of the expression language: a formula's text, parsed against
// a small set of names and functions, evaluated, renamed and stored.  The
// target checks:
// - parsing, evaluating and renaming any text end normally;
// - renaming a name into another name of the same item keeps the value;
// - the expression survives a write to the object stream and a read back;
// - where names are read as fields and calls take the compiled evaluation's
//   shortcuts (for reals and for integers), the formula leaves exactly what
//   it leaves when every name and call goes the whole way: value, type,
//   error raised, pending error and error mark, evaluated again and into a
//   plain real as well.
#include "expression/AEvaluateContext.h"
#include "expression/ALWFunctionDesc.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AFileStream.h"
#include "framework/base/NumberText.h"
#include "fuzz/FuzzSupport.h"
#include "tests/expression/ExpressionTestSupport.h"
#include "tests/expression/IntegerCalls.h"
#include "tests/framework/base/MemoryFile.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

using fuzzsupport::Check;
using namespace expr;

namespace {

// Deeply nested texts are left to the parser's own depth limit; here they
// would only measure the stack.
constexpr std::size_t kMaxText = 2048;
constexpr int kMaxNesting = 48;

struct Names {
    Names() {
        context = new TestContext;
        owner.AddFunctionContext(context);
        // "Old" and "NewName" stand for the same item, so renaming one into
        // the other keeps every value.
        for (const char* name : {"Old", "NewName", "Other"}) {
            TestContext::Entry& entry = context->Add(
                name, RealHandler(), [](GeneralValueList&, AEvaluateContext&, GeneralValue& r) { SetReal(r, 1.5); },
                AFunctionContext::kBareName);
            entry.item = name[0] == 'O' && name[1] == 't' ? nullptr : &item;
        }
        context->Add("Txt", StringHandler(), [](GeneralValueList&, AEvaluateContext&, GeneralValue& r) {
            SetString(r, "text");
        }, AFunctionContext::kBareName);
        TestContext::Entry& twice = context->Add("f", RealHandler(), [](GeneralValueList& args, AEvaluateContext&,
                                                                        GeneralValue& r) {
            SetReal(r, RealOf(args.at(0)) * 2);
        });
        twice.arguments = 1;
        context->Add("count", IntegerHandler(), [](GeneralValueList& args, AEvaluateContext&, GeneralValue& r) {
            SetInteger(r, static_cast<std::int32_t>(args.size()));
        });
        context->Add("cell", RealHandler(), [](GeneralValueList& args, AEvaluateContext&, GeneralValue& r) {
            SetReal(r, static_cast<double>(args.size()) + 0.25);
        }, AFunctionContext::kSquareCall);
    }
    TestOwner owner;
    TestContext* context = nullptr;
    int item = 0;
};

Names& TheNames() {
    static Names* names = new Names;
    return *names;
}

// The same names twice: once with their shortcuts, once without.  "x" and
// "y" read the position, "n" the object; "hyp(a, b)" declines left of 0 and
// its whole call raises there; and the calls of integers of
// IntegerCalls.h.
class Twins {
public:
    Twins() {
        for (bool shortcuts : {true, false}) {
            auto* context = new TestContext;
            (shortcuts ? quick : whole).AddFunctionContext(context);
            Add(*context, shortcuts);
        }
    }
    TestOwner quick;
    TestOwner whole;

private:
    // An argument as a real: the calls take integers and logical values
    // as well.
    static double Real(const GeneralValue& a) {
        return TypeOf(a) == kIntegerType || TypeOf(a) == kBooleanType ? IntOf(a) : RealOf(a);
    }
    static void Add(TestContext& context, bool shortcuts) {
        TestContext::Entry& x = context.Add(
            "x", RealHandler(), [](GeneralValueList&, AEvaluateContext& cx, GeneralValue& r) { SetReal(r, cx.fX); },
            AFunctionContext::kBareName);
        TestContext::Entry& y = context.Add(
            "y", RealHandler(), [](GeneralValueList&, AEvaluateContext& cx, GeneralValue& r) { SetReal(r, cx.fY); },
            AFunctionContext::kBareName);
        TestContext::Entry& n = context.Add(
            "n", IntegerHandler(),
            [](GeneralValueList&, AEvaluateContext& cx, GeneralValue& r) { SetInteger(r, cx.ObjectIndex()); },
            AFunctionContext::kBareName);
        TestContext::Entry& hyp =
            context.Add("hyp", RealHandler(), [](GeneralValueList& a, AEvaluateContext&, GeneralValue& r) {
                if (IsSpecial(a[0]) || IsSpecial(a[1])) {
                    SetNotAvailable(r);
                    return;
                }
                if (Real(a[0]) < 0) kit::Raise(3, 5002, 5004, "hyp");
                SetReal(r, std::hypot(Real(a[0]), Real(a[1])));
            });
        hyp.arguments = 2;
        integercalls::Add(context, shortcuts);
        if (!shortcuts) return;
        x.field = AFunctionContext::kFieldX;
        y.field = AFunctionContext::kFieldY;
        n.field = AFunctionContext::kFieldObject;
        hyp.reals = [](std::span<const double> a, double& r) {
            if (a[0] < 0) return false;
            r = std::hypot(a[0], a[1]);
            return true;
        };
    }
};

Twins& TheTwins() {
    static Twins* twins = new Twins;
    return *twins;
}

// What one evaluation leaves, as text: the value's type and bits (its text
// for a string), or the code of the error raised; then the pending error
// and the error mark.
std::string Left(AExpression& expression, const AEvaluateContext& at, bool intoReal) {
    ERR_Clear();
    kit::PendingError() = {};
    AEvaluateContext context(at);
    std::ostringstream text;
    try {
        if (intoReal) {
            std::uint8_t mark = 0;
            const double value = expression.EvaluateReal(context, &mark);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            text << "real " << bits << " mark " << static_cast<int>(mark);
        } else {
            GeneralValue value;
            expression.Evaluate(context, value);
            // What the value's type gives meaning to: an integer leaves the
            // rest of the payload as it happens to be.
            text << TypeOf(value) << ':';
            if (IsSpecial(value)) {
                text << SpecialText(value);
            } else if (TypeOf(value) == kStringType) {
                text << TextOf(value);
            } else if (TypeOf(value) == kIntegerType || TypeOf(value) == kBooleanType) {
                text << IntOf(value);
            } else {
                const double real = RealOf(value);
                std::uint64_t bits = 0;
                std::memcpy(&bits, &real, sizeof bits);
                text << bits;
            }
        }
    } catch (const kit::Failure& failure) {
        text << "raised " << failure.Record().code;
        ERR_Catched();
        ERR_Recover();
    }
    const kit::ErrorRecord& pending = kit::PendingError();
    text << " | " << pending.severity << ' ' << pending.code << ' ' << pending.messageId;
    for (const std::string& arg : pending.args) text << " [" << arg << ']';
    text << (ERR_InError() ? " in error" : "");
    ERR_Clear();
    kit::PendingError() = {};
    return text.str();
}

void CheckShortcuts(const std::string& text) {
    Twins& twins = TheTwins();
    AExpression quick(&twins.quick, nullptr);
    quick.SetText(text);
    AExpression whole(&twins.whole, nullptr);
    whole.SetText(text);
    std::string message;
    const int valid = quick.Validate(message, 0x7fff, 0);
    Check(valid == whole.Validate(message, 0x7fff, 0), "the shortcuts changed whether a formula is valid");
    ERR_Clear();
    if (valid == 0) return;
    const struct {
        double x, y;
        std::int64_t object;
    } places[] = {{3.0, 4.0, 2}, {-2.5, 0.0, -1}, {150.0, -7.0, 46341}, {0.0, 1e308, 0}};
    for (std::int32_t quiet : {0, 1}) {
        for (const auto& place : places) {
            AEvaluateContext at(place.x, place.y, quiet);
            at.fKey1 = place.object;
            // The first evaluation compiles; the later ones take the fast
            // tiers.
            for (int round = 0; round < 2; ++round) {
                for (bool intoReal : {false, true}) {
                    const std::string expected = Left(whole, at, intoReal);
                    const std::string got = Left(quick, at, intoReal);
                    if (got != expected) {
                        fuzzsupport::Broken("the shortcuts changed what \"" + text + "\" leaves: " + got +
                                            " instead of " + expected);
                    }
                }
            }
        }
    }
}

bool TooDeep(const std::string& text) {
    int nesting = 0;
    for (char c : text)
        if (c == '(' || c == '[' || c == '{' || c == '-' || c == '+' || c == '!' || c == '~') ++nesting;
    return nesting > kMaxNesting;
}

// The value's type and text, or the error that evaluating raised.
std::string ValueText(AExpression& expression) {
    ERR_Clear();
    try {
        AEvaluateContext context(0.5, 0.25, 1);
        GeneralValue result;
        expression.Evaluate(context, result);
        std::ostringstream text;
        text << TypeOf(result) << ':';
        HandlerFor(TypeOf(result))->WriteText(text, result);
        ERR_Clear();
        return text.str();
    } catch (const kit::Failure& failure) {
        const std::string what = "raised " + std::to_string(failure.Record().code);
        fuzzsupport::EndError();
        return what;
    }
}

void CheckStored(AExpression& expression) {
    MemoryFile file;
    for (int binary : {0, 1}) {
        file = MemoryFile();
        {
            AFileStream out(file, AStream::kWriteMode);
            out.SetBinary(binary);
            WriteObject(out, expression);
            out.Flush();
        }
        file.position = 0;
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(binary);
        AExpression back(&TheNames().owner, nullptr);
        ReadObject(in, back);
        Check(back.Text() == expression.Text(), "an expression read back has another text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheNames();
    TheTwins();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.size() > kMaxText || TooDeep(text)) return 0;
    Names& names = TheNames();
    ERR_Clear();

    AExpression expression(&names.owner, nullptr);
    expression.SetText(text);
    (void)expression.IsSingleTerm();
    (void)expression.ResultHandler(1);
    std::string message;
    (void)expression.Validate(message, 0x7fff, 0);
    ERR_Clear();
    const std::string before = ValueText(expression);
    CheckStored(expression);

    void* items[] = {&names.item};
    if (expression.BeginRename() == 1 && expression.PrepareRename("Old", "NewName", items) == 1) {
        const std::string oldText = expression.Text();
        if (expression.ApplyRename("Old", "NewName") == 1) {
            Check(expression.Text() != oldText, "a rename that changed the text left it as it was");
            Check(ValueText(expression) == before, "renaming a name into another name of its item changed the value");
            CheckStored(expression);
        }
    }
    ERR_Clear();
    CheckShortcuts(text);
    return 0;
}
