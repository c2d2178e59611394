#include "plugins/polyport/ShapefileImport.h"

#include "plugins/polyport/RingNesting.h"
#include "plugins/polyport/SetFiles.h"
#include "plugins/polyport/SetNames.h"
#include "plugins/polyport/ShapefileExport.h"
#include "plugins/polyport/TextEncoding.h"

#include "kit/files/file.h"

#include <cerrno>
#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <new>

namespace {

// The running import's host context, for ReportImportError, and whether an
// allocation failed; both cleared when the command starts and ends.
APIEHostContext* gImportContext = nullptr;
bool gOutOfMemory = false;

constexpr std::size_t kLongestReport = 1023;
constexpr std::int32_t kPathSize = 512;
constexpr std::int32_t kLayerNameSize = 256;

const char* const kToExistingInformation = "Import to the exisiting information layer";
const char* const kToExistingMaps = "Import to the exisiting maps layer";
const char* const kToNewInformation = "Improt to a new information layer";
const char* const kToNewMaps = "Import to a new maps layer";
const char* const kToCurrent = "Import to the current layer";

enum class Target { kExisting, kNewInformation, kNewMaps, kCurrent };

std::string Formatted(const char* format, const std::string& text) {
    std::string out(text.size() + std::string(format).size() + 32, '\0');
    const int n = std::snprintf(out.data(), out.size(), format, text.c_str());
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

// Clears the module slots however the command ends.
struct CommandSlots {
    explicit CommandSlots(APIEHostContext* ctx) {
        gImportContext = ctx;
        gOutOfMemory = false;
    }
    ~CommandSlots() {
        gImportContext = nullptr;
        gOutOfMemory = false;
    }
};

// The parameter block of a chosen field.
std::string ParameterBlock(const std::string& name, const char* valueType, const char* value) {
    return "\tParameter: \n\t{\n\t\tName: \"" + setnames::EscapeText(name) + "\"\n\t\tUnits: \"\"\n\t\tValue Type: " +
           valueType + "\n\t\tValue: \"" + value + "\"\n\t\tParameter Type: Layer\n\t}\n";
}

// The parameter block of a field; a number or logical field with NULLs
// has no value where a record gave none, a text field the empty text (an
// empty expression would read "0").  Whole numbers beyond 32 bits are held
// as reals.
std::string FieldBlock(const DbfField& field, bool hadNull) {
    constexpr const char* kNotAvailable = "$N/A";
    switch (field.type) {
        case 'F': return ParameterBlock(field.name, "Real", hadNull ? kNotAvailable : "0.0");
        case 'N':
            return field.decimals > 0 || field.beyond32Bits
                       ? ParameterBlock(field.name, "Real", hadNull ? kNotAvailable : "0.0")
                       : ParameterBlock(field.name, "Integer", hadNull ? kNotAvailable : "0");
        case 'L': return ParameterBlock(field.name, "Boolean", hadNull ? kNotAvailable : "FALSE");
        default: return ParameterBlock(field.name, "String", "\\\"\\\"");
    }
}

// The text of a small file beside the set (a ".cpg" or ".prj"); empty when
// there is none (or it is no regular file).
std::string CompanionText(const std::string& path, const char* extension) {
    constexpr std::int64_t kLongest = 1 << 16;
    ShapeStream in;
    if (!in.OpenForReading(setnames::Companion(path, extension))) return {};
    std::string text(static_cast<std::size_t>(std::min(in.Size(), kLongest)), '\0');
    in.ReadBytes(text.data(), text.size());
    return in.IsGood() ? text : std::string();
}

struct ProgressScope {
    explicit ProgressScope(APIEHostContext* c) : ctx(c) {}
    ~ProgressScope() { VlmProgressEnd(ctx); }
    APIEHostContext* ctx;
};

std::int32_t RunImport(APIEHostContext* ctx);

// The names of a layer's parameters of the layer, in order (the order of
// the object values' parameter numbers).
std::vector<std::string> LayerParameterNames(APIEHostContext* ctx, VlmHandle layer) {
    constexpr std::int32_t kLayerParameter = 16;
    std::vector<std::string> names;
    for (std::int32_t i = 0; i <= INT16_MAX; ++i) {
        std::int32_t kind = 0;
        if (VlmGetParameterProperty(ctx, i, layer, "PARAMTYPE", kVLMInteger, &kind) == 0) break;
        if ((kind & kLayerParameter) == 0) continue;
        std::string name;
        VlmGetParameterText(ctx, i, layer, "NAME", name);
        names.push_back(std::move(name));
    }
    return names;
}

std::string NameList(const std::vector<const DbfField*>& fields) {
    std::string list;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) list += i + 1 == fields.size() ? " and " : ", ";
        list += fields[i]->name;
    }
    return list;
}

// The parameter of an existing layer that each chosen field's values go
// to, by name; a field without one is added to the layer as a parameter or
// left out, as the person answers.  -1 for a field left out.
std::vector<std::int32_t> ParametersOfFields(APIEHostContext* ctx, VlmHandle layer,
                                             const std::vector<const DbfField*>& fields, const std::vector<bool>& nulls,
                                             const std::string& setName) {
    std::vector<std::string> fieldNames;
    for (const DbfField* field : fields) fieldNames.push_back(field->name);
    std::vector<std::int32_t> match = MatchFieldsToParameters(fieldNames, LayerParameterNames(ctx, layer));
    std::vector<const DbfField*> missing;
    std::vector<bool> missingNulls;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (match[i] >= 0) continue;
        missing.push_back(fields[i]);
        missingNulls.push_back(i < nulls.size() && nulls[i]);
    }
    if (missing.empty()) return match;
    std::string layerName;
    VlmGetLayerText(ctx, layer, "Name", layerName);
    const bool one = missing.size() == 1;
    const std::string question = "The layer \"" + layerName + "\" has no parameter for the field" + (one ? " " : "s ") +
                                 NameList(missing) + " of \"" + setName + "\".\nAdd " + (one ? "it" : "them") +
                                 " to the layer as " + (one ? "a parameter" : "parameters") + "? (No leaves " +
                                 (one ? "its" : "their") + " values out.)";
    if (VlmAskYesNo(ctx, question.c_str()) == 0) return match;
    VlmApplyLayerText(ctx, layer, ParameterBlocks(missing, missingNulls).c_str(), INT32_MAX);
    const std::vector<std::string> names = LayerParameterNames(ctx, layer);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (match[i] >= 0) continue;
        // The parameter just added: the last of the field's name.
        for (std::size_t p = names.size(); p-- > 0;) {
            if (names[p] != fields[i]->name) continue;
            match[i] = static_cast<std::int32_t>(p);
            break;
        }
    }
    return match;
}

}  // namespace

// --- Shapes in memory ---

ImportedShapes::ImportedShapes(APIEHostContext* ctx, ShapeStream* tableStream, DbfTable* table)
    : ctx_(ctx), tableStream_(tableStream), table_(table) {}

bool ImportedShapes::Progress(std::int32_t value) { return VlmProgressStep(ctx_, value) != 0; }

void ImportedShapes::Record() {
    records_.emplace_back();
    recordDeleted_ = false;
    if (table_ == nullptr || tableStream_ == nullptr) return;
    nullFields_.resize(table_->Fields().size(), false);
    // Once the table runs out or breaks (too few records, one out of step,
    // a field it cannot convert), the later objects get no values: every
    // chosen field of theirs is missing, never a zero.
    const auto withoutRow = [&] {
        ++withoutRow_;
        for (std::size_t i = 0; i < table_->Fields().size(); ++i) {
            if (table_->Fields()[i].chosen) nullFields_[i] = true;
        }
    };
    if (!tableStream_->IsGood() || !table_->ReadNextRow(*tableStream_)) {
        withoutRow();
        return;
    }
    // A deleted row stands for a deleted shape: the shape is left out, and
    // the next shape keeps the next row.
    if (table_->RowDeleted()) {
        recordDeleted_ = true;
        deletedRecords_.push_back(static_cast<std::int32_t>(records_.size()));
        return;
    }
    std::vector<DbfValue> values;
    for (std::size_t i = 0; i < table_->Fields().size(); ++i) {
        if (!table_->Fields()[i].chosen) continue;
        DbfValue value;
        if (!table_->ReadValue(i, value)) {
            table_->NoteUnreadable(i);
            tableStream_->Fail();
            withoutRow();
            return;
        }
        if (value.null) nullFields_[i] = true;
        if (value.unreadable) {
            unreadable_.push_back("record " + std::to_string(records_.size()) + ", field " + table_->Fields()[i].name +
                                  " (" + value.text + ")");
        }
        if (!value.null && value.type == dbfvalue::kReal && table_->Fields()[i].decimals == 0) {
            table_->Fields()[i].beyond32Bits = true;
        }
        values.push_back(std::move(value));
    }
    records_.back() = std::move(values);
}

void ImportedShapes::Object(const double* xy, std::int32_t n) {
    if (recordDeleted_) return;
    starts_.push_back(xy_.size());
    xy_.insert(xy_.end(), xy, xy + 2 * static_cast<std::size_t>(n));
    objectRecords_.push_back(records_.empty() ? 0 : records_.size() - 1);
}

void ImportedShapes::Finish(std::int32_t shapeType) {
    const std::size_t n = ObjectCount();
    parts_.assign(n, Part::kPart);
    const bool polygons = shapeType == 5 || shapeType == 15 || shapeType == 25;
    // The objects of a record follow each other.
    std::vector<std::vector<double>> rings;
    for (std::size_t first = 0; first < n;) {
        std::size_t end = first + 1;
        while (end < n && objectRecords_[end] == objectRecords_[first]) ++end;
        if (polygons && end - first > 1) {
            rings.clear();
            for (std::size_t i = first; i < end; ++i) rings.emplace_back(Points(i), Points(i) + 2 * PointCount(i));
            // A GIS tool writes a hole that touches its shell with the
            // touching vertex rounded off the shell's edge.
            const std::vector<std::int32_t> depths =
                ringnesting::Depths(ringnesting::Parents(rings, ringnesting::Contact::kRounded));
            for (std::size_t i = first; i < end; ++i) {
                if (depths[i - first] % 2 == 1) parts_[i] = Part::kHole;
            }
        }
        const auto parts = std::count(parts_.begin() + static_cast<std::ptrdiff_t>(first),
                                      parts_.begin() + static_cast<std::ptrdiff_t>(end), Part::kPart);
        if (parts > 1) ++splitRecords_;
        first = end;
    }
    // Holes met by a ring of another record.
    std::map<ringnesting::RingKey, std::vector<std::size_t>> holes;
    for (std::size_t i = 0; i < n; ++i) {
        const auto points = static_cast<std::size_t>(PointCount(i));
        if (parts_[i] == Part::kHole && ringnesting::IsClosedRing(Points(i), points)) {
            holes[ringnesting::KeyOf(Points(i), points)].push_back(i);
        }
    }
    for (std::size_t i = 0; i < n && !holes.empty(); ++i) {
        const auto points = static_cast<std::size_t>(PointCount(i));
        if (parts_[i] != Part::kPart || !ringnesting::IsClosedRing(Points(i), points)) continue;
        const auto met = holes.find(ringnesting::KeyOf(Points(i), points));
        if (met == holes.end()) continue;
        for (const std::size_t h : met->second) {
            if (objectRecords_[h] != objectRecords_[i] &&
                ringnesting::SameRing(Points(h), static_cast<std::size_t>(PointCount(h)), Points(i), points)) {
                parts_[h] = Part::kLeftOut;
            }
        }
    }
    holes_ = std::count(parts_.begin(), parts_.end(), Part::kHole);
    // A field of whole numbers beyond 32 bits: every value a real.
    if (table_ == nullptr) return;
    std::size_t j = 0;
    for (const DbfField& field : table_->Fields()) {
        if (!field.chosen) continue;
        for (std::vector<DbfValue>& values : records_) {
            if (!field.beyond32Bits || j >= values.size() || values[j].type != dbfvalue::kInteger) continue;
            values[j].type = dbfvalue::kReal;
            values[j].real = values[j].integer;
        }
        ++j;
    }
}

std::int32_t ImportedShapes::PointCount(std::size_t i) const {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : xy_.size();
    return static_cast<std::int32_t>((end - starts_[i]) / 2);
}

const std::vector<DbfValue>& ImportedShapes::Values(std::size_t i) const {
    static const std::vector<DbfValue> kNone;
    const std::size_t record = objectRecords_[i];
    return record < records_.size() ? records_[record] : kNone;
}

// --- Layer texts ---

std::string ParameterBlocks(const std::vector<const DbfField*>& fields, const std::vector<bool>& nulls) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) text += FieldBlock(*fields[i], i < nulls.size() && nulls[i]);
    return text;
}

std::string NewInformationLayerText(const std::string& name, const DbfTable* table,
                                    const std::vector<bool>& nullFields) {
    std::string text = "Layer:\n{\n\tName: \"" + setnames::EscapeText(name) +
                       "\"\n\tUnits: \"Units\"\n\tType: \"Information\"\n\tVisible: Yes\n\tInterpretation Method: "
                       "Nearest\n";
    bool any = false;
    if (table != nullptr) {
        for (std::size_t i = 0; i < table->Fields().size(); ++i) {
            const DbfField& field = table->Fields()[i];
            if (!field.chosen) continue;
            any = true;
            text += FieldBlock(field, i < nullFields.size() && nullFields[i]);
        }
    }
    if (!any) text += ParameterBlock(name, "Real", "0.0");
    return text + "}\n";
}

std::vector<std::int32_t> MatchFieldsToParameters(const std::vector<std::string>& fields,
                                                  const std::vector<std::string>& parameters) {
    std::vector<std::int32_t> match(fields.size(), -1);
    std::vector<bool> used(parameters.size(), false);
    auto take = [&](std::size_t f, auto same) {
        for (std::size_t p = 0; p < parameters.size(); ++p) {
            if (used[p] || !same(p)) continue;
            match[f] = static_cast<std::int32_t>(p);
            used[p] = true;
            return;
        }
    };
    for (std::size_t f = 0; f < fields.size(); ++f) take(f, [&](std::size_t p) { return fields[f] == parameters[p]; });
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (match[f] >= 0) continue;
        take(f, [&](std::size_t p) { return strcasecmp(fields[f].c_str(), parameters[p].c_str()) == 0; });
    }
    // The field names that an export gives the parameters.
    std::vector<DbfField> exported;
    for (const std::string& parameter : parameters) {
        DbfField field;
        field.name = DbfTable::UniqueFieldName(parameter, exported);
        exported.push_back(std::move(field));
    }
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (match[f] >= 0) continue;
        take(f, [&](std::size_t p) { return strcasecmp(fields[f].c_str(), exported[p].name.c_str()) == 0; });
    }
    return match;
}

std::string NewMapsLayerText(const std::string& name) {
    return "Layer:\n{\n\tName: \"" + setnames::EscapeText(name) + "\"\n\tType: \"Maps\"\n\tVisible: Yes\n}\n";
}

void ReportImportError(const std::string& text) {
    if (gImportContext == nullptr) return;
    std::string message = "SHP Import PIE (V2.0): " + text;
    if (gOutOfMemory) message += " Increasing available memory may solve this problem.";
    if (message.size() > kLongestReport) message.resize(kLongestReport);
    VlmMessage(gImportContext, message.c_str());
}

std::int32_t ImportShapefileCommand(APIEHostContext* ctx) {
    CommandSlots slots(ctx);
    try {
        return RunImport(ctx);
    } catch (const std::bad_alloc&) {
        gOutOfMemory = true;
        ReportImportError("Couln't allocate enough memory for shape parser. Import aborted.");
    } catch (...) {
        ReportImportError("Couln't allocate enough memory for shape parser. Import aborted.");
    }
    return 0;
}

namespace {

std::string Count(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The shapes left out for their deleted rows, with their record numbers
// (the first ten).
std::string DeletedRowsNote(const std::vector<std::int32_t>& records, const std::string& path,
                            const std::string& tableName) {
    const std::size_t n = records.size();
    const bool one = n == 1;
    std::vector<std::string> texts;
    for (const std::int32_t record : records) texts.push_back(std::to_string(record));
    const std::string numbers = NamedList(texts, kNamedObjects);
    return Count(static_cast<std::int64_t>(n), "shape", "shapes") + " of \"" + path + "\" " +
           (one ? "was" : "were") + " left out: " + (one ? "its row" : "their rows") + " in \"" + tableName +
           "\" " + (one ? "is" : "are") + " marked deleted (" + (one ? "record " : "records ") + numbers + ").";
}

// What the layer does not hold as the set had it, said once: shapes whose
// rows are deleted, records split into their parts, holes that are objects
// of their own, z and m values.
std::string ImportNotes(const ImportedShapes& shapes, const ShapeReader& reader, bool contours,
                        const std::string& path, const std::string& tableName) {
    std::vector<std::string> notes;
    if (!shapes.DeletedRecords().empty()) notes.push_back(DeletedRowsNote(shapes.DeletedRecords(), path, tableName));
    const char* object = contours ? "contour" : "polygon";
    if (const std::int64_t n = shapes.SplitRecords(); n > 0) {
        notes.push_back(Count(n, "record of several parts was split: each of its parts is a ",
                              "records of several parts were split: each of their parts is a ") +
                        object + " of its own with its record's values.");
    }
    if (const std::int64_t n = shapes.Holes(); n > 0) {
        const bool one = n == 1;
        std::string note = Count(n, "hole of a polygon is a ", "holes of polygons are ") + object + (one ? "" : "s");
        if (contours) {
            note += one ? " without values of its own: inside it the layer gives its parameters' own values, not the "
                          "polygon's, and an export writes it as a record of those values."
                        : " without values of their own: inside them the layer gives its parameters' own values, not "
                          "the polygons', and an export writes each as a record of those values.";
        } else {
            note += one ? " of its own." : " of their own.";
        }
        notes.push_back(note);
    }
    if (const std::vector<std::string>& unreadable = shapes.UnreadableValues(); !unreadable.empty()) {
        const bool one = unreadable.size() == 1;
        notes.push_back(Count(static_cast<std::int64_t>(unreadable.size()), "number", "numbers") + " of \"" +
                        tableName + "\" " + (one ? "gives" : "give") +
                        " no finite value, which a layer cannot hold, and " + (one ? "was" : "were") +
                        " left out as a missing value: " + NamedList(unreadable, kNamedObjects, "; ") + ".");
    }
    const std::int64_t z = reader.ShapesWithZ();
    const std::int64_t m = reader.ShapesWithM();
    if (z > 0 || m > 0) {
        std::string note = "The ";
        if (z > 0) note += "z values of " + Count(z, "shape", "shapes");
        if (z > 0 && m > 0) note += " and the ";
        if (m > 0) note += "m values of " + Count(m, "shape", "shapes");
        notes.push_back(note + " were not imported: the layer holds x and y only.");
    }
    std::string text;
    for (const std::string& note : notes) text += (text.empty() ? "" : "\n") + note;
    return text;
}

std::int32_t RunImport(APIEHostContext* ctx) {
    VlmHandle current = VlmGetCurrentLayer(ctx);
    const std::int32_t currentKind = current != nullptr ? VlmGetLayerType(ctx, current) : 0;

    char buffer[kPathSize] = {};
    if (VlmChooseFile(ctx, "Please locate SHP file", nullptr, "", 0, buffer, kPathSize, "*.SHP",
                      "Shape files (*.SHP)", vlm::kFileTypeText) == 0) {
        return 0;
    }
    const std::string path = buffer;
    if (path.size() < 5) {
        ReportImportError(Formatted("Shape file name \"%s\" is too short. Import aborted.", path));
        return 0;
    }
    // An export of this set that was cut short while it replaced the files
    // leaves the old set to put back before any of it is read.
    std::string mixed;
    std::vector<std::string> putBack;
    if (!SetFiles::Recover(path.substr(0, path.size() - 4), mixed, &putBack)) {
        ReportImportError(mixed + " Import aborted.");
        return 0;
    }
    for (const std::string& note : putBack) ReportImportError(note);
    // The table and the index lie beside the main file, their extensions in
    // any letter case; so do the code page of the table's texts and the
    // projection, which the layer keeps for the export.
    const std::string tableName = setnames::Companion(path, "dbf");
    const std::string indexName = setnames::Companion(path, "shx");
    const std::string codePage = CompanionText(path, "cpg");
    const std::string projection = CompanionText(path, "prj");

    auto index = std::make_unique<ShapeIndexReader>();
    if (!index->Open(indexName)) index.reset();
    ShapeReader reader;
    if (!reader.Open(path)) {
        ReportImportError(reader.Fault().empty()
                              ? Formatted("Shape file \"%s\" is corrupted, or in wrong format. Import aborted.", path)
                              : "Shape file \"" + path + "\" " + reader.Fault() + ". Import aborted.");
        return 0;
    }
    // An index that does not fit the main file would put shapes on other
    // rows, or read one record many times: the records are read in turn.
    if (index != nullptr && !reader.CheckIndex(*index)) {
        ReportImportError("The index file \"" + indexName + "\" is not used: " + index->Fault() +
                          ". The shapes are read in their order in \"" + path + "\".");
        index.reset();
    }
    std::string base = setnames::FileNameOf(path);
    base.resize(base.size() >= 4 ? base.size() - 4 : 0);

    // The targets offered.
    std::vector<const char*> choices;
    std::vector<Target> targets;
    VlmHandle existing = VlmFindLayer(ctx, base.c_str());
    if (existing != nullptr && existing != current) {
        const std::int32_t kind = VlmGetLayerType(ctx, existing);
        if (kind == vlm::kInformationLayer) choices.push_back(kToExistingInformation);
        if (kind == vlm::kMapsLayer) choices.push_back(kToExistingMaps);
        if (kind == vlm::kInformationLayer || kind == vlm::kMapsLayer) targets.push_back(Target::kExisting);
    }
    choices.push_back(kToNewInformation);
    targets.push_back(Target::kNewInformation);
    choices.push_back(kToNewMaps);
    targets.push_back(Target::kNewMaps);
    if (currentKind == vlm::kInformationLayer || currentKind == vlm::kMapsLayer) {
        choices.push_back(kToCurrent);
        targets.push_back(Target::kCurrent);
    }
    choices.push_back(nullptr);
    const std::int32_t choice = VlmChooseOne(ctx, choices.data(), "Choose Layer", "Import the SHP file into which layer?");
    if (choice < 0 || static_cast<std::size_t>(choice) >= targets.size()) return 0;
    const Target target = targets[static_cast<std::size_t>(choice)];

    // The table.
    auto table = std::make_unique<DbfTable>();
    ShapeStream tableStream;
    bool withTable = false;
    bool missing = false;
    // What makes the table unreadable, for the question.
    std::string fault;
    if (tableStream.OpenForReading(tableName)) {
        withTable = table->ReadHeader(tableStream);
        if (withTable) {
            // Texts are held as UTF-8, read from what the set declares.
            textencoding::Encoding encoding = textencoding::FromCodePageText(codePage);
            if (!encoding.IsDeclared()) encoding = textencoding::FromLanguageDriver(table->LanguageDriver());
            table->SetEncoding(encoding);
        } else {
            fault = table->Fault().empty() ? std::string() : "\n\n" + table->Fault();
        }
    } else if (tableStream.Error() != ENOENT) {
        // Something is there that does not open as a table (a folder, a
        // named pipe, a device, no permission).
        fault = "\n\nThe table cannot be opened: " + FILE_ErrorReason(tableStream.Error()) + ".";
    } else if (VlmAskYesNo(ctx, Formatted("DBF file \"%s\" is missing.\nDo you want to import only the geometry of "
                                          "the SHP file (ignoring all the values) ?",
                                          tableName)
                                    .c_str()) == 0) {
        return 0;
    } else {
        missing = true;
    }
    // The question names what is wrong with the table.
    if (!withTable && !missing) {
        const std::string question = Formatted("DBF file \"%s\" is corruprted, or in wrong format. Do you want to "
                                               "import only the geometry of the SHP file (ignoring all the values) ?",
                                               tableName) +
                                     fault;
        if (VlmAskYesNo(ctx, question.c_str()) == 0) return 0;
    }
    if (withTable) {
        std::vector<std::string> labels;
        for (const DbfField& field : table->Fields()) labels.push_back(field.name + DbfTable::TypeLabel(field));
        std::vector<const char*> texts;
        for (const std::string& label : labels) texts.push_back(label.c_str());
        texts.push_back(nullptr);
        const std::string title = std::string("Import Shape File [") + ShapeReader::TypeName(reader.ShapeType()) + "]";
        std::int32_t count = 0;
        std::int32_t* indices = nullptr;
        if (VlmChooseSeveral(ctx, texts.data(), title.c_str(), "Please select fields to import", &count, &indices) ==
            0) {
            return 0;
        }
        for (std::int32_t i = 0; indices != nullptr && i < count; ++i) {
            if (indices[i] >= 0) table->MarkChosen(static_cast<std::size_t>(indices[i]));
        }
        VlmFreeArray(ctx, indices);
    }

    // Every shape is read before anything goes to the project, so that a
    // refused file or a break leaves it as it was.
    ImportedShapes shapes(ctx, withTable ? &tableStream : nullptr, withTable ? table.get() : nullptr);
    std::int32_t visited = 0;
    {
        const std::int64_t maximum = index != nullptr ? index->RecordCount() : 2 * static_cast<std::int64_t>(reader.FileWords());
        VlmProgressBegin(ctx, 0, static_cast<std::int32_t>(std::min<std::int64_t>(maximum, INT32_MAX)),
                         "Importing SHP file");
        ProgressScope progress(ctx);
        visited = reader.ReadAll(index.get(), shapes);
    }
    if (visited == ShapeReader::kCancelled) return 0;
    if (visited == ShapeReader::kParseFailed) {
        ReportImportError(reader.Fault().empty()
                              ? Formatted("Problem encounted while parsing shape file \"%s\". Import aborted.", path)
                              : "Shape file \"" + path + "\" " + reader.Fault() + ". Import aborted.");
        return 0;
    }
    if (visited == 0 || shapes.ObjectCount() == 0) {
        const std::string deleted = shapes.DeletedRecords().empty()
                                        ? std::string()
                                        : ": " + DeletedRowsNote(shapes.DeletedRecords(), path, tableName);
        ReportImportError(Formatted("Shape file \"%s\" contains no object to import", path) + deleted);
        return 0;
    }
    shapes.Finish(reader.ShapeType());

    // The target layer.
    VlmHandle layer = nullptr;
    switch (target) {
        case Target::kCurrent: layer = current; break;
        case Target::kExisting: layer = existing; break;
        case Target::kNewInformation:
        case Target::kNewMaps: {
            char name[kLayerNameSize] = {};
            std::snprintf(name, sizeof name, "%s", base.c_str());
            VlmMakeUniqueLayerName(ctx, name, kLayerNameSize);
            if (target == Target::kNewInformation) {
                const std::string text =
                    NewInformationLayerText(name, withTable ? table.get() : nullptr, shapes.NullFields());
                layer = VlmCreateLayers(ctx, text.c_str(), nullptr);
                if (layer != nullptr) {
                    const std::int32_t yes = 1;
                    VlmSetLayerProperty(ctx, layer, "ALLOW INTERSECTION", kVLMBoolean, &yes);
                }
            } else {
                layer = VlmCreateLayers(ctx, NewMapsLayerText(name).c_str(), nullptr);
            }
            if (layer == nullptr) {
                VlmMessage(ctx, "Problem encountered when creating new layer. Import aborts.");
                return 0;
            }
            break;
        }
    }
    VlmAnnounceImportLayer(ctx, layer);

    const std::int32_t targetKind = VlmGetLayerType(ctx, layer);
    const bool contours = targetKind == vlm::kInformationLayer || targetKind == vlm::kDomainLayer;
    // The parameter of each chosen field: a new layer's parameters are the
    // fields in order; an existing layer's are found by name.
    std::vector<std::int32_t> parameterOf;
    if (withTable) {
        std::vector<const DbfField*> chosen;
        std::vector<bool> nulls;
        for (std::size_t i = 0; i < table->Fields().size(); ++i) {
            if (!table->Fields()[i].chosen) continue;
            chosen.push_back(&table->Fields()[i]);
            nulls.push_back(shapes.FieldHadNull(i));
        }
        const bool existing = target == Target::kCurrent || target == Target::kExisting;
        if (contours && existing && !chosen.empty()) {
            parameterOf = ParametersOfFields(ctx, layer, chosen, nulls, setnames::FileNameOf(path));
        } else {
            for (std::size_t j = 0; j < chosen.size(); ++j) parameterOf.push_back(static_cast<std::int32_t>(j));
        }
    }
    bool refused = false;
    std::vector<std::int32_t> types;
    std::vector<std::int16_t> parameters;
    std::vector<const void*> words;
    for (std::size_t i = 0; i < shapes.ObjectCount(); ++i) {
        const ImportedShapes::Part part = shapes.PartOf(i);
        if (part == ImportedShapes::Part::kLeftOut) continue;
        VlmHandle object = nullptr;
        if (targetKind == vlm::kInformationLayer || targetKind == vlm::kDomainLayer) {
            object = VlmCreateContour(ctx, layer, shapes.PointCount(i), shapes.Points(i));
        } else if (targetKind == vlm::kMapsLayer) {
            object = VlmCreatePictureObject(ctx, layer, shapes.PointCount(i), shapes.Points(i));
        }
        if (object == nullptr) {
            refused = true;
            continue;
        }
        // A hole is no part of its polygon: it takes none of its values.
        const std::vector<DbfValue>& values = shapes.Values(i);
        if (values.empty() || part == ImportedShapes::Part::kHole) continue;
        types.clear();
        parameters.clear();
        words.clear();
        for (std::size_t j = 0; j < values.size() && j < parameterOf.size(); ++j) {
            if (parameterOf[j] < 0) continue;
            // A field without a value leaves the contour's parameter
            // without one; a picture object's texts keep their places.
            if (values[j].null && contours) continue;
            const bool empty = values[j].null;
            types.push_back(empty ? kVLMString : values[j].type);
            parameters.push_back(static_cast<std::int16_t>(parameterOf[j]));
            words.push_back(empty ? "" : values[j].Word());
        }
        if (types.empty()) continue;
        const std::int32_t objectKind = targetKind == vlm::kMapsLayer ? vlm::kPictureObject : vlm::kContour;
        VlmSetObjectValues(ctx, layer, objectKind, object, static_cast<std::int32_t>(types.size()), types.data(),
                           parameters.data(), words.data());
    }
    if (refused && VlmAskYesNo(ctx, "Some objects intersected themselves or other. Those objects cannot be "
                                    "imported.\nDo you want to import the rest of the objects?") == 0) {
        return 0;
    }
    if (!projection.empty()) {
        const std::string key = std::string("TAG ") + kProjectionTag;
        VlmSetLayerProperty(ctx, layer, key.c_str(), kVLMString, projection.c_str());
    }
    const std::string notes = ImportNotes(shapes, reader, contours, path, tableName);
    if (!notes.empty()) VlmMessage(ctx, notes.c_str());
    // Shapes past the table's rows came in without values: how many, and
    // why the table gave no more.  A table refused before the import counts
    // nothing, and one whose fields were not chosen gives no values to miss.
    if (!withTable) return 1;
    if (shapes.RecordsWithoutRow() > 0 && table->ChosenCount() > 0) {
        ReportImportError(std::to_string(shapes.RecordsWithoutRow()) + " of the " +
                          std::to_string(shapes.RecordCount()) + " shapes of \"" + path + "\" have no row in \"" +
                          tableName + "\": their values are left missing. " + table->Fault());
    } else if (shapes.RecordsWithoutRow() == 0 && table->RowsHeld() > shapes.RecordCount()) {
        // Rows past the last shape belong to no shape: say so, as they are
        // not imported.
        const std::int32_t extra = table->RowsHeld() - shapes.RecordCount();
        const std::string note = "The table \"" + tableName + "\" holds " + std::to_string(table->RowsHeld()) +
                                 " rows for the " + std::to_string(shapes.RecordCount()) + " shapes of \"" + path +
                                 "\": " + std::to_string(extra) + (extra == 1 ? " row has" : " rows have") +
                                 " no shape and " + (extra == 1 ? "was" : "were") + " not imported.";
        VlmMessage(ctx, note.c_str());
    }
    return 1;
}

}  // namespace
