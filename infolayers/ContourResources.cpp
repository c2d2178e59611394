/*
 * Keeps one shared set of resources, filled by the loader that is handed over for program start,
 * or else on the first request.
 */
#include "infolayers/ContourResources.h"

#include "framework/ProgramEntry.h"

namespace {

constexpr const char* kModule = "Contour";

ContourResources& Resources() {
    static ContourResources resources;
    return resources;
}

const RegisterStartupFunction gLoad(&LoadContourResources);

}  // namespace

void LoadContourResources() {
    // A reload assigns into the same object, so references handed out earlier see the new
    // resources.
    ContourResources& r = Resources();
    r.normal = ACursor(kModule, "crNormal");
    r.aboveVertex = ACursor(kModule, "crAboveVertex");
    r.createContour = ACursor(kModule, "crCreateContour");
    r.createVertexContour = ACursor(kModule, "crCreateVertexContour");
    r.addVertexEnabled = ACursor(kModule, "crAddVertexEnabled");
    r.addVertexDisabled = ACursor(kModule, "crAddVertexDisabled");
    r.removeSegmentEnabled = ACursor(kModule, "crRemoveSegmentEnabled");
    r.removeSegmentDisabled = ACursor(kModule, "crRemoveSegmentDisabled");
    r.pen = APen(kModule, "pnDefault");
    r.numberFont = AFont(kModule, "NumberFont");
    r.numberFontPrint = AFont(kModule, "NumberFontPrint");
    r.textColor = AColor(kModule, "clTextFG");
    // Set after the last resource, so a load cut short by an exception is tried again at the next
    // request.
    r.loaded = true;
}

const ContourResources& GetContourResources() {
    if (!Resources().loaded) LoadContourResources();
    return Resources();
}
