// The list of the current-time dialog ("List*TimeSelectList"): one row for
// each sub-step of each step of each period of the project's time table,
// with the mark "ArrowRight2" on the row of the current step, the period's
// name and the running step number on the first row of a step, and the
// sub-step number and the time it begins.  A click on the mark column of another row makes that
// row the current step, which the dialog's OK stores in the time manager.
#pragma once

#include "document/layers/ATimeManager.h"
#include "document/project/XTimeSelectList.h"
#include "framework/AListBox.h"

#include <string>
#include <vector>

class ATimeSelectList : public AListBox, public XTimeSelectList {
public:
    static constexpr int kMarkColumn = 1;
    static constexpr int kPeriodColumn = 2;
    static constexpr int kStepColumn = 3;
    static constexpr int kSubStepColumn = 4;
    static constexpr int kTimeColumn = 5;

    // What a row shows: the running step number (0 on the rows after a
    // step's first), whether it is a step's first row, the period (its index
    // + 1 on a first row, else the index's complement) and the sub-step
    // number (from 1), and the time the sub-step begins.
    struct Row {
        std::int32_t step = 0;
        std::int32_t first = 0;
        std::int32_t period = 0;
        std::int32_t subStep = 1;
        double time = 0.0;
    };

    ATimeSelectList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list);

    void SetUp() override;
    bool HasCurrentText(ACell cell) override;
    std::string GetCurrentText(ACell cell) override;
    int IsCellEditable(ACell) override { return 0; }
    void DrawCell(ACell cell, int code, const kit::Rect& cellRect) override;
    void HandleClick(ACell cell, int code, const kit::Rect& cellRect) override;

    void Attach(AMeshDocument* document) override;
    std::int32_t CurrentStep() const override { return fCurrent; }
    virtual void RebuildKeepingView();

    // The rows of a time table.
    static std::vector<Row> BuildRows(const std::vector<ATimePeriod>& periods);
    const std::vector<Row>& Rows() const { return fRows; }

private:
    std::vector<ATimePeriod> fPeriods;
    std::vector<Row> fRows;
    std::int32_t fCurrent = 0;
    ATimeManager* fManager = nullptr;
};
