// The grid layer's export text and import: the options dialog, the writer
// with its progress dialog and the reader.
#include <istream>
#include <memory>
#include <ostream>

#include "document/layers/APreferences.h"
#include "document/project/AMeshDocument.h"
#include "framework/ADialogBox.h"
#include "framework/AProgressDialog.h"
#include "framework/DialogFrame.h"
#include "framework/base/AErrorState.h"
#include "framework/base/ATextNumberReader.h"
#include "grid/AGraphicGrid.h"
#include "grid/AGridLayer.h"
#include "grid/AGridLayerExportInfo.h"
#include "grid/GridExportDialog.h"
#include "grid/GridText.h"
#include "grid/GridToolSupport.h"
#include "infolayers/DataFileSupport.h"
#include "kit/core/err.h"
#include "kit/events/event.h"

namespace {

constexpr const char* kExportTitle = "Grid Export in progress...";
constexpr const char* kImportTitle = "Importing Grid...";
constexpr double kRadiansPerDegree = 0.017453292519943295;
// The export dialog that the mesh layers use too.
constexpr const char* kExportDialogModule = "Mesh";
constexpr const char* kExportDialogName = "dExportDBox";

// Gives null when the next handler is not a mesh document; callers must then do without stored
// preferences.
APreferences* PreferencesOf(ALayer& layer) {
    auto* project = dynamic_cast<AMeshDocument*>(layer.GetNextHandler());
    return project != nullptr ? &project->GetPreferences() : nullptr;
}

// What undoing an import keeps: the grid it made, while it is out of the
// layer.
class AGridImportRecord : public AObject {
public:
    std::unique_ptr<AGraphicGrid> grid;
};

// Closes the dialog on every way out.
struct ProgressGuard {
    // Null means that no dialog was opened, as in an import without a path. The destructor also
    // runs when an exception leaves the function.
    AProgressDialog* dialog = nullptr;
    ~ProgressGuard() {
        if (dialog != nullptr) dialog->Close(0);
    }
};

}  // namespace

std::int32_t AGridLayer::ExportOptions(std::int32_t&) {
    AGridLayerExportInfo* info = nullptr;
    ShowExportDialog(info);
    // A cancelled dialog resets this to null too, so options left from an earlier call do not
    // reach the next export.
    fPendingExport.reset(info);
    return info != nullptr ? 1 : 0;
}

// The layer takes ownership of the options and frees those that were waiting.
void AGridLayer::SetPendingExport(AGridLayerExportInfo* info) { fPendingExport.reset(info); }

AGridLayerExportInfo AGridLayer::NewExportInfo() {
    // Used when the layer has no document to ask. It is built once, at the first call, and shared
    // by all layers.
    static const APreferences defaults;
    const APreferences* preferences = PreferencesOf(*this);
    return AGridLayerExportInfo(preferences != nullptr ? *preferences : defaults);
}

void AGridLayer::WriteExport(std::ostream& out, std::int32_t, std::int32_t, std::int32_t) {
    // The options are moved out before anything else, so they serve one export only, even one that
    // ends at once because there is no grid.
    const std::unique_ptr<AGridLayerExportInfo> pending = std::move(fPendingExport);
    if (!fGrid) return;
    // Without waiting options, the export runs on the document's preferences, or on the defaults
    // if there is none.
    const AGridLayerExportInfo info = pending ? *pending : NewExportInfo();
    gridtext::Options options;
    options.delimiter = gridtext::DelimiterText(info.GetDelimiter());
    options.titles = info.GetTitles() != 0;
    options.data = info.GetData() != 0;
    options.widthsForm = info.GetWidthsForm() != 0;
    fGrid->FlushEvaluatedValues();
    ProgressGuard progress;
    progress.dialog = new AProgressDialog(kExportTitle, 1, 0);
    EVENT_Update();
    if (!gridtext::Write(out, *this, options, progress.dialog)) {
        // Break: the caller drops the partial text.
        AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
    }
}

// Builds the grid aside and gives it to the layer only after the reach test, so a refused text
// changes nothing here. The returned record starts empty because the layer owns the grid until
// UndoImport takes it out.
AObject* AGridLayer::Import(std::istream& in, std::int32_t, ARealRect& extent, std::int32_t, std::int64_t,
                            std::int32_t, const std::string* path) {
    ProgressGuard progress;
    if (path != nullptr) progress.dialog = new AProgressDialog(kImportTitle, 0, 1);
    const gridtext::Lines lines = gridtext::Read(in, fEdgeLines != 0, progress.dialog);
    // The last position on each axis serves as the grid's size: columns at 10, 25 and 45 give a
    // width of 45. The reader must therefore deliver at least one position per axis, since back()
    // on an empty vector is undefined.
    const double width = lines.columnPositions.back();
    const double height = lines.rowPositions.back();
    auto grid = std::make_unique<AGraphicGrid>(this, ARealRect(lines.x0, lines.y0, width, height),
                                               fEdgeLines != 0 ? 0 : 1, 0.0, 0.0);
    for (double position : lines.columnPositions) grid->AddColumnLine(this, position, 0);
    for (double position : lines.rowPositions) grid->AddRowLine(this, position, 0);
    // The text holds degrees and the grid takes radians, so 90 becomes about 1.571. The angle is
    // set before the bounds are asked for, so that the reach is that of the turned grid.
    grid->SetAngle(lines.angleDegrees * kRadiansPerDegree);
    // A grid reaching farther out than a project keeps coordinates is
    // refused whole, the layer as it was.
    const ARealRect reach = grid->GetRealBounds(nullptr);
    if (!reach.IsStorable()) {
        const ARealPoint origin = reach.Origin();
        // The message names the point at fault: the origin if that is already too far out,
        // otherwise the opposite corner.
        datafiles::RaiseFarOut("The grid of the grid text", origin.IsStorable() ? reach.Corner() : origin);
    }
    // Ownership passes to the layer here and the local pointer becomes null, so the steps below go
    // through fGrid.
    SetGraphicGrid(grid.release());
    gridtools::RefreshLayers(*this);
    const ARealRect bounds = GetBounds();
    extent = bounds;
    fGrid->Select(this);
    fGrid->InvalidateBounds(this);
    // The grid is made of its lines alone: a table of active blocks and
    // the tables of values that follow them in an exported text are not
    // read, and the person is told so.
    const std::int64_t notRead = ATextNumberReader(in).CountLinesLeft();
    // The count starts where the grid reader stopped in the same stream, so it has to come after
    // that reading.
    if (notRead > 0) {
        datafiles::ReportLinesNotRead(notRead, static_cast<std::int64_t>(lines.columnPositions.size()),
                                      "column widths");
    }
    return new AGridImportRecord;
}

void AGridLayer::UndoImport(AObject* state) {
    auto* record = dynamic_cast<AGridImportRecord*>(state);
    if (record == nullptr || !fGrid) return;
    fGrid->InvalidateBounds(this);
    // The record now owns the grid, which keeps it alive for RedoImport; that hands it back and
    // leaves the record empty again. The area was invalidated first, while fGrid was still set.
    record->grid = std::move(fGrid);
    Changed(kContentReplaced);
}

void AGridLayer::RedoImport(AObject* state) {
    auto* record = dynamic_cast<AGridImportRecord*>(state);
    if (record == nullptr || !record->grid) return;
    SetGraphicGrid(record->grid.release());
}

// --- The export dialog ---

namespace gridexportdialog {

// The dialog is shared with the mesh layers, so controls that the grid has no use for are hidden
// and the one for the widths form is shown.
void Fill(ADialogBox& dialog, const AGridLayerExportInfo& info) {
    for (const char* other : {"Template*Panel", "Wrap*Panel", "Prefix*Panel", "SelectionOnly*TButton"}) {
        dialog.HideChild(other);
    }
    dialog.ShowChild("Diff*TButton");
    dialog.SetButtonSelected("SelectionOnly", info.GetSelectionOnly());
    dialog.SetButtonSelected("Titles", info.GetTitles());
    dialog.SetButtonSelected("Data", info.GetData());
    dialog.SetButtonSelected("Diff", info.GetWidthsForm());
    const std::string& delimiter = info.GetDelimiter();
    // An empty delimiter becomes a null character, which matches none of the three and so selects
    // Other with an empty field. A semicolon also selects Other and appears in the field.
    const char first = delimiter.empty() ? '\0' : delimiter[0];
    const char* chosen = first == '\t' ? "Tab"
                         : first == ' ' ? "Space"
                         : first == ',' ? "Comma"
                                        : "Other";
    for (const char* name : {"Tab", "Space", "Comma", "Other"}) {
        // Each of the four buttons is set, on or off, so no earlier choice stays selected beside
        // the new one.
        dialog.SetButtonSelected(name, std::string(name) == chosen ? 1 : 0);
    }
    if (std::string(chosen) == "Other") dialog.SetFieldText("Other", delimiter);
}

void Read(ADialogBox& dialog, AGridLayerExportInfo& info) {
    info.SetSelectionOnly(dialog.IsButtonSelected("SelectionOnly") != 0 ? 1 : 0);
    info.SetTitles(dialog.IsButtonSelected("Titles") != 0 ? 1 : 0);
    info.SetData(dialog.IsButtonSelected("Data") != 0 ? 1 : 0);
    info.SetWidthsForm(dialog.IsButtonSelected("Diff") != 0 ? 1 : 0);
    // The named buttons are asked first, and the text field counts only when none of them is
    // selected.
    if (dialog.IsButtonSelected("Tab") != 0) {
        info.SetDelimiter("\t");
    } else if (dialog.IsButtonSelected("Comma") != 0) {
        info.SetDelimiter(",");
    } else if (dialog.IsButtonSelected("Space") != 0) {
        info.SetDelimiter(" ");
    } else {
        std::string other;
        dialog.GetFieldText("Other", other);
        info.SetDelimiter(other);
    }
}

}  // namespace gridexportdialog

// The dialog works on a separate record, so any answer but 1 leaves info null and the preferences
// untouched. On 1 the caller owns the record it receives.
std::int32_t AGridLayer::ShowExportDialog(AGridLayerExportInfo*& info) {
    info = nullptr;
    auto record = std::make_unique<AGridLayerExportInfo>(NewExportInfo());
    int answer = 0;
    WithOpenDialog(*new ADialogBox(nullptr, 0, kExportDialogModule, kExportDialogName), [&](ADialogBox& dialog) {
        gridexportdialog::Fill(dialog, *record);
        answer = dialog.RunModal();
        if (answer == 1) gridexportdialog::Read(dialog, *record);
    });
    if (answer != 1) return answer;
    // Storing the choices makes them the starting values of the next NewExportInfo, both for this
    // dialog and for an export without one.
    if (APreferences* preferences = PreferencesOf(*this)) record->StoreInto(*preferences);
    info = record.release();
    return answer;
}
