// The options of one grid export: taken from the project's export settings,
// changed in the export dialog and handed to the writer.
#pragma once

#include "framework/base/AObject.h"

#include <cstdint>
#include <string>

class APreferences;

class AGridLayerExportInfo : public AObject {
public:
    AGridLayerExportInfo() = default;
    // The project's export settings; the widths form on.
    explicit AGridLayerExportInfo(const APreferences& preferences);

    // Kept and handed back; the writer exports every block regardless.
    std::int32_t GetSelectionOnly() const { return fSelectionOnly; }
    const std::string& GetDelimiter() const { return fDelimiter; }
    std::int32_t GetTitles() const { return fTitles; }
    std::int32_t GetData() const { return fData; }
    std::int32_t GetWidthsForm() const { return fWidthsForm; }
    void SetSelectionOnly(std::int32_t flag) { fSelectionOnly = flag; }
    void SetDelimiter(std::string delimiter) { fDelimiter = std::move(delimiter); }
    void SetTitles(std::int32_t flag) { fTitles = flag; }
    void SetData(std::int32_t flag) { fData = flag; }
    void SetWidthsForm(std::int32_t flag) { fWidthsForm = flag; }
    // Selection only, delimiter, titles and data into the settings; the
    // widths form is not kept between exports.
    void StoreInto(APreferences& preferences) const;

private:
    std::int32_t fSelectionOnly = 0;
    std::string fDelimiter = "^t";
    std::int32_t fTitles = 1;
    std::int32_t fData = 1;
    std::int32_t fWidthsForm = 1;
};
