// What the time table command asks of the dialog's list of periods
// ("List*TimePeriodList"): the list itself belongs to the dialogs library,
// which registers it under its kit class name.
#pragma once

class AMeshDocument;

class XTimePeriodList {
public:
    virtual ~XTimePeriodList();

    // A copy of the project's periods, one a row.
    virtual void Attach(AMeshDocument* document) = 0;
    // The copy back into the project's time manager.
    virtual void CommitPeriods() = 0;
    // The dialog's "Insert" and "Delete" buttons.
    virtual void InsertPeriod() = 0;
    virtual void DeletePeriod() = 0;
};
