// Exporting host layers as shapefile sets: the export items of the layers,
// the DBF table and the records of one item read from the host, and the
// driver behind "Export as Shapefile..." and "Export as Shapefiles...".
#pragma once

#include "plugins/polyport/DbfTable.h"
#include "plugins/polyport/ShapeWriter.h"
#include "plugins/polyport/VlmCallbacks.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ExportParameter {
    std::string name;
    std::string typeText;
    std::uint8_t selected = 0;
};

// 1 none, 2 some, 3 all.
enum class SelectionState : std::int32_t { kNone = 1, kSome = 2, kAll = 3 };

struct LayerExportItem {
    std::string label;
    std::string setName;  // the name of the item's shapefile set, once written
    VlmHandle layer = nullptr;
    std::int32_t layerKind = 0;  // 128: a group item
    std::int32_t parameterMask = 0;
    std::int32_t objectKind = 0;
    std::vector<ExportParameter> parameters;
    SelectionState state = SelectionState::kNone;
    SelectionState savedState = SelectionState::kNone;
    std::vector<std::uint8_t> savedSelection;
    Extent extent;
    std::int32_t shapeType = 0;  // 1, 3 or 5; 0 for a group
    std::vector<std::uint8_t> objectFilter;
    // What writing its set wants the person to know (values written as
    // NULL, objects without a record of their own), sentences about it.
    std::vector<std::string> notes;
    // The label of the points item that the item's layer would have with
    // objects of one vertex beside the others, when it has none now: a set
    // of that name from an earlier export goes with this item's set.
    std::string formerPointsLabel;
    bool IsGroup() const { return layerKind == vlm::kGroupLayer; }
};

struct ExportSettings {
    std::vector<LayerExportItem> items;
    std::string projectName;
    bool createApr = true;
    bool runArcView = true;
    bool createAep = false;
    bool runArcExplorer = false;
};

// Appends the items of one layer; true when it added content.  `objects`
// grows by the objects examined (the progress maximum).
bool BuildLayerExportItems(APIEHostContext* ctx, VlmHandle layer, std::vector<LayerExportItem>& items,
                           std::int64_t& objects);
// The state of a list of items: 1 when every non-group item is 1, 3 when
// every one is 3, else 2.
SelectionState ListState(const std::vector<LayerExportItem>& items);
// The same over the items [first, last).
SelectionState ListState(const std::vector<LayerExportItem>& items, std::size_t first, std::size_t last);
// Marks every parameter of every item, as the export does without its
// dialog.
void MarkEverything(std::vector<LayerExportItem>& items);

// The items as a list in a message, "a, b and c", the first `named` of
// them followed by "and N more".
std::string NamedList(const std::vector<std::string>& items, std::size_t named, const char* separator = ", ");
// How many objects or values a message names at most.
constexpr std::size_t kNamedObjects = 10;

// The fields and rows of an item's table from the host; false when the
// host refused something the table needs.  A number that is no finite
// number is written as NULL, and `notes` gets a sentence naming each one's
// record and field (one the object does not have, "$N/A", is NULL without a
// word).
bool WriteDbfTable(APIEHostContext* ctx, VlmHandle layer, std::int32_t parameterMask,
                   const std::vector<std::uint8_t>& selection, std::int32_t objectKind,
                   const std::vector<std::uint8_t>* filter, DbfTable& table,
                   std::vector<std::string>* notes = nullptr);
// The layer indices of the parameters of the mask whose selection flag is
// set, in layer order: the fields of an item's table.
std::vector<std::int16_t> ChosenParameters(APIEHostContext* ctx, VlmHandle layer, std::int32_t parameterMask,
                                           const std::vector<std::uint8_t>& selection);
// Results of writing a set.
enum class SetResult { kWritten, kFailed, kCancelled };

// The records of an item from the host.  For contours and picture objects
// `filter` gets one byte per object (1 written) when some object was left
// out; kFailed when the host refused an object or the kind is not one of
// the six, kCancelled on a break in the progress dialog, which shows
// `progress` plus the objects collected.  In a polygon item the closed
// objects make the records that their nesting gives (polygonrecords::
// Records): every place inside a contour lies in one record, that of the
// innermost contour around it, a domain's islands being holes only.  Lines
// keep their direction; polygon rings are turned as the format wants
// them.  `notes` gets a sentence on objects that write no record though
// their place lies in one.
SetResult CollectShapeRecords(APIEHostContext* ctx, VlmHandle layer, std::int32_t objectKind, ShapeWriter& writer,
                              std::vector<std::uint8_t>& filter, std::int64_t progress = 0,
                              std::vector<std::string>* notes = nullptr);

// "<path>.shp", "<path>.dbf", "<path>.shx", "<path>.cpg" (its texts are
// UTF-8) and, for a layer that keeps the projection of a set it was
// imported from, "<path>.prj", of one item; the item gets its extent and
// object filter.  The set is written beside the old set of its name and
// takes its place whole (SetFiles), or not at all: on a failure the old set
// stays and `failure` says which file failed and why.  `progress` grows by
// the objects of the item.
SetResult WriteShapefileSet(APIEHostContext* ctx, const std::string& path, LayerExportItem& item,
                            std::int64_t* progress = nullptr, std::string* failure = nullptr);

// The name of the layer tag that keeps the ".prj" text of an imported set,
// reached as the layer property "TAG PRJ".
extern const char* const kProjectionTag;

// Whether an ArcView can be run here (a program of that name along PATH):
// "Run ArcView when finished" starts ticked only then.
bool ArcViewCanRun();

// The dialog in which the user marks the items and their parameters and sets
// the project file flags; false when it was cancelled.
using ExportDialogRunner = std::function<bool(APIEHostContext* ctx, ExportSettings& settings)>;

// The export of one layer, or of the whole project without one.  Without a
// dialog every item and parameter is marked and no project file is written.
void RunShapefileExport(APIEHostContext* ctx, VlmHandle layer, const ExportDialogRunner& dialog = {});

// RunShapefileExport with what stops it named to the person: "Not enough
// memory to export the <what>." when memory ran out, else "The <what> was
// not exported: " and the reason.
void RunShapefileExportReporting(APIEHostContext* ctx, VlmHandle layer, const char* what,
                                 const ExportDialogRunner& dialog);

// The message shown when a folder of the ArcView project's path holds a
// blank.
extern const char* const kBlankInProjectFolder;

// The message of a project with nothing to export.
extern const char* const kNothingToExport;
// The name of a project never saved (the program's first new project's).
extern const char* const kUnsavedProjectName;
