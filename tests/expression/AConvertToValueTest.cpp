#include "expression/AParseNode.h"

#include "ExpressionTestSupport.h"
#include "expression/AParser.h"
#include "expression/ExpressionValues.h"

#include <gtest/gtest.h>

#include <memory>

using namespace expr;

namespace {

// A handler of layer-parameter references whose every reference reads 2.5.
class ReferenceHandler : public ADataHandler, public XReferenceResolver {
public:
    ReferenceHandler() : ADataHandler("*Layer & Parameter", 128, 128) {}
    int ResolveInto(const GeneralValue&, GeneralValue& result, AEvaluateContext&) override {
        ++resolved;
        SetReal(result, 2.5);
        return 1;
    }
    int resolved = 0;
};

// A name that refers to a real parameter: its handler is the reference
// handler, its result type the parameter's.
class References : public testing::Test {
protected:
    void SetUp() override {
        auto* context = new TestContext;
        fOwner.AddFunctionContext(context);
        TestContext::Entry& p = context->Add("P", &fHandler, [](GeneralValueList&, AEvaluateContext&,
                                                               GeneralValue& r) {
            GeneralValue::Payload payload{};
            r.SetPlain(128, payload);
        }, 0);
        p.type = 48;
    }

    // The tree of a text whose single name is the reference P, with the
    // reference read where a value is needed.
    std::unique_ptr<AParseNode> Parse(const char* text, ADataHandler* wanted) {
        AParser parser(text, &fOwner, 0x7fff);
        return std::unique_ptr<AParseNode>(parser.Parse(wanted));
    }

    ReferenceHandler fHandler;
    TestOwner fOwner;
};

TEST_F(References, AreReadWhereAValueIsNeeded) {
    struct Case {
        const char* text;
        ADataHandler* wanted;
        double value;
    };
    for (const Case& c : {Case{"P + 1", nullptr, 3.5}, Case{"-P", nullptr, -2.5}, Case{"P", nullptr, 2.5},
                          Case{"P", RealHandler(), 2.5}, Case{"P * 2", nullptr, 5.0}}) {
        fHandler.resolved = 0;
        std::unique_ptr<AParseNode> tree = Parse(c.text, c.wanted);
        ASSERT_NE(tree, nullptr) << c.text;
        AEvaluateContext cx;
        GeneralValue result;
        tree->Evaluate(result, cx);
        EXPECT_EQ(TypeOf(result), 48) << c.text;
        EXPECT_DOUBLE_EQ(RealOf(result), c.value) << c.text;
        EXPECT_EQ(fHandler.resolved, 1) << c.text;
    }
}

TEST_F(References, StayReferencesWhereAReferenceIsWanted) {
    std::unique_ptr<AParseNode> tree = Parse("P", &fHandler);
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(dynamic_cast<AFunction*>(tree.get()), nullptr);
    std::unique_ptr<AParseNode> plain = Parse("P", nullptr);
    auto* convert = dynamic_cast<AConvertToValue*>(plain.get());
    ASSERT_NE(convert, nullptr);
    EXPECT_EQ(convert->ResultHandler(), RealHandler());
}

}  // namespace
