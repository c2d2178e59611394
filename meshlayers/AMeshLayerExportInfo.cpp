/*
 * Carries the settings of a mesh export between the project's APreferences and an
 * AMeshLayerExportInfo: the constructor copies them out and StoreInto copies them back, both
 * finding the project through PreferencesOf. A layer without a project keeps the member defaults
 * and stores nothing.
 */
#include "meshlayers/AMeshLayerExportInfo.h"

#include "document/layers/ALayer.h"
#include "document/project/AMeshDocument.h"

APreferences* AMeshLayerExportInfo::PreferencesOf(ALayer& layer) {
    auto* project = dynamic_cast<AMeshDocument*>(layer.GetNextHandler());
    return project != nullptr ? &project->GetPreferences() : nullptr;
}

AMeshLayerExportInfo::AMeshLayerExportInfo(ALayer& layer) {
    const APreferences* preferences = PreferencesOf(layer);
    if (preferences == nullptr) return;
    // The flags are bools in the preferences but 0 or 1 here; StoreInto turns nonzero back into
    // true.
    selectionOnly = preferences->exportSelectionOnly ? 1 : 0;
    separator = preferences->exportSeparator;
    titles = preferences->exportTitles ? 1 : 0;
    parameters = preferences->exportParameters ? 1 : 0;
    elementPrefix = preferences->elemLinePrefix;
    nodePrefix = preferences->nodeLinePrefix;
}

void AMeshLayerExportInfo::StoreInto(ALayer& layer) const {
    APreferences* preferences = PreferencesOf(layer);
    if (preferences == nullptr) return;
    preferences->exportSelectionOnly = selectionOnly != 0;
    preferences->exportSeparator = separator;
    preferences->exportTitles = titles != 0;
    preferences->exportParameters = parameters != 0;
    preferences->elemLinePrefix = elementPrefix;
    preferences->nodeLinePrefix = nodePrefix;
}
