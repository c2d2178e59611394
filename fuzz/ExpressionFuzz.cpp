// Fuzz target of the expression language: a formula's text, parsed against
// a small set of names and functions, evaluated, renamed and stored.  The
// target checks:
// - parsing, evaluating and renaming any text end normally;
// - renaming a name into another name of the same item keeps the value;
// - the expression survives a write to the object stream and a read back.
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AFileStream.h"
#include "fuzz/FuzzSupport.h"
#include "tests/expression/ExpressionTestSupport.h"
#include "tests/framework/base/MemoryFile.h"

#include <cstdint>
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
    return 0;
}
