// The list of the time table dialog ("List*TimePeriodList"): a copy of the
// project's time periods, one a row, with the columns name, length, repeat
// count, period type (a label of the pop-up menu "mPeriodTypeMenu") and
// step count.  Periods are inserted and deleted here and stored back into
// the project's time manager when the dialog is confirmed.
//
// This is the program's plain form of the list: typing into its cells and
// choosing the type from the menu come with the layer dialogs.
#pragma once

#include "document/layers/ATimeManager.h"
#include "framework/AListBox.h"

#include <string>
#include <vector>

class AMeshDocument;

class ATimePeriodList : public AListBox {
public:
    static constexpr const char* kPeriodTypeMenu = "mPeriodTypeMenu";

    ATimePeriodList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);

    // A copy of the project's periods is shown.
    virtual void LoadFromDocument(AMeshDocument& document);
    // The periods go back into the project's time manager.
    virtual void StoreToDocument(AMeshDocument& document);
    // A default period before the chosen row (at the end when none is
    // chosen); the chosen one is deleted.
    virtual void InsertPeriod(AOIWidget* button, std::intptr_t value);
    virtual void DeletePeriod(AOIWidget* button, std::intptr_t value);

    std::vector<ATimePeriod>& Periods() { return fPeriods; }
    // The text of a period type: the menu's label, or its number.
    static std::string PeriodTypeLabel(std::int32_t type);

private:
    // The row of the cursor, 1 for the first period; 0 when none.
    int ChosenRow();
    void ShowPeriods();

    std::vector<ATimePeriod> fPeriods;
};
