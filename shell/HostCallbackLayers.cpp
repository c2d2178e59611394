// Host callback codes of the project's layers, their parameters and
// properties, and the project settings.
#include "shell/HostCallbackGroups.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/ADragSelectInfo.h"
#include "document/layers/XPlugInObjects.h"
#include "framework/base/GeneralValue.h"

#include <cstdlib>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace hostcb {
namespace {

// Reads a layer description or an object text into the layer, as an import
// without undo, and offers to widen the drawing to what came in.
intptr_t ImportText(const APIEHostContext& context, ALayer* layer, const char* text) {
    AMeshDocument* document = DocumentOf(context);
    if (layer == nullptr || document == nullptr || text == nullptr) return 0;
    layer->DeselectAll(layer, 0);
    // The last two numbers lie below the first two, an inverted rectangle that stands for "nothing
    // yet" until the import supplies an extent.
    ARealRect extent(0.0, 0.0, -1.0, -1.0);
    // Asked before the import, because afterwards the new objects would make an empty project look
    // filled.
    const int wasEmpty = document->IsEmpty() ? 1 : 0;
    // The braces matter: with parentheses the line would declare a function named in that takes a
    // string.
    std::istringstream in{std::string(text)};
    // The classic locale keeps the point as decimal sign, so 1.5 reads the same whatever the
    // program's global locale is.
    in.imbue(std::locale::classic());
    // The object Import returns is not needed without undo and is deleted at once; deleting null
    // does nothing.
    delete layer->Import(in, 0, extent, 0, static_cast<int64_t>(std::strlen(text)), 0, nullptr);
    layer->FitImportExtent(extent, wasEmpty, "imported", "Import", "objects");
    return 0;
}

// On a missing layer or address nothing is written. Otherwise the address receives the block from
// NewHostText, which is null when memory runs out, so the plug-in has to look there and not at the
// result, which is 0 either way.
intptr_t ExportText(const VLMArg* args) {
    ALayer* layer = LayerIn(args[0]);
    auto* out = AddressIn<char*>(args[1]);
    if (layer == nullptr || out == nullptr) return 0;
    std::ostringstream text;
    text.imbue(std::locale::classic());
    // The stream's default of 6 digits would turn 1234567.89 into 1.23457e+06; with 15 it keeps
    // all its digits.
    text.precision(15);
    layer->WriteExport(text, 0, 0, 1);
    *out = NewHostText(text.str());
    return 0;
}

// HasLayerNamed is asked first, so an unknown name gives 0 without relying on what FindLayerByName
// does with it.
intptr_t FindLayer(ALayerManager* manager, const char* name) {
    if (manager == nullptr || name == nullptr || !manager->HasLayerNamed(name)) return 0;
    return Handle(manager->FindLayerByName(name));
}

// Gives two answers: the unique name goes into the buffer of slot 2, whose size is in slot 1, and
// the result is the layer that already bears the base name, or 0 when that name is free.
intptr_t UniqueLayerName(ALayerManager* manager, const VLMArg* args) {
    const char* base = TextIn(args[0]);
    if (manager == nullptr || base == nullptr) return 0;
    CopyText(manager->MakeUniqueLayerName(base), AddressIn<char>(args[2]), args[1].i);
    return FindLayer(manager, base);
}

intptr_t AddLayers(ALayerManager* manager, const VLMArg* args) {
    const char* text = TextIn(args[0]);
    if (manager == nullptr || text == nullptr) return 0;
    const int32_t before = manager->CountLayers();
    manager->AddLayersFromText(text, LayerIn(args[1]));
    // Relies on new layers being appended: with 3 layers before and 5 after, index 3 is the first
    // new one. An unchanged count means nothing was added and answers 0.
    return manager->CountLayers() > before ? Handle(manager->GetLayer(before)) : 0;
}

// One host block: the text pointers ended by a null pointer, then the texts.
intptr_t LayerNames(ALayerManager* manager, int32_t mask) {
    std::vector<std::string> names;
    if (manager != nullptr) {
        for (int32_t i = 0; i < manager->CountLayers(); ++i) {
            ALayer* layer = manager->GetLayer(i);
            // One shared bit is enough: mask 5 takes layers of code 1 and of code 4, and mask 0
            // takes none.
            if (layer != nullptr && (layer->GetLayerInfoConst().LayerTypeCode(*manager) & mask) != 0) {
                names.push_back(layer->GetName());
            }
        }
    }
    // Room for the pointers with their closing null, then each text with its NUL. For "ab" and
    // "cde" with 8-byte pointers that is 3 * 8 + 3 + 4 = 31 bytes. With no names the block still
    // holds the null pointer, so a result of 0 means only that the allocation failed.
    std::size_t size = (names.size() + 1) * sizeof(char*);
    for (const std::string& name : names) size += name.size() + 1;
    auto* block = static_cast<char*>(std::malloc(size));
    if (block == nullptr) return 0;
    auto* pointers = reinterpret_cast<char**>(block);
    // The pointers take the start of the block, where malloc guarantees their alignment; the
    // characters behind them need none.
    char* text = block + (names.size() + 1) * sizeof(char*);
    for (std::size_t i = 0; i < names.size(); ++i) {
        pointers[i] = text;
        std::memcpy(text, names[i].c_str(), names[i].size() + 1);
        text += names[i].size() + 1;
    }
    pointers[names.size()] = nullptr;
    return Handle(block);
}

// Deletes every object of the layer, or only the selected ones, without undo.
intptr_t DeleteObjects(const VLMArg* args) {
    ALayer* layer = LayerIn(args[0]);
    if (layer == nullptr) return 0;
    XSelectionHandler* handler = layer->GetEffectiveHandler();
    // Clear works on the selection, so deleting everything means selecting everything first.
    if (args[1].i == 0) handler->SelectAll(layer);
    ADragSelectInfo* record = handler->Clear(layer, nullptr);
    // ClearDone needs the record that Clear returned, so the record is deleted only after this
    // call.
    handler->ClearDone(layer, record, 0);
    delete record;
    return 0;
}

intptr_t RemoveLayer(ALayerManager* manager, const VLMArg* args) {
    ALayer* layer = LayerIn(args[0]);
    if (manager == nullptr || layer == nullptr) return 0;
    // A copy of its own, so that the name stays valid while RemoveLayer takes the layer away.
    const std::string name = layer->GetName();
    return manager->RemoveLayer(layer, name, IntIn(args[1]), 1);
}

intptr_t RenameLayer(ALayerManager* manager, const VLMArg* args) {
    ALayer* layer = LayerIn(args[0]);
    const char* name = TextIn(args[1]);
    if (layer == nullptr || name == nullptr) return 0;
    layer->GetLayerInfo().SetName(name);
    // The name is changed directly in the layer's info, so the manager has to be told separately.
    // A context without a manager still gets the rename and the answer 1.
    if (manager != nullptr) manager->Changed(ALayerManager::kLayersChanged);
    return 1;
}

}  // namespace

// The manager is null when the context has none; the cases and helpers that use it test for that
// and answer 0, except kPIELayerNames, which hands out an empty list, and kPIERenameLayer.
intptr_t Layers(APIEHostContext& context, int32_t code, const VLMArg* args) {
    ALayerManager* manager = ManagerOf(context);
    switch (code) {
        case kPIEImportText:
            return ImportText(context, ContextLayer(context), TextIn(args[0]));
        case kPIEImportTextInto:
            return ImportText(context, LayerIn(args[0]), TextIn(args[1]));
        case kPIEExportText:
            return ExportText(args);
        case kPIEFindLayer:
            return FindLayer(manager, TextIn(args[0]));
        case kPIEUniqueLayerName:
            return UniqueLayerName(manager, args);
        case kPIEAddLayers:
            return AddLayers(manager, args);
        case kPIEApplyLayerText: {
            ALayer* layer = LayerIn(args[0]);
            const char* text = TextIn(args[1]);
            if (manager == nullptr || layer == nullptr || text == nullptr) return 0;
            manager->ApplyLayerText(text, layer, IntIn(args[2]));
            return 1;
        }
        case kPIELayerNames:
            return LayerNames(manager, IntIn(args[0]));
        case kPIEDeleteObjects:
            return DeleteObjects(args);
        case kPIERemoveLayer:
            return RemoveLayer(manager, args);
        case kPIERenameLayer:
            return RenameLayer(manager, args);
        case kPIEContextLayer:
            return Handle(context.layer);
        case kPIELayerTypeCode: {
            ALayer* layer = LayerIn(args[0]);
            // The layer's own manager is asked, not the context's, so the code does not depend on
            // which project the plug-in was called for. A layer without a manager answers 0.
            ALayerManager* owner = layer != nullptr ? layer->GetLayerManager() : nullptr;
            return owner != nullptr ? layer->GetLayerInfoConst().LayerTypeCode(*owner) : 0;
        }
        case kPIESetCurrentLayer:
            if (manager != nullptr && LayerIn(args[0]) != nullptr) manager->SetCurrentLayer(LayerIn(args[0]));
            return 0;
        case kPIECountLayers:
            return manager != nullptr ? manager->CountLayers() : 0;
        case kPIELayerAt: {
            const int64_t index = args[0].i;
            // The range is tested on the full 64-bit value before it is narrowed: 4294967296 cast
            // to 32 bits would be 0 and pass for the first layer.
            if (manager == nullptr || index < 0 || index >= manager->CountLayers()) return 0;
            return Handle(manager->GetLayer(static_cast<int32_t>(index)));
        }
        default:
            return 0;
    }
}

namespace {

// Takes the slot's 64-bit number, so callers must test it here before they narrow it with IntIn.
// With 3 parameters, 0 to 2 pass and 3 is refused.
bool IndexInRange(ALayer& layer, int64_t index) {
    return index >= 0 && index < layer.CountParameters(ALayer::kAllParameters);
}

intptr_t RenameParameter(ALayer* layer, const VLMArg* args) {
    const char* name = TextIn(args[2]);
    if (layer == nullptr || name == nullptr || !IndexInRange(*layer, args[1].i)) return 0;
    ALayerInfo& info = layer->GetLayerInfo();
    // Any parameter already bearing the name blocks the change, the renamed one included, so
    // giving a parameter its present name answers 0.
    if (info.IndexOfParameterNamed(ALayer::kAllParameters, name) != -1) return 0;
    info.SetParameterName(ALayer::kAllParameters, name, IntIn(args[1]), 1);
    return 1;
}

intptr_t DeleteParameter(ALayer* layer, const VLMArg* args) {
    if (layer == nullptr || !IndexInRange(*layer, args[1].i)) return 0;
    layer->GetLayerInfo().DeleteParameter(IntIn(args[1]), 1);
    // A separate copy, because AssignLayerInfo would otherwise be handed a reference to the very
    // info it is replacing.
    const ALayerInfo again(layer->GetLayerInfoConst());
    layer->AssignLayerInfo(again, 0);
    return 1;
}

// Reads a property through `get` and stores it as a value word.
template <typename Get>
intptr_t GetProperty(const VLMArg& type, const VLMArg& out, Get get) {
    GeneralValue value;
    // The plug-in's address is written only after a successful read, so a failed one leaves its
    // memory as it was.
    if (get(value) == 0) return 0;
    pieobjects::StoreValueWord(value, IntIn(type), AddressIn<void>(out));
    return 1;
}

// Sets a property through `set` from the plug-in's value word.
template <typename Set>
intptr_t SetProperty(const VLMArg& type, const VLMArg& word, Set set) {
    GeneralValue value;
    // The type says how the word is read, so a word that cannot be converted never reaches the
    // setter. After a conversion the setter's own result is returned, not a fixed 1.
    if (!pieobjects::ValueFromWord(IntIn(type), word.p, value)) return 0;
    return set(value);
}

}  // namespace

intptr_t Parameters(APIEHostContext& context, int32_t code, const VLMArg* args) {
    // Read for every code, though for the two setting codes slot 0 holds the key text. There the
    // pointer is no layer and must not be used.
    ALayer* layer = LayerIn(args[0]);
    const char* key = nullptr;
    switch (code) {
        case kPIECountParameters:
            // A layer may well have 0 parameters, so a missing layer answers -1.
            return layer != nullptr ? layer->CountParameters(IntIn(args[1])) : -1;
        case kPIEParameterIndex: {
            const char* name = TextIn(args[1]);
            // Index 0 is a real parameter, so a missing layer or name answers -1.
            if (layer == nullptr || name == nullptr) return -1;
            return layer->GetLayerInfoConst().IndexOfParameterNamedNoCase(ALayer::kAllParameters, name);
        }
        case kPIERenameParameter:
            return RenameParameter(layer, args);
        case kPIESetParameterText: {
            const char* text = TextIn(args[2]);
            if (layer == nullptr || text == nullptr || !IndexInRange(*layer, args[1].i)) return 0;
            layer->GetLayerInfo().SetParameterText(ALayer::kAllParameters, text, IntIn(args[1]));
            return 1;
        }
        case kPIEDeleteParameter:
            return DeleteParameter(layer, args);
        case kPIEGetLayerProperty:
            // The key is assigned inside the test, so it is known to be non-null before the lambda
            // uses it. Capturing by reference is fine because GetProperty calls the lambda before
            // this function returns.
            if (layer == nullptr || (key = TextIn(args[1])) == nullptr) return 0;
            return GetProperty(args[2], args[3], [&](GeneralValue& v) { return layer->GetLayerProperty(key, v); });
        case kPIESetLayerProperty:
            if (layer == nullptr || (key = TextIn(args[1])) == nullptr) return 0;
            return SetProperty(args[2], args[3], [&](const GeneralValue& v) { return layer->SetLayerProperty(key, v); });
        case kPIEGetParameterProperty:
            // The parameter's index takes slot 1, which moves the key, type and value one slot
            // further than in the layer property codes.
            if (layer == nullptr || (key = TextIn(args[2])) == nullptr) return 0;
            return GetProperty(args[3], args[4],
                               [&](GeneralValue& v) { return layer->GetParameterProperty(IntIn(args[1]), key, v); });
        case kPIESetParameterProperty:
            if (layer == nullptr || (key = TextIn(args[2])) == nullptr) return 0;
            return SetProperty(args[3], args[4], [&](const GeneralValue& v) {
                return layer->SetParameterProperty(IntIn(args[1]), key, v);
            });
        case kPIEGetSetting: {
            AMeshDocument* document = DocumentOf(context);
            // Settings belong to the project and need no layer slot, so the key is in slot 0 and
            // the type and value follow in slots 1 and 2.
            if (document == nullptr || (key = TextIn(args[0])) == nullptr) return 0;
            return GetProperty(args[1], args[2], [&](GeneralValue& v) { return document->GetSetting(key, v); });
        }
        case kPIESetSetting: {
            AMeshDocument* document = DocumentOf(context);
            if (document == nullptr || (key = TextIn(args[0])) == nullptr) return 0;
            return SetProperty(args[1], args[2], [&](const GeneralValue& v) { return document->SetSetting(key, v); });
        }
        default:
            return 0;
    }
}

}  // namespace hostcb
