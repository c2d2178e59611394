// The data handler of layer-and-parameter references (type code 128).  A
// reference is a plain value: its payload's two words name the layer and the
// parameter's expression (null: the layer's first layer parameter); it owns
// neither.  Whenever a reference is asked for as a number, a truth or a text,
// the handler evaluates the parameter it names, so a reference can stand
// wherever a number is read.
#pragma once

#include "expression/AParseNode.h"
#include "framework/base/ADataHandler.h"

class AExpression;
class ALayer;

class ALayerParamHandler : public ADataHandler, public XReferenceResolver {
public:
    ALayerParamHandler();

    // The program's one instance, registered under 128 as "*Layer & Parameter".
    static ALayerParamHandler* Instance();

    // A plain reference (type 128) to the layer and the parameter.
    static void MakeReference(GeneralValue& out, ALayer* layer, AExpression* expression);
    // The words of a plain reference; null for any other value, a special
    // one of type 128 included.
    static ALayer* LayerOf(const GeneralValue& reference);
    static AExpression* ExpressionOf(const GeneralValue& reference);

    // The referenced parameter's value at the context: the real "$N/A"
    // without a layer.  A value that is no reference (what a call with a
    // position gave) stands for itself.
    static void Resolve(GeneralValue& out, const GeneralValue& reference, AEvaluateContext& context);
    // The referenced parameter's value at the position (x, y): the context
    // moves there for this evaluation, forgetting the contour located at
    // its own point, and comes back afterwards, errors included.
    static void ResolveAt(GeneralValue& out, const GeneralValue& reference, AEvaluateContext& context, double x,
                          double y);
    // ResolveAt the position the two arguments of a call name; "$NaN"
    // when either is no number.
    static void ResolveAtArguments(GeneralValue& out, const GeneralValue& reference, AEvaluateContext& context,
                                   const GeneralValueList& arguments);
    // The shortcuts of the function contexts.  ResolveParameter: Resolve
    // of a reference to the layer and the parameter.  ResolveRealAt: the referenced parameter's value at
    // the position (x, y), on a copy of the context, when it is a plain
    // real; false for any other value and for an error raised, which is
    // then ended here (the whole call, run again, raises it where it always
    // has).
    static void ResolveParameter(GeneralValue& out, ALayer* layer, AExpression* expression,
                                 AEvaluateContext& context);
    static bool ResolveRealAt(ALayer* layer, AExpression* expression, AEvaluateContext& context, double x,
                              double y, double& result);
    // What ResolveParameter gives where that is a plain real the layer
    // knows without evaluating anything; false otherwise.
    static bool ConstantParameter(ALayer* layer, AExpression* expression, const AEvaluateContext& context,
                                  double& result);
    // Resolve; answers 1.
    int ResolveInto(const GeneralValue& reference, GeneralValue& result, AEvaluateContext& context) override;

    // A reference to no layer and no parameter.
    void MakeDefault(GeneralValue& result) override;
    // Two object references: the layer, then the expression.
    void WriteValue(AStream& stream, const GeneralValue& v) override;
    void ReadValue(AStream& stream, GeneralValue& v) override;
    // A reference has no text form to read.
    int ParseValue(std::istream& in, GeneralValue& v) override;
    // These resolve the reference and ask the handler of the value found.
    int IsTrue(const GeneralValue& v, AEvaluateContext* context) override;
    int Format(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
               const ANumberFormat* format) override;
    int ToReal(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context, std::intptr_t extra) override;
    int ToInteger(const GeneralValue& v, GeneralValue& result, AEvaluateContext* context,
                  std::intptr_t extra) override;
    // A reference cannot be made from a text or a number: the real "$N/A"
    // and 0.
    int FromString(const std::string& text, GeneralValue& result, AEvaluateContext* context) override;
    int FromReal(double x, GeneralValue& result, AEvaluateContext* context) override;
    int FromInteger(std::int32_t n, GeneralValue& result, AEvaluateContext* context) override;
    // Both payload words into the caller's two-word buffer.
    void ExportRaw(void* out, const GeneralValue& v) override;
};
