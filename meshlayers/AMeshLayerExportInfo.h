// The settings of one fixed-layout mesh export, copied from the project's
// settings (EXPORTSELECTIONONLY, EXPORTSEPARATOR, EXPORTTITLES,
// EXPORTPARAMETERS, ELEMLINEPREFIX, NODELINEPREFIX) and stored back into
// them when the export dialog is confirmed.
#pragma once

#include <cstdint>
#include <string>

#include "framework/base/AObject.h"

class ALayer;
class APreferences;

class AMeshLayerExportInfo : public AObject {
public:
    // The defaults of a new project.
    AMeshLayerExportInfo() = default;
    // The settings of the layer's project (the defaults without one).
    explicit AMeshLayerExportInfo(ALayer& layer);

    // The project's preferences that keep the settings, or null.
    static APreferences* PreferencesOf(ALayer& layer);
    // Stores the six settings into the layer's project.
    void StoreInto(ALayer& layer) const;

    std::int32_t selectionOnly = 0;
    std::string separator = " ";
    std::int32_t titles = 0;
    std::int32_t parameters = 1;
    std::string elementPrefix = "E";
    std::string nodePrefix = "N";
};
