#include "framework/base/XProgress.h"

namespace {
ProgressOpener gOpener = nullptr;
}  // namespace

ProgressOpener SetProgressOpener(ProgressOpener opener) {
    const ProgressOpener previous = gOpener;
    gOpener = opener;
    return previous;
}

XProgress* OpenProgress(const std::string& title, int breakAllowed, int busy) {
    return gOpener != nullptr ? gOpener(title, breakAllowed, busy) : nullptr;
}
