// Printing the project's drawing: the project keeps its page information,
// the drawing is rendered at twice the screen zoom with the page's scales
// halved (so that it prints at its screen size with finer detail), and the
// zoom, the scale settings and the kit's default page are put back
// afterwards, whether the print worked or not.
#include "document/project/AMeshDocument.h"

#include "document/layers/AScaleManager.h"
#include "framework/AScroller.h"
#include "framework/Alerts.h"
#include "kit/core/err.h"
#include "kit/dialogs/print.h"

#include <cstring>

namespace {

constexpr double kPrintZoom = 2.0;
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

}  // namespace

int AMeshDocument::Print() {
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
            if (PRINT_JobDialog(job) != 0) {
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
        CriticalOkAlert("A problem encountered while trying to print. Please check the printer configuration.");
        return 0;
    }
    return printed;
}
