// Host callback codes of alerts, list choices, the progress dialog and
// redrawing.
#include "shell/HostCallbackGroups.h"
#include "shell/PIEHostCallback.h"

#include "document/layers/ALayer.h"
#include "document/project/AMeshDocument.h"
#include "framework/AListWindow.h"
#include "framework/AProgressDialog.h"
#include "framework/Alerts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace hostcb {
namespace {

// A std::string must not be built from a null pointer, so a text the plug-in leaves out becomes an
// empty one.
std::string TextOr(const char* text) { return text != nullptr ? text : ""; }

// The items of a list ended by a null pointer.
std::vector<std::string> Items(const VLMArg& slot) {
    // The texts are copied, and a null slot gives an empty list.
    std::vector<std::string> items;
    if (const auto* texts = static_cast<const char* const*>(slot.p)) {
        for (; *texts != nullptr; ++texts) items.emplace_back(*texts);
    }
    return items;
}

}  // namespace

// Trades the kit's first two answers: 2 becomes 1 and 1 becomes 2, while 3 stays 3 and any other
// value gives 0.
int32_t ConfirmAnswer(int kitAnswer) {
    switch (kitAnswer) {
        case 2:
            return 1;
        case 1:
            return 2;
        case 3:
            return 3;
        default:
            return 0;
    }
}

namespace {

intptr_t ChooseOne(const VLMArg* args) {
    // The list window deletes itself when its run ends.
    auto* window = new AListWindow(Items(args[0]), TextOr(TextIn(args[1])), TextOr(TextIn(args[2])), 0);
    std::string text;
    int32_t index = -1;
    // Index 0 is a valid choice, so a run that ends without one answers -1.
    if (window->RunForChoice(text, index) == 0) return -1;
    return index;
}

// Returns 1 for a finished choice and 0 otherwise. The two result addresses are written only after
// the run succeeds, and either may be null when the plug-in does not want that result. The index
// block comes from malloc and is not kept here, so it belongs to the plug-in afterwards.
intptr_t ChooseSeveral(const VLMArg* args) {
    auto* count = AddressIn<int32_t>(args[3]);
    auto* indices = AddressIn<int32_t*>(args[4]);
    auto* window = new AListWindow(Items(args[0]), TextOr(TextIn(args[1])), TextOr(TextIn(args[2])), 1);
    std::vector<int32_t> selection;
    if (window->RunForSelection(selection) == 0) return 0;
    if (count != nullptr) *count = static_cast<int32_t>(selection.size());
    if (indices != nullptr) {
        // One int32_t at least, so that an empty choice is a block too.
        auto* block = static_cast<int32_t*>(std::malloc(std::max<std::size_t>(1, selection.size()) * sizeof(int32_t)));
        // An empty vector's data() may be null, which memcpy must not be given even for zero
        // bytes.
        if (block != nullptr && !selection.empty()) {
            std::memcpy(block, selection.data(), selection.size() * sizeof(int32_t));
        }
        *indices = block;
    }
    return 1;
}

intptr_t OpenProgress(const VLMArg* args) {
    const int64_t minimum = args[0].i;
    const int64_t maximum = args[1].i;
    // Without a span there is nothing to measure progress against: 0 to 0 opens a busy dialog and
    // sets no range, while 0 to 50 opens an ordinary one and sets it.
    const bool busy = minimum >= maximum;
    OpenProgressDialog(TextOr(TextIn(args[2])), 1, busy ? 1 : 0);
    if (!busy) SetProgressRange(static_cast<double>(minimum), static_cast<double>(maximum), 100.0);
    return 0;
}

// A given layer only has its caches cleared; a null slot redraws the whole project instead. The
// answer is 1 even when there is neither.
intptr_t Redraw(const APIEHostContext& context, const VLMArg* args) {
    if (ALayer* layer = LayerIn(args[0])) {
        layer->ClearCaches();
    } else if (AMeshDocument* document = DocumentOf(context)) {
        document->RedrawAll();
    }
    return 1;
}

}  // namespace

// What 0 means depends on the code: the first item for kPIEChooseOne, no choice made for
// kPIEChooseSeveral, and simply no result for the info alert. Unknown codes answer 0 too.
intptr_t UserInterface(APIEHostContext& context, int32_t code, const VLMArg* args) {
    switch (code) {
        case kPIEInfoAlert:
            InfoAlert(TextOr(TextIn(args[0])));
            return 0;
        case kPIEWarningAlert:
            return WarningAlert(TextOr(TextIn(args[0]))) ? 1 : 0;
        case kPIEConfirmAlert:
            return ConfirmAnswer(ConfirmAlert(TextOr(TextIn(args[0]))));
        case kPIEChooseOne:
            return ChooseOne(args);
        case kPIEChooseSeveral:
            return ChooseSeveral(args);
        case kPIEOpenProgress:
            return OpenProgress(args);
        case kPIECloseProgress:
            CloseProgressDialog();
            return 0;
        case kPIEUpdateProgress:
            return UpdateProgress(static_cast<double>(args[0].i), 0);
        case kPIEStepProgress:
            return StepProgress(1.0);
        case kPIEProgressTitle:
            SetProgressTitle(TextOr(TextIn(args[0])));
            return 1;
        case kPIERedraw:
            return Redraw(context, args);
        default:
            return 0;
    }
}

}  // namespace hostcb
