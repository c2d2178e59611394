/*
 * Passes its name and type code to the base class and builds defaults from Payload{}.
 */
#include "framework/base/ALayerParamHandler.h"

ALayerParamHandler::ALayerParamHandler()
    : ADataHandler("*Layer & Parameter", valuetype::kLayerParam, valuetype::kLayerParam) {}

void ALayerParamHandler::MakeDefault(GeneralValue& result) {
    result.SetPlain(valuetype::kLayerParam, GeneralValue::Payload{});
}
