/*
 * Turns a finished free-hand path into a selection change. DoIt closes the path, converts it to
 * real coordinates while gathering the bounds, and gives the handler both the pixel and the real
 * form. The selection command is made before the handler is called, since its snapshot is an
 * argument, and is posted last.
 */
#include "document/tools/ALassoSelectTrack.h"

#include <vector>

#include "document/commands/ASelectionCommand.h"
#include "document/layers/XSelectionHandler.h"
#include "framework/ALayerBase.h"
#include "geometry/APolygon.h"
#include "geometry/ARealRect.h"

ALassoSelectTrack::ALassoSelectTrack(std::int32_t, ACommandHandler*, ALayerBase* layer, ALocalPoint startPoint,
                                     int extend, XSelectionHandler* handler, int partKind)
    : AStretchLasso(layer, startPoint, false, false), fExtend(extend), fHandler(handler), fPartKind(partKind) {}

void ALassoSelectTrack::DoIt() {
    if (fHandler == nullptr || fLayer == nullptr) return;
    const std::vector<ALocalPoint>& path = GetPath();
    if (path.size() < 3) return;
    // Closing works on a copy, as GetPath returns a const reference. Points A, B, C become A, B,
    // C, A; a path that already ends on its first point gains no duplicate.
    std::vector<ALocalPoint> closed = path;
    if (closed.back() != closed.front()) closed.push_back(closed.front());
    // The real polygon is closed like the path: the kernel classifies
    // points against closed polygons only.
    APolygon polygon(static_cast<int>(closed.size()));
    ARealRect realBounds;
    for (const ALocalPoint& p : closed) {
        ARealPoint real;
        fLayer->PixelToReal(p, real);
        polygon.AppendVertex(real);
        realBounds.IncludePoint(real);
    }
    ALocalRect pixelBounds;
    fLayer->RealRectToPixel(realBounds, pixelBounds);
    auto* command = new ASelectionCommand(fLayer, fHandler);
    if (fExtend == 0) fHandler->DeselectAll(fLayer, fPartKind);
    fHandler->SelectInPolygon(fLayer, closed, polygon, pixelBounds, realBounds, fExtend,
                              command->GetBeforeSnapshot());
    fLayer->PostCommand(command);
}
