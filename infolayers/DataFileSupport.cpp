/*
 * Relays progress to an optional display and turns import problems into error states. The Raise
 * functions do not return to the reader, whereas the Report functions set an error, show it
 * through the application when there is one and clear it, so that the caller carries on.
 */
#include "infolayers/DataFileSupport.h"

#include "framework/AApplication.h"
#include "framework/AProgressDialog.h"
#include "framework/base/AErrorState.h"
#include "framework/base/XProgress.h"
#include "geometry/ARealPoint.h"

namespace datafiles {

void Phase(XProgress* progress, double minimum, double maximum, double share, const std::string& title) {
    if (progress == nullptr) return;
    if (!title.empty()) {
        // Only a progress dialog takes the title; another kind of display still gets the range
        // below.
        if (auto* dialog = dynamic_cast<AProgressDialog*>(progress)) dialog->SetTitle(title);
    }
    progress->SetRange(minimum, maximum, share);
}

void Step(XProgress* progress) {
    if (progress != nullptr) progress->Step(1.0);
}

void CheckBreak(XProgress* progress) {
    // The request is merely polled, so a long loop has to call this repeatedly to stay breakable.
    if (progress != nullptr && progress->AbortRequested()) {
        AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
    }
}

void RaiseUnreadable() { AErrorState::Raise(AErrorState::kCritical, kImportError, kUnreadable); }

void RaiseFarOut(const std::string& what, const ARealPoint& point) {
    AErrorState::Raise(AErrorState::kCritical, kImportError, kFarOut, what, FarOutText(point));
}

void ReportEmptyCount(const std::string& read, const std::string& missing) {
    // The texts go into the error state first because ReportError is given only the codes.
    AErrorState::Set(AErrorState::kCritical, kImportError, kEmptyCount, read, missing);
    if (gApplication != nullptr) gApplication->ReportError(AErrorState::kCritical, kImportError, kEmptyCount);
    AErrorState::Clear();
}

void ReportLinesNotRead(std::int64_t lines, std::int64_t counted, const std::string& what) {
    AErrorState::Set(AErrorState::kWarning, kImportError, kLinesNotRead, std::to_string(lines),
                     std::to_string(counted), what);
    if (gApplication != nullptr) gApplication->ReportError(AErrorState::kWarning, kImportError, kLinesNotRead);
    AErrorState::Clear();
}

}  // namespace datafiles
