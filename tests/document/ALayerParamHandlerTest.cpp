/*
 * Checks the handler for values of type 128, which hold a layer and, if wanted, one of its
 * parameter expressions. Such a value acts as a reference: formatting and converting it yield what
 * the parameter evaluates to, and a reference that leads nowhere reads as not available.
 * References are made from pointers, not from text or numbers. They can also be written to a
 * stream, where they find their objects again if the layer is read along with them.
 */
#include "document/functions/ALayerParamHandler.h"

#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AStream.h"
#include "tests/document/LayerFunctionFixture.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <cstring>

using namespace expr;

namespace {

class ALayerParamHandlerTest : public layerfun::LayerFunctionTest {
protected:
    static GeneralValue Reference(ALayer* layer, AExpression* expression) {
        GeneralValue reference;
        ALayerParamHandler::MakeReference(reference, layer, expression);
        return reference;
    }
    static std::string Formatted(const GeneralValue& value) {
        GeneralValue text;
        // The handler is taken from the value itself, so this also checks that type 128 leads to
        // the right one.
        value.Handler()->Format(value, text, nullptr, nullptr);
        return TextOf(text);
    }
    ALayerParamHandler& handler = *ALayerParamHandler::Instance();
};

TEST_F(ALayerParamHandlerTest, IsTheRegisteredHandlerOfLayerReferencesHiddenFromTypeLists) {
    EXPECT_EQ(ADataHandlerManager::FindByCode(128), &handler);
    // The lookup ignores case but needs the star, which the type name shown to users leaves out.
    EXPECT_EQ(ADataHandlerManager::FindByName("*layer & parameter"), &handler);
    EXPECT_EQ(handler.GetTypeName(), "Layer & Parameter");
    // A registration name that begins with "*" keeps a type out of the
    // lists users choose from.
    std::vector<std::string> names;
    ADataHandlerManager::ListTypeNames(names);
    EXPECT_NE(std::find(names.begin(), names.end(), "*Layer & Parameter"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Layer & Parameter"), names.end());
}

TEST_F(ALayerParamHandlerTest, AReferenceReadsAsTheValueOfItsParameter) {
    ALayer* layer = Layer("Well");
    // Depth is added first but as an element parameter, so a reference to the layer alone has to
    // pass over it and give Head's 2.5, not 7.
    Parameter(layer, "Depth", "7", ALayer::kElementParameters);
    AExpression* head = Parameter(layer, "Head", "2.5");
    AExpression* flux = Parameter(layer, "Flux", "-1.25");

    GeneralValue real = GeneralValue::Real(2.5);
    EXPECT_EQ(Formatted(Reference(layer, head)), Formatted(real));
    EXPECT_EQ(Formatted(Reference(layer, head)), "2.5");
    // Naming only the layer is naming its first layer parameter.
    EXPECT_EQ(Formatted(Reference(layer, nullptr)), "2.5");
    EXPECT_EQ(Formatted(Reference(layer, flux)), "-1.25");

    AEvaluateContext context;
    GeneralValue out;
    EXPECT_EQ(handler.ToReal(Reference(layer, flux), out, &context, 0), 1);
    EXPECT_EQ(RealOf(out), -1.25);
    EXPECT_EQ(handler.ToInteger(Reference(layer, head), out, &context, 0), 1);
    // Only the type is checked, so the test does not fix how 2.5 is rounded.
    EXPECT_EQ(out.Type(), valuetype::kInteger);
    EXPECT_EQ(handler.IsTrue(Reference(layer, head), &context), 1);
    // Resolving replaces the reference with the plain value behind it.
    EXPECT_EQ(handler.ResolveInto(Reference(layer, nullptr), out, context), 1);
    EXPECT_EQ(RealOf(out), 2.5);
}

TEST_F(ALayerParamHandlerTest, WithoutALayerAReferenceIsNotAvailable) {
    GeneralValue reference;
    handler.MakeDefault(reference);
    EXPECT_EQ(reference.TypeCode(), 128);
    EXPECT_FALSE(reference.IsComplex());
    EXPECT_EQ(Formatted(reference), "$N/A");
    // A layer without layer parameters has nothing to give either, and a
    // special value of type 128 names no layer.
    ALayer* empty = Layer("Empty");
    EXPECT_EQ(Formatted(Reference(empty, nullptr)), "$N/A");
    GeneralValue special = Reference(empty, nullptr);
    // The payload still holds the layer's pointer, so LayerOf has to look at the special bits in
    // the type before it trusts the payload.
    special.SetPlain(128 | valuetype::kNaN, special.GetPayload());
    EXPECT_EQ(ALayerParamHandler::LayerOf(special), nullptr);
}

TEST_F(ALayerParamHandlerTest, CannotBeMadeFromATextOrANumber) {
    GeneralValue out;
    EXPECT_EQ(handler.FromString("Well.Head", out, nullptr), 0);
    EXPECT_EQ(out.TypeCode(), 50);
    // The output is set to an integer before the next attempt, so that code 50 afterwards must
    // come from the failed call and not from the one before.
    out.SetInteger(3);
    EXPECT_EQ(handler.FromReal(2.5, out, nullptr), 0);
    EXPECT_EQ(out.TypeCode(), 50);
    out.SetInteger(3);
    EXPECT_EQ(handler.FromInteger(4, out, nullptr), 0);
    EXPECT_EQ(out.TypeCode(), 50);
    std::istringstream text("Well");
    EXPECT_EQ(handler.ParseValue(text, out), 0);
}

TEST_F(ALayerParamHandlerTest, RawPayloadIsTheTwoWords) {
    ALayer* layer = Layer("Well");
    AExpression* head = Parameter(layer, "Head", "1");
    // The handler writes two pointers, first the layer and then the expression, so the buffer
    // needs room for both.
    void* words[2] = {nullptr, nullptr};
    handler.ExportRaw(words, Reference(layer, head));
    EXPECT_EQ(words[0], static_cast<void*>(layer));
    EXPECT_EQ(words[1], static_cast<void*>(head));
}

TEST_F(ALayerParamHandlerTest, AReferenceReadBackNamesTheSameObjects) {
    // Made with new and not through the fixture, because the test deletes this layer itself before
    // reading.
    auto* layer = new ALayer(nullptr, nullptr, {}, "Information", &manager);
    layer->SetName("Well");
    AExpression* head = Parameter(layer, "Head", "3");
    MemoryFile file;
    streamtest::WriteThrough(file, 1, [&](AStream& out) {
        // The layer goes into the stream before the references to it, and the reading below has to
        // follow the same order.
        WriteObjectRef(out, layer);
        handler.WriteValue(out, Reference(layer, head));
        handler.WriteValue(out, Reference(layer, nullptr));
        handler.WriteValue(out, GeneralValue::Special(valuetype::kNA));
    });
    // With the originals gone, the comparisons below can only be about the objects that were read.
    delete head;
    delete layer;

    ALayer* read = nullptr;
    GeneralValue values[3];
    streamtest::ReadThrough(file, 1, [&](AStream& in) {
        ReadObjectRef(in, read);
        for (GeneralValue& value : values) handler.ReadValue(in, value);
    });
    ASSERT_NE(read, nullptr);
    // Locals are destroyed in reverse order, so the expression goes first, then the layer, and the
    // manager last.
    std::unique_ptr<ALayerManager> ownManager(read->GetLayerManager());
    std::unique_ptr<ALayer> own(read);
    std::unique_ptr<AExpression> readHead(read->GetParameterExpression(ALayer::kLayerParameters, 0));
    ASSERT_NE(readHead, nullptr);
    EXPECT_EQ(values[0].TypeCode(), 128);
    EXPECT_EQ(ALayerParamHandler::LayerOf(values[0]), read);
    EXPECT_EQ(ALayerParamHandler::ExpressionOf(values[0]), readHead.get());
    EXPECT_EQ(ALayerParamHandler::LayerOf(values[1]), read);
    EXPECT_EQ(ALayerParamHandler::ExpressionOf(values[1]), nullptr);
    // A special value without a type of its own comes back as type 128, but with no layer.
    EXPECT_EQ(values[2].TypeCode(), 128);
    EXPECT_EQ(ALayerParamHandler::LayerOf(values[2]), nullptr);
}

}  // namespace
