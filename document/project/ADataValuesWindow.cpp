/*
 * Runs a values window: a table of a layer's values, and notebook pages that choose, set up and
 * draw a chart of them. The state the pages share is fSettings: LoadPage fills a page from it and
 * StorePage reads the page back, with PageChanged storing the old page before it loads the new
 * one. Every cell text comes through CellText from the layer's table role, and the chart draws its
 * numbers from the same texts through ChartValue. Settings count series and points from 0, while
 * table cells have their titles at 0 and data from 1. SetUp comes before use.
 */
#include "document/project/ADataValuesWindow.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <set>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/LayerRoles.h"
#include "document/layers/LayerTypeRegistry.h"
#include "document/layers/XValuesTable.h"
#include "geometry/ARealRect.h"
#include "framework/AApplication.h"
#include "framework/ACBoxView.h"
#include "framework/ADocument.h"
#include "framework/AEventHandler.h"
#include "framework/AOIChart.h"
#include "framework/AOINotebook.h"
#include "framework/Alerts.h"
#include "document/project/ADataValuesList.h"
#include "kit/core/err.h"
#include "kit/dialogs/print.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/chart.h"
#include "kit/widgets/lbox.h"
#include "kit/widgets/tbut.h"

namespace {

// CopyChartToMaps does nothing while no maker is set.
AChartToMapsMaker gChartToMapsMaker = nullptr;

// The combo boxes of the series page and their choices, by value.
constexpr const char* kDataInChoices[] = {"Columns", "Rows"};
// The position of a choice is the number kept in the chart's format: slot 0 for the kind, 1 for
// the view, 4 for the marks. Reordering a list would change the meaning of settings already saved;
// a new choice belongs at the end.
constexpr const char* kChartKinds[] = {"Bar", "Stacked Bar", "Area", "Scatter", "Step", "Line"};
constexpr const char* kChartViews[] = {"Flat", "3D"};
constexpr const char* kChartMarks[] = {"None", "Square", "Circle", "Cross"};

// Chart option bits the pages edit.
constexpr auto kOverlayBit = static_cast<std::int32_t>(kit::kChartOverlay);

// Indices of the chart record's part locations.
constexpr int kLegendPart = 0;
constexpr int kXMajorPart = 1;
constexpr int kXMinorPart = 2;
constexpr int kYMajorPart = 3;
constexpr int kYMinorPart = 4;

// One axis of the axes page: its buttons, fields and bits.
struct AxisPage {
    // Joined with a suffix, the prefix names the axis's widgets: "x" and "Range*Panel" give
    // "xRange*Panel".
    const char* prefix;
    std::int32_t logBit;
    std::int32_t crossBit;
    std::int32_t rangeBit;
    // Indices into the chart's partLocations, whose first number tells whether the grid is shown.
    int majorPart;
    int minorPart;
    // Index into the chart's bounds, where each axis has the start of its range at 0, the end at 1
    // and the crossing at 2.
    int bounds;
};
constexpr AxisPage kAxes[] = {{"x", kit::kChartLogX, kit::kChartXCrossing, kit::kChartXRange, kXMajorPart, kXMinorPart, 0},
                              {"y", kit::kChartLogY, kit::kChartYCrossing, kit::kChartYRange, kYMajorPart, kYMinorPart, 1}};

std::string Named(const char* prefix, const char* rest) { return std::string(prefix) + rest; }

// The data word is the window's own address, as SetUp passes it, so the window has to be alive
// whenever the chart asks for a value.
double ChartValueThunk(std::intptr_t data, std::int32_t series, std::int32_t point) {
    return reinterpret_cast<ADataValuesWindow*>(data)->ChartValue(series, point);
}

template <std::size_t N>
void FillCombo(ADialogBox& window, const char* name, const char* const (&choices)[N]) {
    // Emptied first, so that filling the combo again does not double its items.
    window.RemoveAllComboItems(name);
    // Items go in at position 0: the last first.
    for (std::size_t i = N; i-- > 0;) window.AddComboItem(name, choices[i], static_cast<std::intptr_t>(i));
}

// Every child wrapper below a kit panel, depth first.
template <class Visit>
void ForEachChild(kit::Widget* panel, Visit&& visit) {
    const int count = PANEL_GetNumChildren(panel);
    for (int i = 0; i < count; ++i) {
        kit::Widget* child = PANEL_GetNthChild(panel, i);
        if (child == nullptr) continue;
        // A kit child without a wrapper is not visited itself, but the walk still goes down into
        // its children.
        if (auto* wrapper = dynamic_cast<AOIWidget*>(WrapperOf(child))) visit(wrapper);
        ForEachChild(child, visit);
    }
}

}  // namespace

// Returns the maker set before, so that a caller can put it back.
AChartToMapsMaker SetChartToMapsMaker(AChartToMapsMaker maker) {
    const AChartToMapsMaker previous = gChartToMapsMaker;
    gChartToMapsMaker = maker;
    return previous;
}

ADataValuesWindow::ADataValuesWindow(ADocument* document, AWindow*, ALayer* source, std::int32_t rows,
                                     std::int32_t columns, std::int32_t cellKind, XValuesTable* table)
    : ADialogBox(document, 0, kModule, kResourceName),
      fDocument(document),
      fSource(source),
      fTable(table != nullptr ? table : ValuesTableOf(source)),
      fRows(std::clamp(rows, 0, kMaxRows)),
      fColumns(std::clamp(columns, 0, kMaxCount)),
      fCellKind(cellKind) {
    SetDefaultButton(false);
}

ADataValuesWindow::~ADataValuesWindow() = default;

// Gives null when there is no kit window, no child of that name or no wrapper for it. Callers test
// for that, so a page lacking a widget is simply left without it.
AOIWidget* ADataValuesWindow::FindChild(const std::string& name) {
    kit::Widget* window = GetKitWidget();
    kit::Widget* child = window != nullptr ? PANEL_FindChild(window, name) : nullptr;
    return child != nullptr ? dynamic_cast<AOIWidget*>(WrapperOf(child)) : nullptr;
}

// The cast also gives null when the child of that name is another kind of widget.
ADataValuesList* ADataValuesWindow::GetTable() { return dynamic_cast<ADataValuesList*>(FindChild(kTable)); }

AOIChart* ADataValuesWindow::GetChart() { return dynamic_cast<AOIChart*>(FindChild(kChart)); }

bool ADataValuesWindow::ScanNumber(const std::string& text, double& value) {
    // The value is zeroed first, so it is 0 when no number is found. A number at the start is
    // enough: "12.5 m" gives 12.5, while a text that begins with a word, or an empty one, gives
    // false.
    value = 0.0;
    return std::sscanf(text.c_str(), "%lf", &value) == 1;
}

// --- Set-up ---

void ADataValuesWindow::SetUp(const std::string& kindName, const std::string& title) {
    // The window opens before any child is looked up, since FindChild finds nothing without a kit
    // window.
    OpenWindow();
    SetTitle(title, title);
    const std::string name = fDocument != nullptr ? fDocument->GetName() : std::string();
    // What follows the document's name is kept for DocumentRenamed. With the name "Plan", the
    // title "Plan: Roads" leaves ": Roads"; a title that starts otherwise is kept whole behind a
    // colon.
    fTitleAfterName = title.compare(0, name.size(), name) == 0 ? title.substr(name.size()) : ": " + title;
    // The placeholders of the child widgets take the layer's name and the kind's name; the other
    // two values are empty.
    const std::string values[4] = {fSource != nullptr ? fSource->GetName() : std::string(), kindName, "", ""};
    ForEachChild(GetKitWidget(), [&](AOIWidget* child) {
        const std::string name = child->GetName();
        SubstitutePlaceholdersIn(name, child, values, true);
    });
    FillCombo(*this, "DataInCol", kDataInChoices);
    FillCombo(*this, "ChartType", kChartKinds);
    FillCombo(*this, "ChartView", kChartViews);
    FillCombo(*this, "ChartMarks", kChartMarks);
    FillTable();
    // The chart holds no numbers of its own here: it asks the window for each one.
    if (AOIChart* chart = GetChart()) chart->SetValueFunction(reinterpret_cast<std::intptr_t>(this), &ChartValueThunk);
    SetChildHandlerSelf(kNotebook, &ADataValuesWindow::PageChanged, AOIWidget::kChildClick);
    SetChildHandlerSelf("Copy*TButton", &ADataValuesWindow::CopyChartToMaps, AOIWidget::kChildClick);
    SetChildHandlerSelf("Print*TButton", &ADataValuesWindow::PrintChart, AOIWidget::kChildClick);
    BindEnablingButton("xRange*TButton", "xRange*Panel");
    BindEnablingButton("yRange*TButton", "yRange*Panel");
    BindEnablingButton("xCross*TButton", "xCross*TField");
    BindEnablingButton("yCross*TButton", "yCross*TField");
    // The option pages show the settings, the notebook its saved page.
    LoadSeriesPage();
    LoadAxesPage();
    // No page counts as shown yet, so a page change set off by ActivatePage loads the page without
    // first storing one over the settings.
    fCurrentPage = -1;
    const int page = fSettings.GetCurrentPage();
    if (auto* notebook = dynamic_cast<AOINotebook*>(FindChild(kNotebook))) notebook->ActivatePage(page);
    // Still another page here means that ActivatePage did not lead to PageChanged, so the page is
    // loaded by hand.
    if (fCurrentPage != page) {
        LoadPage(page);
        fCurrentPage = page;
    }
}

void ADataValuesWindow::BindEnablingButton(const char* button, const char* dependent) {
    // The action keeps the two name pointers, not copies of the names, so they must outlive the
    // window; SetUp passes literals.
    SetChildHandler(button, this,
                    AChildAction([this, button, dependent](AOIWidget*, std::intptr_t) { EnableByButton(button, dependent); }),
                    AOIWidget::kChildClick);
}

void ADataValuesWindow::EnableByButton(const char* button, const char* dependent) {
    AOIWidget* toggle = FindChild(button);
    // The dependent follows the button's state after the click, which is read from the kit widget.
    if (toggle != nullptr) EnableDependent(dependent, TBUT_IsSelected(toggle->GetKitWidget()) != 0);
}

void ADataValuesWindow::EnableDependent(const std::string& name, bool on) {
    AOIWidget* dependent = FindChild(name);
    if (dependent == nullptr) return;
    // A panel's fields look as the panel is.
    auto apply = [on](AOIWidget* widget) {
        if (on) {
            widget->Enable();
        } else {
            widget->Disable();
        }
    };
    // The widget itself comes first, then everything below it; a single field has no more to
    // switch than itself and its children.
    apply(dependent);
    ForEachChild(dependent->GetKitWidget(), apply);
}

void ADataValuesWindow::FillTable() {
    ADataValuesList* table = GetTable();
    if (table != nullptr) {
        // The list takes the new size and redraws; it asks for the texts of the cells as it draws
        // them.
        table->SetSource(this, fRows, fColumns);
        table->Invalidate(nullptr);
    }
    // The titles page lists every row title: it is filled when first shown,
    // so that opening a large table asks for the visible cells only.
    fChartListsFilled = false;
    // With the titles page in front, no page change would come to fill the lists, so they are
    // filled now.
    if (fCurrentPage == kTitlesPage) FillChartLists();
    if (AOIChart* chart = GetChart()) {
        // Zero counts drop what the chart showed of the old table; BuildChart hands it new ones.
        chart->SetNumRows(0);
        chart->SetNumColumns(0);
    }
}

void ADataValuesWindow::FillChartLists() {
    fChartListsFilled = true;
    static const AFont title("CommonResources", "fStdTitleFont");
    // Both lists are built alike: the columns list from the title row, the rows list from the
    // title column.
    for (const bool columns : {true, false}) {
        const char* name = columns ? kColumnsList : kRowsList;
        AListBox* list = ListChild(name);
        if (list == nullptr) continue;
        std::vector<std::string> texts{columns ? "Columns" : "Rows"};
        const std::int32_t count = columns ? fColumns : fRows;
        texts.reserve(static_cast<std::size_t>(count) + 1);
        // Counting from 1 skips the table's corner cell. The heading takes list row 1, so title i
        // stands in list row i + 1: three columns make four entries.
        for (std::int32_t i = 1; i <= count; ++i) texts.push_back(columns ? CellText(0, i) : CellText(i, 0));
        ResetList(name);
        SetListStrings(name, texts);
        kit::CellContext heading;
        heading.font = title.Get();
        // Only the heading cell gets the title font.
        LBOX_SetCellRangeCx(list->GetKitWidget(), {1, 1}, {1, 1}, heading);
    }
}

std::string ADataValuesWindow::CellText(std::int32_t row, std::int32_t column) {
    std::string text;
    // After ForgetSource there is no table, and every cell reads as empty.
    if (fTable != nullptr) fTable->GetValuesCellText(text, fCellKind, row, column);
    return text;
}

void ADataValuesWindow::DocumentRenamed(const std::string& name) {
    // Needs the rest of the title that SetUp kept: ": Roads" and the new name "Map" give "Map:
    // Roads".
    const std::string title = name + fTitleAfterName;
    SetTitle(title, title);
}

void ADataValuesWindow::Refresh(std::int32_t rows, std::int32_t columns) {
    // The same limits as in the constructor; FollowSource relies on them when it compares sizes.
    fRows = std::clamp(rows, 0, kMaxRows);
    fColumns = std::clamp(columns, 0, kMaxCount);
    FillTable();
}

void ADataValuesWindow::FollowSource(bool cellsChanged) {
    if (fTable == nullptr) return;
    const AValuesTable table = fTable->DescribeValuesTable(fCellKind);
    // The new size is clamped before it is compared, because fRows and fColumns hold clamped
    // numbers. Otherwise a table larger than the limits would look changed at every call and be
    // filled again each time.
    if (cellsChanged || std::clamp(table.rows, 0, kMaxRows) != fRows ||
        std::clamp(table.columns, 0, kMaxCount) != fColumns) {
        Refresh(table.rows, table.columns);
    }
    // The window is redrawn even when the table was not filled again.
    Invalidate();
}

void ADataValuesWindow::ForgetSource() {
    // The dependence is removed while the pointer is still there. With both pointers null,
    // CellText gives empty texts, FollowSource returns at once and CopyChartToMaps does nothing.
    if (fSource != nullptr) RemoveDependent(fSource);
    fSource = nullptr;
    fTable = nullptr;
}

// --- Settings ---

void ADataValuesWindow::SaveSettings(ADataValuesWindowInformationRecord& record) {
    // The page in front may hold edits that no page change has stored yet. The chart page has no
    // fields to read, so it is left out.
    if (fCurrentPage >= 0 && fCurrentPage != kChartPage) StorePage(fCurrentPage);
    // Before any page is shown fCurrentPage is -1, which is saved as 0.
    fSettings.SetCurrentPage(std::max(fCurrentPage, 0));
    record.CopyFrom(fSettings);
}

void ADataValuesWindow::RestoreSettings(const ADataValuesWindowInformationRecord& record) {
    fSettings.CopyFrom(record);
    LoadSeriesPage();
    LoadAxesPage();
    SelectSavedSelection();
    // A page number outside the notebook's pages is moved to the nearest end.
    const int page = std::clamp(record.GetCurrentPage(), kValuesPage, kChartPage);
    // The page shown now is not stored over what was restored.
    fCurrentPage = -1;
    if (auto* notebook = dynamic_cast<AOINotebook*>(FindChild(kNotebook))) notebook->ActivatePage(page);
    // As in SetUp: the page is loaded by hand when activating it did not do so.
    if (fCurrentPage != page) {
        LoadPage(page);
        fCurrentPage = page;
    }
    // CopyFrom brought the number as it was recorded; this puts the clamped one in its place.
    fSettings.SetCurrentPage(page);
}

// --- Pages ---

void ADataValuesWindow::PageChanged(AOIWidget*, std::intptr_t) {
    auto* notebook = dynamic_cast<AOINotebook*>(FindChild(kNotebook));
    if (notebook == nullptr) return;
    const int page = notebook->GetActivePage();
    // A click on the page already in front must not load it again, or edits not yet stored would
    // be lost.
    if (page == fCurrentPage) return;
    // Stored before the next page loads, because that page may depend on it: the titles and chart
    // pages read the direction set on the series page.
    if (fCurrentPage >= 0) StorePage(fCurrentPage);
    LoadPage(page);
    fCurrentPage = page;
    fSettings.SetCurrentPage(page);
}

void ADataValuesWindow::LoadPage(int page) {
    switch (page) {
        case kValuesPage:
            SelectSavedSelection();
            break;
        case kSeriesPage:
            LoadSeriesPage();
            break;
        case kAxesPage:
            LoadAxesPage();
            break;
        case kTitlesPage:
            LoadTitlesPage();
            break;
        case kChartPage:
            // The chart is rebuilt at each visit, so it takes up the settings stored by the page
            // just left.
            BuildChart();
            SelectSavedSelection();
            break;
        default:
            break;
    }
}

void ADataValuesWindow::StorePage(int page) {
    switch (page) {
        case kValuesPage:
            StoreSelection();
            break;
        case kSeriesPage:
            // The direction has to be stored first, since StoreSelection reads the selected cells
            // by it. With rows 1 to 5 of columns 2 and 3 selected, "Columns" gives series 1 and 2
            // over points 0 to 4, and "Rows" gives series 0 to 4 over points 1 and 2.
            StoreSeriesPage();
            StoreSelection();
            break;
        case kAxesPage:
            StoreAxesPage();
            break;
        case kTitlesPage:
            StoreTitlesPage();
            break;
        case kChartPage:
            // There is nothing to read back from the chart; the table's selection is set again
            // from the settings.
            SelectSavedSelection();
            break;
        default:
            break;
    }
}

void ADataValuesWindow::LoadSeriesPage() {
    const APictOIChartInformationRecord& chart = fSettings.GetChart();
    // Item 0 is "Columns", so the flag and the index run opposite ways.
    SelectComboIndex("DataInCol", fSettings.GetDataInColumns() != 0 ? 0 : 1);
    SelectComboIndex("ChartType", chart.format[0]);
    SelectComboIndex("ChartView", chart.format[1]);
    SelectComboIndex("ChartMarks", chart.format[4]);
    SetButtonSelected("Overlay", (chart.options & kOverlayBit) != 0 ? 1 : 0);
    SetFieldInteger("Overlay", chart.format[5]);
    SetButtonSelected("ShowLegend", chart.partLocations[kLegendPart][0] != 0 ? 1 : 0);
    SetFieldInteger("Spacing", chart.format[2]);
    SetFieldInteger("Overlap", chart.format[3]);
}

void ADataValuesWindow::StoreSeriesPage() {
    APictOIChartInformationRecord& chart = fSettings.GetChart();
    // An index outside the choices, as when none is chosen, leaves the setting as it was.
    auto chosen = [&](const char* name, int count, auto store) {
        const int index = GetComboIndex(name);
        if (index >= 0 && index < count) store(index);
    };
    chosen("DataInCol", 2, [&](int i) { fSettings.SetDataInColumns(i == 0 ? 1 : 0); });
    chosen("ChartType", static_cast<int>(std::size(kChartKinds)), [&](int i) { chart.format[0] = static_cast<std::int16_t>(i); });
    chosen("ChartView", static_cast<int>(std::size(kChartViews)), [&](int i) { chart.format[1] = static_cast<std::int16_t>(i); });
    chosen("ChartMarks", static_cast<int>(std::size(kChartMarks)), [&](int i) { chart.format[4] = static_cast<std::int16_t>(i); });
    if (IsButtonSelected("Overlay") != 0) {
        chart.options |= kOverlayBit;
    } else {
        // Only this bit is cleared; the axes page keeps its own bits in the same word.
        chart.options &= ~kOverlayBit;
    }
    std::int32_t value = 0;
    if (GetFieldInteger("Overlay", value) != 0) chart.format[5] = static_cast<std::int16_t>(value);
    chart.partLocations[kLegendPart][0] = static_cast<std::int16_t>(IsButtonSelected("ShowLegend") != 0 ? 1 : 0);
    // A number out of range, or a field that gives no number, leaves the old setting: 120 is not
    // taken as spacing.
    if (GetFieldInteger("Spacing", value) != 0 && value >= 0 && value <= 99) chart.format[2] = static_cast<std::int16_t>(value);
    if (GetFieldInteger("Overlap", value) != 0 && value >= -100 && value <= 100)
        chart.format[3] = static_cast<std::int16_t>(value);
}

void ADataValuesWindow::LoadAxesPage() {
    const APictOIChartInformationRecord& chart = fSettings.GetChart();
    for (const AxisPage& axis : kAxes) {
        // The x axis uses bounds 0 and the y axis bounds 1, so one loop body serves both.
        const auto& bounds = chart.bounds[static_cast<std::size_t>(axis.bounds)];
        SetButtonSelected(Named(axis.prefix, "Log"), (chart.options & axis.logBit) != 0 ? 1 : 0);
        SetButtonSelected(Named(axis.prefix, "MajorGrid"), chart.partLocations[static_cast<std::size_t>(axis.majorPart)][0] != 0 ? 1 : 0);
        SetButtonSelected(Named(axis.prefix, "MinorGrid"), chart.partLocations[static_cast<std::size_t>(axis.minorPart)][0] != 0 ? 1 : 0);
        const bool cross = (chart.options & axis.crossBit) != 0;
        SetButtonSelected(Named(axis.prefix, "Cross"), cross ? 1 : 0);
        SetFieldReal(Named(axis.prefix, "Cross"), bounds[2]);
        // The click actions bound in SetUp answer a person's clicks; here the state comes from the
        // settings, so the field is enabled or disabled directly.
        EnableDependent(Named(axis.prefix, "Cross*TField"), cross);
        const bool range = (chart.options & axis.rangeBit) != 0;
        SetButtonSelected(Named(axis.prefix, "Range"), range ? 1 : 0);
        SetFieldReal(Named(axis.prefix, "RangeFrom"), bounds[0]);
        SetFieldReal(Named(axis.prefix, "RangeTo"), bounds[1]);
        EnableDependent(Named(axis.prefix, "Range*Panel"), range);
    }
}

void ADataValuesWindow::StoreAxesPage() {
    APictOIChartInformationRecord& chart = fSettings.GetChart();
    // Sets or clears one bit and leaves the others of the shared options word alone.
    auto flag = [&](std::int32_t bit, bool on) {
        if (on) {
            chart.options |= bit;
        } else {
            chart.options &= ~bit;
        }
    };
    for (const AxisPage& axis : kAxes) {
        auto& bounds = chart.bounds[static_cast<std::size_t>(axis.bounds)];
        flag(axis.logBit, IsButtonSelected(Named(axis.prefix, "Log")) != 0);
        chart.partLocations[static_cast<std::size_t>(axis.majorPart)][0] =
            static_cast<std::int16_t>(IsButtonSelected(Named(axis.prefix, "MajorGrid")) != 0 ? 1 : 0);
        chart.partLocations[static_cast<std::size_t>(axis.minorPart)][0] =
            static_cast<std::int16_t>(IsButtonSelected(Named(axis.prefix, "MinorGrid")) != 0 ? 1 : 0);
        const bool cross = IsButtonSelected(Named(axis.prefix, "Cross")) != 0;
        flag(axis.crossBit, cross);
        double value = 0.0;
        // The number is read only while its button is on, so switching the crossing off keeps the
        // last value for when it is switched on again.
        if (cross && GetFieldReal(Named(axis.prefix, "Cross"), value) != 0) bounds[2] = value;
        const bool range = IsButtonSelected(Named(axis.prefix, "Range")) != 0;
        flag(axis.rangeBit, range);
        // The two ends are read separately: one that gives no number keeps its old value while the
        // other is still taken.
        if (range && GetFieldReal(Named(axis.prefix, "RangeFrom"), value) != 0) bounds[0] = value;
        if (range && GetFieldReal(Named(axis.prefix, "RangeTo"), value) != 0) bounds[1] = value;
    }
}

void ADataValuesWindow::LoadTitlesPage() {
    const APictOIChartInformationRecord& chart = fSettings.GetChart();
    SetFieldText("Title", chart.title);
    SetFieldText("xTitle", chart.xAxisLabel);
    SetFieldText("yTitle", chart.yAxisLabel);
    // The lists have to be filled before the rows below can be marked, and FillTable only declares
    // them out of date.
    if (!fChartListsFilled) FillChartLists();
    // The series in one list, the range in the other; the heading is row 1.
    const bool columns = fSettings.GetDataInColumns() != 0;
    const char* seriesList = columns ? kColumnsList : kRowsList;
    const char* rangeList = columns ? kRowsList : kColumnsList;
    UnselectAllInList(seriesList);
    UnselectAllInList(rangeList);
    // A series counts from 0 and the heading takes row 1, so series 0 is list row 2.
    for (std::int32_t series : fSettings.GetSelectedSeries()) SetListCellSelected(seriesList, {1, series + 2}, 1);
    if (AListBox* list = ListChild(rangeList)) {
        // The lower limit of 2 keeps the heading unmarked. When a title cell came first in the
        // table's selection the range starts at -1, which would otherwise mark row 1.
        LBOX_SelectRect(list->GetKitWidget(), {1, std::max(fSettings.GetRangeFirst() + 2, 2)},
                        {1, std::min(fSettings.GetRangeLast() + 2, kit::kMaxListRows)}, true);
    }
}

void ADataValuesWindow::StoreTitlesPage() {
    APictOIChartInformationRecord& chart = fSettings.GetChart();
    // Only the three texts are read back; the series and the range come from the table, through
    // StoreSelection.
    GetFieldText("Title", chart.title);
    GetFieldText("xTitle", chart.xAxisLabel);
    GetFieldText("yTitle", chart.yAxisLabel);
}

// --- Selection ---

void ADataValuesWindow::StoreSelection() {
    ADataValuesList* table = GetTable();
    if (table == nullptr) return;
    kit::Widget* list = table->GetKitWidget();
    ABlock<std::int32_t>& series = fSettings.GetSelectedSeries();
    // Cleared before the test for a selection, so with nothing selected the settings end up with
    // no series and the range 0 to 0.
    series.SetCount(0);
    fSettings.SetRange(0, 0);
    LBOX_GoColRow(list, 0, 1);
    LBOX_GoSelFirst(list);
    if (!LBOX_IsCurSelected(list)) return;
    const bool columns = fSettings.GetDataInColumns() != 0;
    std::int32_t first = 0, last = 0;
    // A set, because each selected cell of a series names it again; it also puts the series in
    // ascending order.
    std::set<std::int32_t> chosen;
    bool any = false;
    do {
        const ACell cell = LBOX_CurQueryCell(list);
        const std::int32_t row = ADataValuesList::TableRow(cell);
        const std::int32_t column = ADataValuesList::TableColumn(cell);
        // Title cells count only as the first selected cell.
        if (any && (row < 1 || column < 1)) continue;
        // A point runs along the series: the row when the data is in columns, otherwise the
        // column.
        const std::int32_t point = columns ? row : column;
        first = any ? std::min(first, point) : point;
        last = any ? std::max(last, point) : point;
        chosen.insert(columns ? column : row);
        any = true;
    } while (LBOX_GoSelNext(list));
    // From table cells, which count data from 1, to settings, which count from 0. With data in
    // columns, rows 2 to 5 of columns 1 and 3 give the range 1 to 4 and the series 0 and 2.
    fSettings.SetRange(first - 1, last - 1);
    for (std::int32_t index : chosen) series.InsertAt(index - 1, -1);
}

void ADataValuesWindow::SelectSavedSelection() {
    ADataValuesList* table = GetTable();
    if (table == nullptr) return;
    // Cleared first, as the rectangles below only add to the selection.
    LBOX_AllUnselect(table->GetKitWidget());
    const bool columns = fSettings.GetDataInColumns() != 0;
    const std::int32_t first = fSettings.GetRangeFirst() + 1, last = fSettings.GetRangeLast() + 1;
    for (std::int32_t series : fSettings.GetSelectedSeries()) {
        if (columns) {
            // The column comes first in ACell: series 2 with the range 0 to 4 marks column 3, rows
            // 1 to 5. Each series gets the whole range, so an uneven selection comes back filled
            // out.
            table->SelectRectangle(1, {series + 1, first}, {series + 1, last});
        } else {
            table->SelectRectangle(1, {first, series + 1}, {last, series + 1});
        }
    }
    table->Invalidate(nullptr);
}

// --- The chart ---

void ADataValuesWindow::BuildChart() {
    // Turns the saved series and range into the chart's labels and counts. The chart's rows are
    // the series and its columns the points, whichever way the table holds them.
    APictOIChartInformationRecord& chart = fSettings.GetChart();
    const bool columns = fSettings.GetDataInColumns() != 0;
    const ABlock<std::int32_t>& series = fSettings.GetSelectedSeries();
    chart.rowLabels.SetCount(0);
    // The label of a series is its title: from the title row when the data is in columns,
    // otherwise from the title column.
    for (std::int32_t s : series) chart.rowLabels.InsertAt(columns ? CellText(0, s + 1) : CellText(s + 1, 0), -1);
    chart.columnLabels.SetCount(0);
    for (std::int32_t p = fSettings.GetRangeFirst(); p <= fSettings.GetRangeLast(); ++p)
        chart.columnLabels.InsertAt(columns ? CellText(p + 1, 0) : CellText(0, p + 1), -1);
    // Both ends belong to the range: 0 to 4 makes five points.
    chart.columnCount = fSettings.GetRangeLast() - fSettings.GetRangeFirst() + 1;
    chart.rowCount = series.Count();
    if (AOIChart* widget = GetChart()) {
        widget->ApplyInformation(chart);
        widget->Invalidate(nullptr);
    }
}

double ADataValuesWindow::ChartValue(std::int32_t series, std::int32_t point) {
    const ABlock<std::int32_t>& selected = fSettings.GetSelectedSeries();
    // The chart counts series from 1; one outside the saved series is drawn as 0.
    if (series < 1 || series > selected.Count()) return 0.0;
    // With data in columns, series 0 and 2 saved and a range from 1, ChartValue(2, 3) finds column
    // 3 and row 4, so it reads CellText(4, 3).
    const std::int32_t index = selected[series - 1] + 1;
    const std::int32_t at = fSettings.GetRangeFirst() + point;
    const bool columns = fSettings.GetDataInColumns() != 0;
    double value = 0.0;
    // A text without a number leaves the value at 0.
    ScanNumber(columns ? CellText(at, index) : CellText(index, at), value);
    return value;
}

void ADataValuesWindow::CopyChartToMaps(AOIWidget*, std::intptr_t) {
    if (gChartToMapsMaker == nullptr || fSource == nullptr) return;
    ALayerManager* manager = fSource->GetLayerManager();
    if (manager == nullptr) return;
    ALayer* maps = nullptr;
    // The search stops at the first layer of the kind.
    for (std::int32_t i = 0; i < manager->CountLayers() && maps == nullptr; ++i) {
        ALayer* layer = manager->GetLayer(i);
        if (layer != nullptr && layer->GetLayerInfoConst().Kind().plugInTypeCode == ALayerTypeInfo::kPlugInMaps)
            maps = layer;
    }
    // Without a picture layer there is nowhere to put the chart: the
    // person is told rather than left with a button that does nothing.
    if (maps == nullptr) {
        InfoAlert("The project has no \"Maps\" layer to copy the chart into.");
        return;
    }
    // The window's size in real units, centred on the middle of the view.
    const AWindowFrame frame = GetFrame();
    ARealPoint origin, corner, centre;
    // Converting two opposite corners gives the size at the layer's present scale.
    fSource->ScreenToReal(ALocalPoint{0, 0}, origin);
    fSource->ScreenToReal(ALocalPoint{frame.width, frame.height}, corner);
    ALocalRect view;
    fSource->GetVisibleRect(view);
    fSource->ScreenToReal(ALocalPoint{view.x + view.width / 2, view.y + view.height / 2}, centre);
    // Absolute, because a real axis may run against the screen's.
    const double width = std::abs(corner.x - origin.x), height = std::abs(corner.y - origin.y);
    // The cells selected now are taken, not those stored at the last page change; BuildChart needs
    // them for its labels and counts.
    StoreSelection();
    BuildChart();
    // The copy carries the values it is drawn from: it outlives the window
    // and the table.
    APictOIChartInformationRecord copied(fSettings.GetChart());
    copied.valueList.SetCount(0);
    // Series by series: two series of three points give the three values of the first, then the
    // three of the second.
    for (std::int32_t s = 1; s <= copied.rowCount; ++s)
        for (std::int32_t p = 1; p <= copied.columnCount; ++p) copied.valueList.InsertAt(ChartValue(s, p), -1);
    // The rectangle starts at a corner, so half of the size is taken off the centre.
    gChartToMapsMaker(maps, ARealRect(centre.x - width / 2, centre.y - height / 2, width, height), copied);
}

void ADataValuesWindow::PrintChart(AOIWidget*, std::intptr_t) {
    AOIChart* chart = GetChart();
    if (chart == nullptr) return;
    // A failure is told once; the window goes on.
    kit::CatchFrame([&] { PRINT_WgtContents(chart->GetKitWidget()); },
                    [](const kit::ErrorRecord& error) {
                        // The error is reported before it is cleared, and without an application
                        // object it is only cleared.
                        if (gApplication != nullptr) gApplication->ReportError(error.severity, error.code, error.messageId);
                        ERR_Clear();
                    });
}
