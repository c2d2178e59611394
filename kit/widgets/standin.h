// Stand-ins for the compound widgets whose modules are not built yet
// (overviews): an empty field in their
// box, so that a dialog shows where they lie.  A class's own module replaces
// its stand-in by registering itself; nothing here changes for that.
#pragma once

#include "kit/objects/object.h"

#include <string>

namespace kit {

class StandIn : public Widget {
public:
    explicit StandIn(std::string className);
    void Draw() override;
};

}  // namespace kit
