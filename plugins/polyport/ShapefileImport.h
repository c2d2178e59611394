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
// Record i of the main file goes with row i of the table; a shape whose
// row is marked deleted is left out.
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
    // Whether some record left the table's field i without a value (NULL),
    // or had no row in the table at all.
    bool FieldHadNull(std::size_t i) const { return i < nullFields_.size() && nullFields_[i]; }
    const std::vector<bool>& NullFields() const { return nullFields_; }
    // The records read and those of them that found no row in the table
    // (it ran out, or broke: DbfTable::Fault says how).
    std::int32_t RecordCount() const { return static_cast<std::int32_t>(records_.size()); }
    std::int32_t RecordsWithoutRow() const { return withoutRow_; }
    // The records (numbered from 1) whose rows the table marks deleted:
    // their shapes are left out, as deleted shapes.
    const std::vector<std::int32_t>& DeletedRecords() const { return deletedRecords_; }
    // The number values that gave no finite number ("1e400", "inf", "nan"):
    // "record N, field F (text)" each.  A layer holds no such value: they
    // are left out, as NULLs are.
    const std::vector<std::string>& UnreadableValues() const { return unreadable_; }

    // After the reading, with the main file's shape type.  In a polygon set
    // a ring that an odd number of rings of its own record hold is a hole;
    // a hole whose outline is a ring of another record (the lake that fills
    // a park's hole) is left out, that record's object stands for the
    // place.  A field of whole numbers that holds one beyond 32 bits gives
    // all its values as reals.
    void Finish(std::int32_t shapeType);
    enum class Part { kPart, kHole, kLeftOut };
    Part PartOf(std::size_t i) const { return i < parts_.size() ? parts_[i] : Part::kPart; }
    // Records whose parts became several objects (holes apart), and the
    // holes that became objects.
    std::int64_t SplitRecords() const { return splitRecords_; }
    std::int64_t Holes() const { return holes_; }

private:
    APIEHostContext* ctx_;
    ShapeStream* tableStream_;
    DbfTable* table_;
    std::vector<double> xy_;
    std::vector<std::size_t> starts_;
    std::vector<std::size_t> objectRecords_;
    std::vector<std::vector<DbfValue>> records_;
    std::vector<bool> nullFields_;
    std::vector<Part> parts_;
    std::int64_t splitRecords_ = 0;
    std::int64_t holes_ = 0;
    std::int32_t withoutRow_ = 0;
    std::vector<std::int32_t> deletedRecords_;
    std::vector<std::string> unreadable_;
    bool recordDeleted_ = false;
};

// The command; nonzero when objects were imported.
std::int32_t ImportShapefileCommand(APIEHostContext* ctx);
// The layer description text of a new information layer with the chosen
// fields of the table (or none) as parameters.  A number or logical field
// that some record leaves without a value (`nullFields`, by field index)
// gets the value "$N/A": a contour without a value of its own has none.
std::string NewInformationLayerText(const std::string& name, const DbfTable* table,
                                    const std::vector<bool>& nullFields = {});
// The parameter blocks of a layer description text for the fields.
std::string ParameterBlocks(const std::vector<const DbfField*>& fields, const std::vector<bool>& nulls);
// For each field name the index of the parameter it belongs to, or -1:
// the parameter of the same name, else of that name in any letter case,
// else the one whose name an export writes as that field name (cut to 10
// bytes and made unique); each parameter serves one field at most.
std::vector<std::int32_t> MatchFieldsToParameters(const std::vector<std::string>& fields,
                                                  const std::vector<std::string>& parameters);
std::string NewMapsLayerText(const std::string& name);
// Shows "SHP Import PIE (V2.0): " and the text through the command's host
// context, cut to 1023 characters.
void ReportImportError(const std::string& text);
