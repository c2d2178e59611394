// The command numbers of the information layers, beside the framework's
// (framework/Commands.h) and the document's (document/layers/LayerCommands.h)
// in the same namespace.
#pragma once

#include "document/layers/LayerCommands.h"

#include <cstdint>

namespace cmd {

// The tool-bar item of a contour layer's intersection rule.
inline constexpr std::int32_t kAllowIntersection = 617;

}  // namespace cmd
