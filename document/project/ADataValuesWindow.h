// The values window of a layer ("wDataPoints" of module "OverlayMod"): the
// layer's objects as a read-only table, one row per object and one column
// per value, whose selected rows or columns are drawn as a chart.  The
// table asks the source layer's values-window role for each cell it shows
// (XValuesTable::GetValuesCellText with the window's cell kind).  Five notebook
// pages: the values, the series options, the axes, the titles and the
// chart; the settings of all of them live in a settings record that the
// layer saves with itself, so that a window reopened later looks the same.
//
// The window is modeless and one of its document's windows.  Its children
// are looked up in its own kit window: two values windows of one document
// share child names.
#pragma once

#include <cstdint>
#include <string>

#include "framework/ADialogBox.h"
#include "document/project/ADataValuesWindowInformationRecord.h"
#include "kit/widgets/lbox.h"

class ADataValuesList;
class ADocument;
class ALayer;
class XValuesTable;
class AOIChart;
struct ARealRect;

// Puts a copy of a values window's chart on a "Maps" layer: a chart object
// of the rectangle with the settings, whose value list holds the values of
// the chart, series after series.  The picture library installs it.
using AChartToMapsMaker = void (*)(ALayer* mapsLayer, const ARealRect& rect,
                                   const APictOIChartInformationRecord& settings);
// Installs the maker and answers the one it replaces.
AChartToMapsMaker SetChartToMapsMaker(AChartToMapsMaker maker);

class ADataValuesWindow : public ADialogBox {
public:
    static constexpr const char* kModule = "OverlayMod";
    static constexpr const char* kResourceName = "wDataPoints";
    // Columns beyond are not shown.  The rows are the kit list's (below its
    // title row), so every object of a layer has its row.
    static constexpr std::int32_t kMaxCount = 32766;
    static constexpr std::int32_t kMaxRows = kit::kMaxListRows - 1;
    // The notebook's pages.
    static constexpr int kValuesPage = 0;
    static constexpr int kSeriesPage = 1;
    static constexpr int kAxesPage = 2;
    static constexpr int kTitlesPage = 3;
    static constexpr int kChartPage = 4;
    // Children.
    static constexpr const char* kTable = "Values*DataValuesListBox";
    static constexpr const char* kNotebook = "Data*Notebook";
    static constexpr const char* kChart = "Chart*Chart";
    static constexpr const char* kColumnsList = "Columns";
    static constexpr const char* kRowsList = "Rows";

    // A window of the document beside its main window, on the source layer,
    // with that many data rows and columns (capped at kMaxRows and kMaxCount); the
    // cell kind goes to the table with every cell request.  The table is
    // the source's values-window role unless one is given.
    ADataValuesWindow(ADocument* document, AWindow* mainWindow, ALayer* source, std::int32_t rows,
                      std::int32_t columns, std::int32_t cellKind, XValuesTable* table = nullptr);
    ~ADataValuesWindow() override;

    // The child of that name in this window.
    AOIWidget* FindChild(const std::string& name) override;
    // A values window has no OK or Cancel: Escape and Return go to the
    // children.
    int HandleDialogKey(int, int, int) override { return 0; }

    // Title, placeholders ("@1" the layer's name, "@2" the kind name), the
    // table, the chart's value function, the handlers of the notebook and
    // the buttons, and the notebook on the saved page.
    virtual void SetUp(const std::string& kindName, const std::string& title);
    // The title keeps what follows the project's name (": ", the layer's
    // name and the table's kind).
    void DocumentRenamed(const std::string& name) override;
    // Hands the table its source and sizes, fills the chart page's lists and
    // empties the chart: the chart is built when its page is shown.
    virtual void FillTable();
    // The source's text of a table cell (row 0 the titles, column 0 the row
    // titles).
    virtual std::string CellText(std::int32_t row, std::int32_t column);
    std::int32_t GetRowCount() const { return fRows; }
    std::int32_t GetColumnCount() const { return fColumns; }
    // The source's parameters changed (added, removed, renamed, given other
    // values): the table takes the sizes and asks for every cell again, the
    // titles included.
    virtual void Refresh(std::int32_t rows, std::int32_t columns);
    // The source changed: the table takes the rows and columns its table has
    // now and draws every cell anew; with cellsChanged (the parameters
    // changed) it asks for the titles again too (Refresh).
    void FollowSource(bool cellsChanged);
    // The source goes: the window asks it for nothing more, and it hears
    // nothing of the window.
    void ForgetSource();
    // The window's settings into a record (the page's fields stored first).
    virtual void SaveSettings(ADataValuesWindowInformationRecord& record);
    // A record into the window: the option pages loaded from it and the
    // notebook turned to its page.
    virtual void RestoreSettings(const ADataValuesWindowInformationRecord& record);

    // The notebook turned: the page left is stored, the page entered loaded.
    virtual void PageChanged(AOIWidget* child, std::intptr_t value);
    virtual void LoadPage(int page);
    virtual void StorePage(int page);
    // The table's selection into the settings (range and series), and back.
    virtual void StoreSelection();
    virtual void SelectSavedSelection();
    // Point p of series s, both from 1: the number the cell's text begins
    // with, 0 for a text that begins with none.
    virtual double ChartValue(std::int32_t series, std::int32_t point);
    // "Copy": the chart, with the values it draws (series by series, in the
    // record's value list), onto the document's first "Maps" layer, through the
    // installed maker; without a "Maps" layer or a maker nothing happens.
    virtual void CopyChartToMaps(AOIWidget* child, std::intptr_t value);
    // "Print": the chart widget through the print dialog.  A failure is
    // reported once and the window stays open.
    virtual void PrintChart(AOIWidget* child, std::intptr_t value);

    ALayer* GetSource() const { return fSource; }
    ADataValuesWindowInformationRecord& GetSettings() { return fSettings; }
    std::int32_t GetCurrentPage() const { return fCurrentPage; }
    ADataValuesList* GetTable();
    AOIChart* GetChart();

    // The texts a number field is read from: the number it begins with.
    static bool ScanNumber(const std::string& text, double& value);

private:
    void BindEnablingButton(const char* button, const char* dependent);
    void EnableByButton(const char* button, const char* dependent);
    void EnableDependent(const std::string& name, bool on);
    void FillChartLists();
    // The chart data: labels of the selected series and of the range.
    void BuildChart();
    void LoadSeriesPage();
    void StoreSeriesPage();
    void LoadAxesPage();
    void StoreAxesPage();
    void LoadTitlesPage();
    void StoreTitlesPage();

    ADocument* fDocument = nullptr;
    ALayer* fSource = nullptr;
    XValuesTable* fTable = nullptr;
    std::int32_t fRows = 0;
    std::int32_t fColumns = 0;
    std::int32_t fCellKind = 0;
    std::int32_t fCurrentPage = -1;
    bool fChartListsFilled = false;
    // The title after the project's name.
    std::string fTitleAfterName;
    ADataValuesWindowInformationRecord fSettings;
};
