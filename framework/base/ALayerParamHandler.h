// The data handler of layer-and-parameter references (type code 128).  Its
// values are plain: the payload's two words name the layer and the parameter
// expression.  This handler gives the default reference; resolving references
// belongs to the expression language.
#pragma once

#include "framework/base/ADataHandler.h"

class ALayerParamHandler : public ADataHandler {
public:
    ALayerParamHandler();

    // A reference of type 128 to no layer and no parameter.
    void MakeDefault(GeneralValue& result) override;
};
