// The host callback's groups of codes, each answered by one function of its
// own file, and the helpers they share.  Inside the shell only.
#pragma once

#include "pluginapi/PlugInInterface.h"

#include <cstdint>
#include <string>

class ALayer;
class ALayerManager;
class AMeshDocument;

namespace hostcb {

// One group: the context (never null, its message emptied), the code and
// its slots (never null for a code that takes arguments).
using GroupHandler = intptr_t (*)(APIEHostContext& context, int32_t code, const VLMArg* args);

intptr_t Program(APIEHostContext& context, int32_t code, const VLMArg* args);
intptr_t UserInterface(APIEHostContext& context, int32_t code, const VLMArg* args);
intptr_t Layers(APIEHostContext& context, int32_t code, const VLMArg* args);
intptr_t Parameters(APIEHostContext& context, int32_t code, const VLMArg* args);
intptr_t Objects(APIEHostContext& context, int32_t code, const VLMArg* args);
intptr_t Evaluation(APIEHostContext& context, int32_t code, const VLMArg* args);

// The project of the context, its layer manager, its layer; null when absent.
AMeshDocument* DocumentOf(const APIEHostContext& context);
ALayerManager* ManagerOf(const APIEHostContext& context);
ALayer* ContextLayer(const APIEHostContext& context);
// The current layer of the context's project, or null.
ALayer* CurrentLayer(const APIEHostContext& context);

// Slot readers.
inline ALayer* LayerIn(const VLMArg& slot) { return static_cast<ALayer*>(const_cast<void*>(slot.p)); }
inline const char* TextIn(const VLMArg& slot) { return static_cast<const char*>(slot.p); }
template <typename T>
T* AddressIn(const VLMArg& slot) {
    return static_cast<T*>(const_cast<void*>(slot.p));
}
inline int32_t IntIn(const VLMArg& slot) { return static_cast<int32_t>(slot.i); }

// Copies the text into the plug-in's buffer: at most size - 1 bytes, always
// ended by a NUL, the rest of the buffer left as it was; nothing for a null
// buffer or a size below 1.
void CopyText(const std::string& text, char* buffer, int64_t size);
// A host block holding the text and its NUL; null when it cannot be had.
char* NewHostText(const std::string& text);
// A pointer-sized result.
inline intptr_t Handle(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

}  // namespace hostcb
