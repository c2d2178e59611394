/*
 * Turns typed C++ calls into the host's single callback, which takes a code and an array of
 * argument slots. The wrappers pack their arguments with I, P and H in the order of the code's
 * slots, go through Call, and cast the integer answer to a count, a flag or a handle. Without a
 * context or callback Call answers 0, so handles come back null and output arguments stay
 * unwritten. Strings that the host hands out are copied and given back by TextProperty. The two
 * announce functions at the end do not reach the host.
 */
#include "plugins/polyport/VlmCallbacks.h"

#include <cstdlib>
#include <initializer_list>

namespace {

// The 64-bit parameter keeps the value of both kinds of 32-bit argument: an int32 of -1 stays -1,
// and a uint32 above 0x7FFFFFFF stays positive.
VLMArg I(std::int64_t value) {
    VLMArg a;
    a.i = value;
    return a;
}
// Also carries output pointers: the const is just this helper's signature, and the host writes
// through many of the addresses passed here.
VLMArg P(const void* pointer) {
    VLMArg a;
    a.p = pointer;
    return a;
}
// A handle that the host reads as a number (data point numbers, cell codes).
VLMArg H(VlmHandle handle) { return I(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(handle))); }

// The slot array of a braced list lives until the end of the calling expression, so it is valid
// during the callback and not after it. The host must not keep its address.
intptr_t Call(APIEHostContext* ctx, std::int32_t code, std::initializer_list<VLMArg> slots = {}) {
    if (ctx == nullptr || ctx->callback == nullptr) return 0;
    // Codes without slots still get a valid (unused) array.
    static const VLMArg kNone{};
    return ctx->callback(ctx, code, slots.size() != 0 ? slots.begin() : &kNone);
}

// An answer of 0 becomes the null handle. Where the host answers with a number, such as 7, the
// handle merely carries it as a pointer value that must not be dereferenced; H turns it back into
// 7.
VlmHandle AsHandle(intptr_t value) { return reinterpret_cast<VlmHandle>(value); }

// Takes over the host's string in every case: it is freed even when the host answered 0 but still
// set the pointer. On failure `out` keeps its old text, so callers must test the result.
bool TextProperty(std::int32_t answered, char* text, std::string& out, APIEHostContext* ctx) {
    if (answered == 0 || text == nullptr) {
        if (text != nullptr) VlmFreeArray(ctx, text);
        return false;
    }
    // The copy must come before the free, as the text belongs to the host's block.
    out = text;
    VlmFreeArray(ctx, text);
    return true;
}

}  // namespace

std::int32_t VlmGetLayerCount(APIEHostContext* ctx) { return static_cast<std::int32_t>(Call(ctx, kPIECountLayers)); }

VlmHandle VlmGetLayer(APIEHostContext* ctx, std::int32_t index) { return AsHandle(Call(ctx, kPIELayerAt, {I(index)})); }

VlmHandle VlmGetCurrentLayer(APIEHostContext* ctx) { return AsHandle(Call(ctx, kPIEContextLayer)); }

VlmHandle VlmFindLayer(APIEHostContext* ctx, const char* name) { return AsHandle(Call(ctx, kPIEFindLayer, {P(name)})); }

std::int32_t VlmGetLayerType(APIEHostContext* ctx, VlmHandle layer) {
    return static_cast<std::int32_t>(Call(ctx, kPIELayerTypeCode, {P(layer)}));
}

VlmHandle VlmCreateLayers(APIEHostContext* ctx, const char* layerText, VlmHandle anchor) {
    return AsHandle(Call(ctx, kPIEAddLayers, {P(layerText), P(anchor)}));
}

// The layer goes first and the position last in the slots; `position` is signed and reaches the
// host with its sign.
std::int32_t VlmApplyLayerText(APIEHostContext* ctx, VlmHandle layer, const char* text, std::int32_t position) {
    return static_cast<std::int32_t>(Call(ctx, kPIEApplyLayerText, {P(layer), P(text), I(position)}));
}

void VlmMakeUniqueLayerName(APIEHostContext* ctx, char* name, std::int32_t size) {
    // `name` is both input and output. The copy keeps the wished name intact while the host writes
    // its answer over the caller's buffer of `size` characters.
    const std::string base = name;
    Call(ctx, kPIEUniqueLayerName, {P(base.c_str()), I(size), P(name)});
}

// What `out` must point to depends on `type`: for kVLMString it is the address of a char*, and the
// string received there has to go back through VlmFreeArray, as VlmGetProjectText does.
std::int32_t VlmGetProjectProperty(APIEHostContext* ctx, const char* key, std::int32_t type, void* out) {
    return static_cast<std::int32_t>(Call(ctx, kPIEGetSetting, {P(key), I(type), P(out)}));
}

std::int32_t VlmGetLayerProperty(APIEHostContext* ctx, VlmHandle layer, const char* key, std::int32_t type,
                                 void* out) {
    return static_cast<std::int32_t>(Call(ctx, kPIEGetLayerProperty, {P(layer), P(key), I(type), P(out)}));
}

// The wrapper takes the index before the layer, but the slots want the layer first. The two must
// stay swapped here.
std::int32_t VlmGetParameterProperty(APIEHostContext* ctx, std::int32_t index, VlmHandle layer, const char* key,
                                     std::int32_t type, void* out) {
    return static_cast<std::int32_t>(
        Call(ctx, kPIEGetParameterProperty, {P(layer), I(index), P(key), I(type), P(out)}));
}

// Uses the same slot order as the getter, with the address of the new value in the place of the
// output address.
std::int32_t VlmSetLayerProperty(APIEHostContext* ctx, VlmHandle layer, const char* key, std::int32_t type,
                                 const void* value) {
    return static_cast<std::int32_t>(Call(ctx, kPIESetLayerProperty, {P(layer), P(key), I(type), P(value)}));
}

std::int32_t VlmGetParameterCount(APIEHostContext* ctx, VlmHandle layer, std::int32_t mask) {
    return static_cast<std::int32_t>(Call(ctx, kPIECountParameters, {P(layer), I(mask)}));
}

bool VlmGetProjectText(APIEHostContext* ctx, const char* key, std::string& text) {
    // Starts as null so that TextProperty can tell an unwritten pointer from a string. The layer
    // and parameter versions below rely on the same.
    char* value = nullptr;
    const std::int32_t answered = VlmGetProjectProperty(ctx, key, kVLMString, &value);
    return TextProperty(answered, value, text, ctx);
}

bool VlmGetLayerText(APIEHostContext* ctx, VlmHandle layer, const char* key, std::string& text) {
    char* value = nullptr;
    const std::int32_t answered = VlmGetLayerProperty(ctx, layer, key, kVLMString, &value);
    return TextProperty(answered, value, text, ctx);
}

bool VlmGetParameterText(APIEHostContext* ctx, std::int32_t index, VlmHandle layer, const char* key,
                         std::string& text) {
    char* value = nullptr;
    const std::int32_t answered = VlmGetParameterProperty(ctx, index, layer, key, kVLMString, &value);
    return TextProperty(answered, value, text, ctx);
}

std::int32_t VlmGetObjectCount(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind) {
    return static_cast<std::int32_t>(Call(ctx, kPIECountObjects, {P(layer), I(kind)}));
}

// For some kinds the answer is a number and not an address, so the handle should go only to the
// wrappers made for that kind.
VlmHandle VlmGetObject(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind, std::int32_t index) {
    return AsHandle(Call(ctx, kPIEObjectAt, {P(layer), I(kind), I(index)}));
}

// The layer is accepted but not sent: this code's slots hold the contour alone. The other wrappers
// with an unnamed handle parameter do the same.
std::int32_t VlmGetContourVertexCount(APIEHostContext* ctx, VlmHandle, VlmHandle contour) {
    return static_cast<std::int32_t>(Call(ctx, kPIEContourVertexCount, {P(contour)}));
}

// The callback's answer is dropped, so a failure cannot be seen here. A caller that needs known
// values on failure must set x and y beforehand.
void VlmGetContourVertex(APIEHostContext* ctx, VlmHandle, VlmHandle contour, std::int32_t i, double* x, double* y) {
    Call(ctx, kPIEContourVertex, {P(contour), I(i), P(x), P(y)});
}

std::int32_t VlmGetPictureVertexCount(APIEHostContext* ctx, VlmHandle, VlmHandle object) {
    return static_cast<std::int32_t>(Call(ctx, kPIEPictureVertexCount, {P(object)}));
}

void VlmGetPictureVertex(APIEHostContext* ctx, VlmHandle, VlmHandle object, std::int32_t i, double* x, double* y) {
    Call(ctx, kPIEPictureVertex, {P(object), I(i), P(x), P(y)});
}

std::int32_t VlmGetPictureObjectKind(APIEHostContext* ctx, VlmHandle, VlmHandle object) {
    return static_cast<std::int32_t>(Call(ctx, kPIEPictureKind, {P(object)}));
}

void VlmGetNodePosition(APIEHostContext* ctx, VlmHandle, VlmHandle node, double* x, double* y) {
    Call(ctx, kPIENodePosition, {P(node), P(x), P(y)});
}

// Here the layer is sent, unlike for contours and nodes, and the point goes through H because the
// host reads it as a number.
void VlmGetDataPoint(APIEHostContext* ctx, VlmHandle layer, VlmHandle point, double* x, double* y) {
    Call(ctx, kPIEDataPoint, {P(layer), H(point), P(x), P(y)});
}

std::int32_t VlmGetElementNodeCount(APIEHostContext* ctx, VlmHandle, VlmHandle element) {
    return static_cast<std::int32_t>(Call(ctx, kPIEElementNodeCount, {P(element)}));
}

void VlmGetElementNode(APIEHostContext* ctx, VlmHandle, VlmHandle element, std::int32_t i, double* x, double* y) {
    Call(ctx, kPIEElementNode, {P(element), I(i), P(x), P(y)});
}

// The [4] in the parameters is not enforced by the language, which sees plain pointers: the caller
// has to supply room for four doubles in each array.
void VlmGetCellCorners(APIEHostContext* ctx, VlmHandle layer, VlmHandle cell, double x[4], double y[4]) {
    Call(ctx, kPIEGridCell, {P(layer), H(cell), P(x), P(y)});
}

// `values` is an array of pointers to the places to fill, not an array of values. The lengths of
// the three arrays are not checked against n here.
std::int32_t VlmGetObjectValues(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind, VlmHandle object,
                                std::int32_t n, const std::int32_t* types, const std::int16_t* parameters,
                                void* const* values) {
    return static_cast<std::int32_t>(
        Call(ctx, kPIEGetObjectValues, {P(layer), I(kind), P(object), I(n), P(types), P(parameters), P(values)}));
}

// Has no `types` slot, unlike the calls that read and set values; the answers go to the int32
// array `owns`.
std::int32_t VlmGetObjectOwnValues(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind, VlmHandle object,
                                   std::int32_t n, const std::int16_t* parameters, std::int32_t* owns) {
    return static_cast<std::int32_t>(
        Call(ctx, kPIEObjectOwnValues, {P(layer), I(kind), P(object), I(n), P(parameters), P(owns)}));
}

std::int32_t VlmSetObjectValues(APIEHostContext* ctx, VlmHandle layer, std::int32_t kind, VlmHandle object,
                                std::int32_t n, const std::int32_t* types, const std::int16_t* parameters,
                                const void* const* values) {
    return static_cast<std::int32_t>(
        Call(ctx, kPIESetObjectValues, {P(layer), I(kind), P(object), I(n), P(types), P(parameters), P(values)}));
}

// `xy` holds n points as x, y pairs, thus 2 * n doubles: n = 4 needs 8.
VlmHandle VlmCreateContour(APIEHostContext* ctx, VlmHandle layer, std::int32_t n, const double* xy) {
    return AsHandle(Call(ctx, kPIENewContour, {P(layer), I(n), P(xy)}));
}

VlmHandle VlmCreatePictureObject(APIEHostContext* ctx, VlmHandle layer, std::int32_t n, const double* xy) {
    return AsHandle(Call(ctx, kPIENewPicturePolygon, {P(layer), I(n), P(xy)}));
}

void VlmMessage(APIEHostContext* ctx, const char* text) { Call(ctx, kPIEInfoAlert, {P(text)}); }

// No, cancel and a missing callback all give 0, so only an explicit yes lets the caller go on.
std::int32_t VlmAskYesNo(APIEHostContext* ctx, const char* text) {
    // The host's confirmation answers 1 yes, 2 no, 3 cancel.
    return Call(ctx, kPIEConfirmAlert, {P(text)}) == 1 ? 1 : 0;
}

std::int32_t VlmChooseOne(APIEHostContext* ctx, const char* const* texts, const char* title, const char* prompt) {
    return static_cast<std::int32_t>(Call(ctx, kPIEChooseOne, {P(texts), P(title), P(prompt)}));
}

// `n` and `indices` are addresses for the host to fill. This wrapper neither copies nor frees the
// index array.
std::int32_t VlmChooseSeveral(APIEHostContext* ctx, const char* const* texts, const char* title, const char* prompt,
                              std::int32_t* n, std::int32_t** indices) {
    return static_cast<std::int32_t>(Call(ctx, kPIEChooseSeveral, {P(texts), P(title), P(prompt), P(n), P(indices)}));
}

// The host wants the address of a pointer, so it gets that of a local copy. The caller's own
// pointer is not cleared and must not be used afterwards.
void VlmFreeArray(APIEHostContext* ctx, void* block) {
    if (block == nullptr) return;
    void* word = block;
    Call(ctx, kPIEFree, {P(&word)});
}

// The nine slots follow the parameter order exactly. `buffer` receives the host's text and `size`
// must be its true capacity, as nothing here limits what is written.
std::int32_t VlmChooseFile(APIEHostContext* ctx, const char* title, const char* folder, const char* defaultName,
                           std::int32_t save, char* buffer, std::int32_t size, const char* pattern,
                           const char* description, std::uint32_t typeCode) {
    return static_cast<std::int32_t>(Call(ctx, kPIEChooseFileFiltered,
                                          {P(title), P(folder), P(defaultName), I(save), P(buffer), I(size),
                                           P(pattern), P(description), I(typeCode)}));
}

VlmHandle VlmGetMainWindow(APIEHostContext* ctx) { return AsHandle(Call(ctx, kPIEWindowHandle)); }

void VlmSetStatusText(APIEHostContext* ctx, const char* text) { Call(ctx, kPIEProgressTitle, {P(text)}); }

void VlmProgressBegin(APIEHostContext* ctx, std::int32_t minimum, std::int32_t maximum, const char* title) {
    Call(ctx, kPIEOpenProgress, {I(minimum), I(maximum), P(title)});
}

// The host's answer is passed on unchanged, and is 0 without a callback.
std::int32_t VlmProgressStep(APIEHostContext* ctx, std::int32_t value) {
    return static_cast<std::int32_t>(Call(ctx, kPIEUpdateProgress, {I(value)}));
}

void VlmProgressEnd(APIEHostContext* ctx) { Call(ctx, kPIECloseProgress); }

void VlmYield(APIEHostContext* ctx) { Call(ctx, kPIEKeepAlive); }

// Sends the same code as VlmYield, so the host cannot tell the two apart.
void VlmModalIdle(APIEHostContext* ctx) { Call(ctx, kPIEKeepAlive); }

// Answers 1 without asking the host, even for a null context, where the wrappers that use Call
// would give 0.
std::int32_t VlmAnnounceImportLayer(APIEHostContext*, VlmHandle) { return 1; }

std::int32_t VlmAnnounceExportLayer(APIEHostContext*, VlmHandle) { return 1; }
