// The list of the time table dialog ("List*TimePeriodList"): a copy of the
// project's time periods, one a row, with the columns name, step length (in
// days), step count, period type (a label of the pop-up menu
// "mPeriodTypeMenu", chosen from it) and sub-step count.  Cells are typed in
// place; periods are inserted and deleted in the copy, which goes back into
// the project's time manager only when the dialog is confirmed.
#pragma once

#include "document/layers/ATimeManager.h"
#include "document/project/XTimePeriodList.h"
#include "framework/AListBox.h"
#include "framework/APopUpMenu.h"

#include <memory>
#include <string>
#include <vector>

class ATimePeriodList : public AListBox, public XTimePeriodList {
public:
    static constexpr int kNameColumn = 1;
    static constexpr int kLengthColumn = 2;
    static constexpr int kStepsColumn = 3;
    static constexpr int kTypeColumn = 4;
    static constexpr int kSubStepsColumn = 5;
    static constexpr const char* kPeriodTypeMenu = "mPeriodTypeMenu";
    // The real setting of a new period.
    static constexpr double kNewPeriodFactor = 1.5;

    ATimePeriodList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);
    ~ATimePeriodList() override;

    void SetUp() override;
    bool HasCurrentText(ACell cell) override;
    std::string GetCurrentText(ACell cell) override;
    void SetCurrentText(ACell cell, const std::string& text) override;
    int IsCellEditable(ACell cell) override;
    void DrawCell(ACell cell, int code, const kit::Rect& cellRect) override;
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;

    void Attach(AMeshDocument* document) override;
    void CommitPeriods() override;
    void InsertPeriod() override;
    void DeletePeriod() override;
    // Sets the list up again where it was scrolled to.
    virtual void RebuildKeepingView();

    // The cell's text (the period type's label in column 4).
    std::string CellText(int column, int row);
    const std::vector<ATimePeriod>& Periods() const { return fPeriods; }
    // The label of a period type: the menu's entry of that index.
    std::string PeriodTypeLabel(std::int32_t type);

private:
    ATimePeriod* PeriodAt(int row);
    void ShowRows();

    std::unique_ptr<APopUpMenu> fTypeMenu;
    std::vector<ATimePeriod> fPeriods;
    ATimeManager* fManager = nullptr;
};
