// "Import Shapefile...": a shapefile set read into contours of an
// information layer or polygons of a maps layer, existing or new, with the
// values of the table fields that the user chooses.
#pragma once

#include "plugins/polyport/DbfTable.h"
#include "plugins/polyport/ShapeReader.h"
#include "plugins/polyport/VlmCallbacks.h"

#include <cstdint>
#include <string>
#include <vector>

// The shapes of a set held in memory before anything goes to the host: the
// points of every object and, with a table, each record's chosen values.
class ImportedShapes : public ShapeSink {
public:
    ImportedShapes(APIEHostContext* ctx, ShapeStream* tableStream, DbfTable* table);

    bool Progress(std::int32_t value) override;
    void Record() override;
    void Object(const double* xy, std::int32_t n) override;

    std::size_t ObjectCount() const { return objectRecords_.size(); }
    // Object i's points, as x, y pairs.
    const double* Points(std::size_t i) const { return xy_.data() + starts_[i]; }
    std::int32_t PointCount(std::size_t i) const;
    // The values of object i's record; empty without a table or once the
    // table could not be read further.
    const std::vector<DbfValue>& Values(std::size_t i) const;

private:
    APIEHostContext* ctx_;
    ShapeStream* tableStream_;
    DbfTable* table_;
    std::vector<double> xy_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> objectRecords_;
    std::vector<std::vector<DbfValue>> records_;
};

// The command; nonzero when objects were imported.
std::int32_t ImportShapefileCommand(APIEHostContext* ctx);
// The layer description text of a new information layer with the chosen
// fields of the table (or none) as parameters.
std::string NewInformationLayerText(const std::string& name, const DbfTable* table);
std::string NewMapsLayerText(const std::string& name);
// Shows "SHP Import PIE (V2.0): " and the text through the command's host
// context, cut to 1023 characters.
void ReportImportError(const std::string& text);
