// What the node information dialog's set-up left in the coordinate fields,
// so that applying it moves the node only when the user changed a text.
#pragma once

#include <string>

#include "framework/base/AObject.h"

class ANodeInfoDialogInformationRecord : public AObject {
public:
    std::string xText;
    std::string yText;
};
