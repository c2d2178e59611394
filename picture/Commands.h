// The command numbers of the maps layer's menu, beside the framework's
// (framework/Commands.h) and the document's (document/layers/LayerCommands.h)
// in the same namespace.
#pragma once

#include "document/layers/LayerCommands.h"

#include <cstdint>

namespace cmd {

// The stacking order of the selected picture objects.
inline constexpr std::int32_t kBringForward = 590;
inline constexpr std::int32_t kSendBackward = 591;
inline constexpr std::int32_t kBringToFront = 592;
inline constexpr std::int32_t kSendToBack = 593;
// The information dialog of the selected object.
inline constexpr std::int32_t kObjectInformation = 713;

}  // namespace cmd
