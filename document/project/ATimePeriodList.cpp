#include "document/project/ATimePeriodList.h"

#include "document/project/AMeshDocument.h"
#include "framework/APopUpMenu.h"
#include "framework/ATextField.h"
#include "kit/objects/menu.h"
#include "kit/widgets/lbox.h"

namespace {

AOIWidget* CreateTimePeriodList(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    return new ATimePeriodList(nextHandler, parent, child);
}

const AWidgetClassRegistrar sRegistrar("TimePeriodList", &CreateTimePeriodList);

constexpr int kNameColumn = 1;
constexpr int kLengthColumn = 2;
constexpr int kRepeatColumn = 3;
constexpr int kTypeColumn = 4;
constexpr int kStepsColumn = 5;

}  // namespace

ATimePeriodList::ATimePeriodList(ACommandHandler* nextHandler, AView* superView, kit::Widget* list)
    : AListBox(nextHandler, superView, list) {}

std::string ATimePeriodList::PeriodTypeLabel(std::int32_t type) {
    APopUpMenu menu(nullptr, "DialogMod", kPeriodTypeMenu);
    kit::Menu* items = menu.GetKitMenu();
    if (items != nullptr && type >= 0 && type < MENU_GetNumItems(items)) {
        MENU_GoIndex(items, type);
        return MENU_CurGetLabel(items);
    }
    return std::to_string(type);
}

void ATimePeriodList::LoadFromDocument(AMeshDocument& document) {
    fPeriods = document.GetTimeManager()->Periods();
    ShowPeriods();
}

void ATimePeriodList::StoreToDocument(AMeshDocument& document) { document.GetTimeManager()->Periods() = fPeriods; }

int ATimePeriodList::ChosenRow() {
    kit::Widget* list = GetKitWidget();
    if (list == nullptr) return 0;
    const int row = LBOX_CurQueryCell(list).row;
    return row >= 1 && row <= static_cast<int>(fPeriods.size()) ? row : 0;
}

void ATimePeriodList::InsertPeriod(AOIWidget*, std::intptr_t) {
    const int row = ChosenRow();
    const auto at = row > 0 ? fPeriods.begin() + (row - 1) : fPeriods.end();
    fPeriods.insert(at, ATimePeriod{});
    ShowPeriods();
}

void ATimePeriodList::DeletePeriod(AOIWidget*, std::intptr_t) {
    const int row = ChosenRow();
    if (row == 0) return;
    fPeriods.erase(fPeriods.begin() + (row - 1));
    ShowPeriods();
}

void ATimePeriodList::ShowPeriods() {
    kit::Widget* list = GetKitWidget();
    if (list == nullptr) return;
    Reset();
    for (std::size_t i = 0; i < fPeriods.size(); ++i) {
        const ATimePeriod& period = fPeriods[i];
        const int row = static_cast<int>(i) + 1;
        const struct {
            int column;
            std::string text;
        } cells[] = {{kNameColumn, period.name},
                     {kLengthColumn, FieldRealText(period.length.GetValue())},
                     {kRepeatColumn, std::to_string(period.repeatCount)},
                     {kTypeColumn, PeriodTypeLabel(period.periodType)},
                     {kStepsColumn, std::to_string(period.stepCount)}};
        for (const auto& cell : cells) {
            LBOX_GoColRow(list, cell.column, row);
            SetCurrentText(LBOX_CurQueryCell(list), cell.text);
        }
    }
    Invalidate(nullptr);
}
