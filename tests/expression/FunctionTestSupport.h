// An owner of the mathematical and string functions, and evaluation of a
// formula on it, for the tests of the function registry and its contexts.
#pragma once

#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/AMathFunCx.h"
#include "expression/AStringFunCx.h"
#include "expression/XFunctionAware.h"
#include "kit/core/err.h"

#include <string>

class BuiltInFunctions : public XFunctionAware {
public:
    BuiltInFunctions() {
        AddFunctionContext(new AMathFunCx(nullptr));
        AddFunctionContext(new AStringFunCx(nullptr));
    }
};

// The value of the formula at (x, y); the pending error is cleared first.
inline GeneralValue EvaluateFormula(XFunctionAware& owner, const std::string& text, double x = 0.0,
                                    double y = 0.0) {
    ERR_Clear();
    AExpression expression(&owner, nullptr);
    expression.SetText(text);
    AEvaluateContext context(x, y, 0);
    GeneralValue result;
    expression.Evaluate(context, result);
    return result;
}

inline GeneralValue EvaluateFormula(const std::string& text, double x = 0.0, double y = 0.0) {
    BuiltInFunctions owner;
    return EvaluateFormula(owner, text, x, y);
}

// The parser's message lines for the formula; empty when it parses.
inline std::string ParseMessage(XFunctionAware& owner, const std::string& text) {
    AExpression expression(&owner, nullptr);
    expression.SetText(text);
    std::string message;
    expression.Validate(message, 0x7fff, 0);
    return message;
}
