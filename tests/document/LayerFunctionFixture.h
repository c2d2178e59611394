// Layers of a project with parameters, and expressions parsed and evaluated
// in them, for the tests of the layer functions and the parameter
// references.
#pragma once

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "geometry/ARealPoint.h"
#include "kit/core/err.h"
#include "tests/document/LayerManagerFixture.h"
#include "tests/support/CompiledCallOutcomes.h"
#include "tests/support/PlainDataKind.h"
#include "tests/support/ScopedLayerTypes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace layerfun {

// What an evaluation leaves: the value, its type, the error state, and the
// same evaluation into a plain real.
using EvaluationOutcome = testsupport::CallOutcome;

class LayerFunctionTest : public layertest::LayerManagerTest {
protected:
    ScopedLayerTypes dataKind_;
    LayerFunctionTest() { testsupport::RegisterPlainDataKindIfMissing(); }

    ALayer* Layer(const std::string& name, const std::string& type = "Information") {
        return manager.AddLayer(name, type, nullptr);
    }

    // Adds a parameter whose default expression is the text; the layer's
    // parameter list owns the expression.
    AExpression* Parameter(ALayer* layer, const std::string& name, const std::string& text,
                           std::int32_t kind = ALayer::kLayerParameters, ADataHandler* handler = expr::RealHandler()) {
        auto* expression = new AExpression();
        expression->SetText(text);
        layer->AddParameter(kind, name, "", handler, expression);
        layer->BindParameterList();
        return expression;
    }

    // The text parsed in the layer's function owner; the parser's lines go
    // to the message.
    std::unique_ptr<AExpression> Parse(ALayer* layer, const std::string& text, std::string* message = nullptr) {
        auto expression = std::make_unique<AExpression>(layer->FunctionAware(), nullptr);
        expression->SetText(text);
        std::string lines;
        const int parsed = expression->Validate(lines, ALayer::kLayerParameters, 1);
        if (message != nullptr) *message = lines;
        if (parsed == 0) return nullptr;
        return expression;
    }

    // The value of the text evaluated in the layer; "$NaN" with a failure
    // when it does not parse.
    GeneralValue Evaluate(ALayer* layer, const std::string& text) {
        GeneralValue value;
        std::string message;
        std::unique_ptr<AExpression> expression = Parse(layer, text, &message);
        if (!expression) {
            ADD_FAILURE() << text << ": " << message;
            expr::SetNaN(value);
            return value;
        }
        AEvaluateContext context;
        context.SetLayer(layer);
        expression->Evaluate(context, value);
        return value;
    }

    // The expression's text after the three rename steps for the item.
    static std::string Renamed(AExpression& expression, const std::string& oldName, const std::string& newName,
                               void* item) {
        void* items[] = {item};
        expression.BeginRename();
        expression.PrepareRename(oldName, newName, items);
        EXPECT_EQ(expression.ApplyRename(oldName, newName), 1);
        std::string text;
        expression.GetText(text);
        return text;
    }

    // The expression evaluated in the layer at the position, from a cleared
    // error state, into a value and into a plain real.
    static EvaluationOutcome EvaluateWithErrors(ALayer* layer, AExpression& expression, const ARealPoint& at,
                                                std::int32_t quiet) {
        AEvaluateContext context(at.x, at.y, quiet);
        context.SetLayer(layer);
        return testsupport::OutcomeOf(expression, context);
    }

    // The outcome with the layer's name taken out of a loop that the error
    // names ("Fast.Looped -> Fast.Looped"), as two layers alike differ there.
    static EvaluationOutcome Unnamed(EvaluationOutcome outcome, ALayer* layer) {
        std::string& loop = outcome.error.args[1];
        const std::string name = layer->GetName() + ".";
        for (std::size_t at = loop.find(name); at != std::string::npos; at = loop.find(name, at)) {
            loop.replace(at, name.size(), "");
        }
        return outcome;
    }

    // Expects the two expressions, of the same text in two layers alike, to
    // leave the same outcome, bit for bit, at each position, quiet or not.
    static void ExpectSameOutcomes(ALayer* oneLayer, AExpression& one, ALayer* otherLayer, AExpression& other,
                                   std::span<const ARealPoint> positions) {
        std::string text;
        one.GetText(text);
        for (const ARealPoint& at : positions) {
            for (const std::int32_t quiet : {0, 1}) {
                const EvaluationOutcome a = Unnamed(EvaluateWithErrors(oneLayer, one, at, quiet), oneLayer);
                const EvaluationOutcome b = Unnamed(EvaluateWithErrors(otherLayer, other, at, quiet), otherLayer);
                const std::string where =
                    text + " at " + std::to_string(at.x) + ", " + std::to_string(at.y) + " quiet " +
                    std::to_string(quiet);
                testsupport::ExpectSameOutcome(a, b, where);
            }
        }
    }

    // The value as a readable text: numbers, texts and the special values.
    static std::string Text(const GeneralValue& value) {
        if (value.IsSpecial()) return expr::SpecialText(value);
        if (value.Type() == valuetype::kString) return expr::TextOf(value);
        if (value.Type() == valuetype::kInteger || value.Type() == valuetype::kBoolean) {
            return std::to_string(value.IntegerValue());
        }
        std::string text = std::to_string(value.RealValue());
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
        return text;
    }
};

}  // namespace layerfun
