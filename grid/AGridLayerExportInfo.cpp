/*
 * Copies the export options out of the project's settings and back, turning booleans into 0 or 1
 * on the way in and a non-zero flag into true on the way out.
 */
#include "grid/AGridLayerExportInfo.h"

#include "document/layers/APreferences.h"

AGridLayerExportInfo::AGridLayerExportInfo(const APreferences& preferences)
    : fSelectionOnly(preferences.exportSelectionOnly ? 1 : 0),
      fDelimiter(preferences.exportDelimiter),
      fTitles(preferences.exportTitles ? 1 : 0),
      fData(preferences.exportParameters ? 1 : 0) {}

void AGridLayerExportInfo::StoreInto(APreferences& preferences) const {
    preferences.exportSelectionOnly = fSelectionOnly != 0;
    preferences.exportDelimiter = fDelimiter;
    preferences.exportTitles = fTitles != 0;
    preferences.exportParameters = fData != 0;
}
