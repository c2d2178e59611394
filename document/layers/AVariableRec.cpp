/*
 * Keeps the state of a variable record as it is built, turned into an expression variable or
 * bound. The record owns its expression but not its layer or data handler. Bind supplies layer and
 * expression together; MakeExpression drops both, so a new Bind must follow before there is an
 * expression again.
 */
#include "document/layers/AVariableRec.h"

#include "expression/AExpression.h"

#include <utility>

AVariableRec::AVariableRec(std::string name, GeneralValue value)
    : fKind(kValueVariable), fName(std::move(name)), fValue(std::move(value)) {}

AVariableRec::AVariableRec(std::string name, ADataHandler* handler, std::string expressionText, std::string layerName)
    : fKind(kExpressionVariable),
      fName(std::move(name)),
      fExpressionText(std::move(expressionText)),
      fLayerName(std::move(layerName)),
      fHandler(handler) {}

AVariableRec::~AVariableRec() { delete fExpression; }

void AVariableRec::MakeExpression(std::string name, ADataHandler* handler, std::string expressionText,
                                  std::string layerName) {
    fCached = 0;
    fLayer = nullptr;
    // The old expression was built for the former text and layer, so it goes with them.
    delete fExpression;
    fExpression = nullptr;
    fKind = kExpressionVariable;
    fName = std::move(name);
    fExpressionText = std::move(expressionText);
    fLayerName = std::move(layerName);
    fHandler = handler;
}

void AVariableRec::Bind(ALayer* layer, AExpression* expression) {
    delete fExpression;
    fLayer = layer;
    fExpression = expression;
}
