// The host callback's dispatch: each code belongs to one group of codes,
// and the group's function unpacks the slots and calls the operation.
#include "shell/PIEHostCallback.h"

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/project/AMeshDocument.h"
#include "shell/HostCallbackGroups.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace hostcb {
namespace {

// Codes that read no slots; every other code needs its slots.
constexpr std::array kCodesWithoutSlots = {kPIEKeepAlive,      kPIEDocumentChanged, kPIEWindowHandle,
                                           kPIECloseProgress,  kPIEStepProgress,    kPIEContextLayer,
                                           kPIECountLayers};

// One row of the list below: a code and the function that handles it. Several rows share a
// function, which is why the code is passed on to it.
struct CodeGroup {
    int32_t code;
    GroupHandler group;
};

// A new code needs a row here, or PIEHostCallback answers 0 for it. Its value must lie between 0
// and kLastCode, because the table is filled without a range check, and of two rows with the same
// code the later one would win.
constexpr std::array kCodeGroups = {
    // Program, memory, files.
    CodeGroup{kPIEVersion, Program},
    CodeGroup{kPIEProjectData, Program},
    CodeGroup{kPIEKeepAlive, Program},
    CodeGroup{kPIEDocumentChanged, Program},
    CodeGroup{kPIEAllocate, Program},
    CodeGroup{kPIEFree, Program},
    CodeGroup{kPIEChooseFolder, Program},
    CodeGroup{kPIEChooseFile, Program},
    CodeGroup{kPIESetCurrentFolder, Program},
    CodeGroup{kPIEGetCurrentFolder, Program},
    CodeGroup{kPIEChooseFileFiltered, Program},
    CodeGroup{kPIEWindowHandle, Program},
    // Alerts, choices, progress.
    CodeGroup{kPIEInfoAlert, UserInterface},
    CodeGroup{kPIEWarningAlert, UserInterface},
    CodeGroup{kPIEConfirmAlert, UserInterface},
    CodeGroup{kPIEChooseOne, UserInterface},
    CodeGroup{kPIEChooseSeveral, UserInterface},
    CodeGroup{kPIEOpenProgress, UserInterface},
    CodeGroup{kPIECloseProgress, UserInterface},
    CodeGroup{kPIEUpdateProgress, UserInterface},
    CodeGroup{kPIEStepProgress, UserInterface},
    CodeGroup{kPIEProgressTitle, UserInterface},
    CodeGroup{kPIERedraw, UserInterface},
    // Layers.
    CodeGroup{kPIEImportText, Layers},
    CodeGroup{kPIEImportTextInto, Layers},
    CodeGroup{kPIEExportText, Layers},
    CodeGroup{kPIEFindLayer, Layers},
    CodeGroup{kPIEUniqueLayerName, Layers},
    CodeGroup{kPIEAddLayers, Layers},
    CodeGroup{kPIEApplyLayerText, Layers},
    CodeGroup{kPIELayerNames, Layers},
    CodeGroup{kPIEDeleteObjects, Layers},
    CodeGroup{kPIERemoveLayer, Layers},
    CodeGroup{kPIERenameLayer, Layers},
    CodeGroup{kPIEContextLayer, Layers},
    CodeGroup{kPIELayerTypeCode, Layers},
    CodeGroup{kPIESetCurrentLayer, Layers},
    CodeGroup{kPIECountLayers, Layers},
    CodeGroup{kPIELayerAt, Layers},
    // Parameters, properties, settings.
    CodeGroup{kPIECountParameters, Parameters},
    CodeGroup{kPIEParameterIndex, Parameters},
    CodeGroup{kPIERenameParameter, Parameters},
    CodeGroup{kPIESetParameterText, Parameters},
    CodeGroup{kPIEDeleteParameter, Parameters},
    CodeGroup{kPIEGetLayerProperty, Parameters},
    CodeGroup{kPIESetLayerProperty, Parameters},
    CodeGroup{kPIEGetParameterProperty, Parameters},
    CodeGroup{kPIESetParameterProperty, Parameters},
    CodeGroup{kPIEGetSetting, Parameters},
    CodeGroup{kPIESetSetting, Parameters},
    // Objects, data and grids.
    CodeGroup{kPIECountObjects, Objects},
    CodeGroup{kPIEObjectAt, Objects},
    CodeGroup{kPIESetObjectValues, Objects},
    CodeGroup{kPIEGetObjectValues, Objects},
    CodeGroup{kPIEObjectOwnValues, Objects},
    CodeGroup{kPIENewContour, Objects},
    CodeGroup{kPIENewPicturePolygon, Objects},
    CodeGroup{kPIEContourVertexCount, Objects},
    CodeGroup{kPIEContourVertex, Objects},
    CodeGroup{kPIENodePosition, Objects},
    CodeGroup{kPIEElementNodeCount, Objects},
    CodeGroup{kPIEElementNode, Objects},
    CodeGroup{kPIEPictureKind, Objects},
    CodeGroup{kPIEPictureVertexCount, Objects},
    CodeGroup{kPIEPictureVertex, Objects},
    CodeGroup{kPIEDataPoint, Objects},
    CodeGroup{kPIEGridCell, Objects},
    CodeGroup{kPIEScatteredData, Objects},
    CodeGroup{kPIEFillScatteredData, Objects},
    CodeGroup{kPIEGriddedData, Objects},
    // Evaluation.
    CodeGroup{kPIEEvaluate, Evaluation},
    CodeGroup{kPIEPrepareEvaluation, Evaluation},
    CodeGroup{kPIEReleaseEvaluation, Evaluation},
    CodeGroup{kPIEEvaluateAt, Evaluation},
};

// The highest code there is.
constexpr int32_t kLastCode = 80;

// Code to group, built once from the list above.
const std::array<GroupHandler, kLastCode + 1>& GroupTable() {
    // A local static is built on the first call and only once, even when threads arrive together.
    static const std::array<GroupHandler, kLastCode + 1> table = [] {
        // The empty braces set every entry to null, and a code without a row keeps that null, by
        // which the dispatch knows it.
        std::array<GroupHandler, kLastCode + 1> t{};
        for (const CodeGroup& entry : kCodeGroups) t[static_cast<std::size_t>(entry.code)] = entry.group;
        return t;
    }();
    return table;
}

// Answers true for any code outside the short list, so a new code that reads no slots must be
// added there if plug-ins may pass null for them.
bool TakesSlots(int32_t code) {
    for (int32_t c : kCodesWithoutSlots) {
        if (c == code) return false;
    }
    return true;
}

}  // namespace

// The cast is not checked at run time: the context's document word must hold an AMeshDocument or
// null. Null comes through as null, so callers have to test the result.
AMeshDocument* DocumentOf(const APIEHostContext& context) { return static_cast<AMeshDocument*>(context.document); }

ALayerManager* ManagerOf(const APIEHostContext& context) {
    AMeshDocument* document = DocumentOf(context);
    return document != nullptr ? document->GetLayerManager() : nullptr;
}

// The layer that the context itself carries, or null. It need not be the one CurrentLayer finds,
// which asks the project's layer manager and ignores this word.
ALayer* ContextLayer(const APIEHostContext& context) { return static_cast<ALayer*>(context.layer); }

ALayer* CurrentLayer(const APIEHostContext& context) {
    ALayerManager* manager = ManagerOf(context);
    return manager != nullptr ? manager->GetCurrentLayer() : nullptr;
}

// The size counts the closing zero, so at most size - 1 bytes of text are copied and a longer text
// is cut without notice: "Contour" into a buffer of 5 leaves "Cont" and the zero. A size of 1
// gives an empty text; a null buffer or a size below 1 is left alone, which also keeps the
// subtraction from going negative before the cast.
void CopyText(const std::string& text, char* buffer, int64_t size) {
    if (buffer == nullptr || size < 1) return;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// The copy must come from malloc, since the free code hands blocks it does not remember to
// std::free. The one byte more is for the closing zero. The caller owns the result, which is null
// when memory runs out.
char* NewHostText(const std::string& text) {
    auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace hostcb

intptr_t PIEHostCallback(APIEHostContext* context, int32_t code, const VLMArg* args) {
    if (context == nullptr) return 0;
    // Emptied before the code is looked at, so that a message left by an earlier call is not taken
    // for this one's, even when the code turns out to be unknown.
    context->message[0] = '\0';
    // Has to come before the lookup, because indexing the table checks nothing; codes 0 to 80
    // pass.
    if (code < 0 || code > hostcb::kLastCode) return 0;
    hostcb::GroupHandler group = hostcb::GroupTable()[static_cast<std::size_t>(code)];
    if (group == nullptr) return 0;
    // Refusing null slots here spares the group functions a test of their own. They may read args
    // freely, except for the codes listed as taking none.
    if (args == nullptr && hostcb::TakesSlots(code)) return 0;
    return group(*context, code, args);
}
