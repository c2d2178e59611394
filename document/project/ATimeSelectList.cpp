/*
 * Turns the project's time table into one text row for each time step, and the list's cursor row
 * back into an entry number. LoadFromDocument writes the texts of StepTexts into column 1 in their
 * order, and GetChosenEntry depends on that order: row minus 1 is the index of the text. The time
 * manager's current selection counts the same way.
 */
#include "document/project/ATimeSelectList.h"

#include "document/project/AMeshDocument.h"
#include "document/layers/ATimeManager.h"
#include "kit/widgets/lbox.h"

#include <algorithm>

namespace {

AOIWidget* CreateTimeSelectList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new ATimeSelectList(nextHandler, parent, child);
}

const AWidgetClassRegistrar sRegistrar("TimeSelectList", &CreateTimeSelectList);

}  // namespace

ATimeSelectList::ATimeSelectList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list) {}

std::vector<std::string> ATimeSelectList::StepTexts(const ATimeManager& manager) {
    std::vector<std::string> texts;
    for (const ATimePeriod& period : manager.Periods()) {
        const double length = period.length.GetValue();
        // Keeps the divisor at 1 or more. A period with a stepCount of 0 never enters the inner
        // loop and adds no rows.
        const std::int32_t steps = std::max(period.stepCount, 1);
        for (std::int32_t repeat = 0; repeat < period.repeatCount; ++repeat) {
            for (std::int32_t step = 0; step < period.stepCount; ++step) {
                // With start 10, length 6 and 3 steps, repeat 1 and step 2 give 10 + 6 + 2 * 6 / 3
                // = 20, shown as "2/3".
                const ATimeRecord at(period.start.GetValue() + repeat * length + step * length / steps);
                texts.push_back(period.name + " " + std::to_string(repeat + 1) + "/" + std::to_string(step + 1) +
                                "  " + at.Format());
            }
        }
    }
    return texts;
}

void ATimeSelectList::LoadFromDocument(AMeshDocument& document) {
    kit::Widget* list = GetKitWidget();
    if (list == nullptr) return;
    Reset();
    const ATimeManager& manager = *document.GetTimeManager();
    const std::vector<std::string> texts = StepTexts(manager);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        LBOX_GoColRow(list, 1, static_cast<int>(i) + 1);
        SetCurrentText(LBOX_CurQueryCell(list), texts[i]);
    }
    const std::int32_t selection = manager.GetCurrentSelection();
    // An out-of-range selection, such as one left from a longer table, chooses no row here.
    if (selection >= 0 && selection < static_cast<std::int32_t>(texts.size())) {
        LBOX_GoColRow(list, 1, selection + 1);
        SelectCurrentRow();
    }
}

std::int32_t ATimeSelectList::GetChosenEntry() {
    kit::Widget* list = GetKitWidget();
    if (list == nullptr) return -1;
    const int row = LBOX_CurQueryCell(list).row;
    return row >= 1 && row <= LBOX_GetUsedRows(list) ? row - 1 : -1;
}
