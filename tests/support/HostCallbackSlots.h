// The host callback called in process the way a plug-in calls it: argument
// slots built by small helpers and the call with them in order.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pluginapi/PlugInInterface.h"
#include "shell/PIEHostCallback.h"

namespace hostcbtest {

inline VLMArg P(const void* pointer) {
    VLMArg slot;
    slot.p = pointer;
    return slot;
}
inline VLMArg I(std::int64_t value) {
    VLMArg slot;
    slot.i = value;
    return slot;
}
inline VLMArg D(double value) {
    VLMArg slot;
    slot.d = value;
    return slot;
}

// Calls the callback with the slots in order.
template <typename... Slots>
intptr_t Call(APIEHostContext& context, std::int32_t code, Slots... slots) {
    std::array<VLMArg, sizeof...(Slots) + 1> args{slots..., I(0)};
    return PIEHostCallback(&context, code, args.data());
}

// What a call wrote into the context's message buffer; the buffer is
// emptied for the next one.
inline std::string TakeMessage(APIEHostContext& context) {
    std::string text = context.message;
    context.message[0] = '\0';
    return text;
}

}  // namespace hostcbtest
