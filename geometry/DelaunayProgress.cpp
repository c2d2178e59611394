// The triangulation's progress, shown in a progress display.
#include "framework/base/XProgress.h"
#include "geometry/DelaunayTriangulation.h"

namespace {

bool ShowInDialog(void* dialog, double value) {
    static_cast<XProgress*>(dialog)->SetValue(value, 0);
    return true;  // the triangulation is never broken off
}

}  // namespace

void TriangulateDelaunay(const std::int32_t& n, const double x[], const double y[],
                         std::int32_t iadj[], std::int32_t iend[], std::int32_t& ier,
                         XProgress* dialog) {
    if (dialog == nullptr) {
        TriangulateDelaunay(n, x, y, iadj, iend, ier, static_cast<const DelaunayProgress*>(nullptr));
        return;
    }
    const DelaunayProgress progress{&ShowInDialog, dialog};
    TriangulateDelaunay(n, x, y, iadj, iend, ier, &progress);
}
