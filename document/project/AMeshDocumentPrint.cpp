// Printing the project's drawing: the project keeps its page information,
// the drawing is rendered at twice the screen zoom with the page's scales
// halved (so that it prints at its screen size with finer detail), and the
// zoom, the scale settings and the kit's default page are put back
// afterwards, whether the print worked or not.  A preview is the same job
// written to a file of its own and handed to the desktop's viewer.
#include "document/project/AMeshDocument.h"

#include "document/layers/AScaleManager.h"
#include "framework/AScroller.h"
#include "framework/Alerts.h"
#include "framework/SystemServices.h"
#include "kit/core/err.h"
#include "kit/dialogs/print.h"
#include "kit/files/fname.h"
#include "kit/platform/folders.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr double kPrintZoom = 2.0;
constexpr const char* kPrintProblem =
    "A problem encountered while trying to print. Please check the printer configuration.";
// Byte positions in the page information.
constexpr std::size_t kFitToPageAt = 8;
constexpr std::size_t kScaleXAt = 72;
constexpr std::size_t kScaleYAt = 80;

void HalveDoubleAt(kit::PageInfoRecord& record, std::size_t at) {
    double value = 0.0;
    std::memcpy(&value, record.data() + at, sizeof value);
    value /= 2.0;
    std::memcpy(record.data() + at, &value, sizeof value);
}

// The folder of this run's previews, made when the first is shown and
// removed when the program ends: a viewer keeps the file it has open.
class PreviewFolder {
public:
    ~PreviewFolder() {
        std::error_code ignored;
        if (!fPath.empty()) std::filesystem::remove_all(fPath, ignored);
    }
    // "" when no folder can be made.
    const std::string& Path() {
        if (fPath.empty()) fPath = kit::MakeTempFolder("Velmo-preview-");
        return fPath;
    }

private:
    std::string fPath;
};

PreviewFolder gPreviewFolder;

}  // namespace

int AMeshDocument::Print() { return RunPrintJob(nullptr); }

int AMeshDocument::PrintPreview() {
    const std::string& folder = gPreviewFolder.Path();
    if (folder.empty()) {
        CriticalOkAlert(kPrintProblem);
        return 0;
    }
    // One file a project: a viewer that has it open shows the new preview.
    const std::string name = GetName().empty() ? std::string("Velmo") : GetName();
    const std::string file = folder + "/" + FNAME_MakeValidIn(name, FNAME_GetCurSyntax()) + ".pdf";
    if (RunPrintJob(&file) == 0) return 0;
    return OpenDocumentWithShell(file);
}

int AMeshDocument::RunPrintJob(const std::string* file) {
    AScroller* view = GetDrawingScroller();
    if (fScaleManager == nullptr || view == nullptr) return 0;
    AScaleManagerStateInfo state(fScaleManager, view);
    const double zoom = fScaleManager->GetZoom();
    ALocalPoint middle;
    view->GetViewCenter(middle);
    ARealPoint centre;
    fScaleManager->PixelToReal(middle, centre);
    kit::PageInfoRecord defaultPage{};
    PRINT_DefQueryPageInfo(defaultPage);
    const auto putBack = [&] { fScaleManager->SetZoom(zoom, view, &centre, 0); };

    kit::PrintDoc* doc = nullptr;
    kit::PrintJob* job = nullptr;
    int printed = 0;
    const bool ranThrough = kit::CatchFrame(
        [&] {
            doc = PRINT_DocNew();
            if (!HasPageInfo()) PRINT_DocQueryPageInfo(doc, PageInfo());
            PageInformation& page = PageInfo();
            // The project keeps the cleared flag; the next save writes it.
            const std::int32_t noFit = 0;
            std::memcpy(page.data() + kFitToPageAt, &noFit, sizeof noFit);
            kit::PageInfoRecord copy = page;
            HalveDoubleAt(copy, kScaleXAt);
            HalveDoubleAt(copy, kScaleYAt);
            PRINT_DocSetPageInfo(doc, copy);
            PRINT_DocSetSourceWgtContents(doc, view->GetKitWidget());
            fScaleManager->SetZoom(kPrintZoom, view, nullptr, 0);
            job = PRINT_JobNew(doc);
            putBack();
            if (file != nullptr) PRINT_JobSetFile(job, *file);
            if (file != nullptr || PRINT_JobDialog(job) != 0) {
                fScaleManager->SetZoom(kPrintZoom, view, nullptr, 0);
                PRINT_JobProcess(job);
                putBack();
                printed = 1;
            }
        },
        [&] { putBack(); });
    if (job != nullptr) PRINT_JobDispose(job);
    if (doc != nullptr) PRINT_DocDispose(doc);
    PRINT_DefSetPageInfo(defaultPage);
    state.Restore();
    if (!ranThrough) {
        ERR_Clear();
        CriticalOkAlert(kPrintProblem);
        return 0;
    }
    return printed;
}
