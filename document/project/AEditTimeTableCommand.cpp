/*
 * Runs the time table dialog and passes its values to the time manager. The fields are filled from
 * the manager and the dialog is run once; on OK the start, the unit and the list's periods are
 * stored first, because the recomputing of the starts comes last and builds on them. Insert and
 * Delete act on the list while the dialog runs.
 */
#include "document/project/AEditTimeTableCommand.h"

#include "document/layers/ALayer.h"
#include "document/project/AMeshDocument.h"
#include "document/layers/ATimeManager.h"
#include "document/project/XTimePeriodList.h"
#include "framework/ADialogBox.h"
#include "kit/res/res.h"

namespace {

// The names of the time units, in the order of their numbers.
constexpr const char* kUnitNames = "TimeUnits";

}  // namespace

XTimePeriodList::~XTimePeriodList() = default;

// The layer must not be null; a document of another type becomes null here, and DoIt then does
// nothing.
AEditTimeTableCommand::AEditTimeTableCommand(std::int32_t number, ALayer* layer)
    : ADocumentDialogCommand(number, dynamic_cast<AMeshDocument*>(layer->GetDocument())) {}

void AEditTimeTableCommand::DoIt() {
    AMeshDocument* document = GetDocument();
    if (document == nullptr) return;
    ATimeManager& manager = *document->GetTimeManager();
    WithDialog("DialogMod", "dTimeTableDBox", [&](ADialogBox& dialog) {
        auto* list = dynamic_cast<XTimePeriodList*>(dialog.FindChild(kList));
        if (list != nullptr) {
            list->Attach(document);
            dialog.SetChildHandler("Insert*TButton", nullptr,
                                   AChildAction([list](AOIWidget*, std::intptr_t) { list->InsertPeriod(); }),
                                   AOIWidget::kChildClick);
            dialog.SetChildHandler("Delete*TButton", nullptr,
                                   AChildAction([list](AOIWidget*, std::intptr_t) { list->DeletePeriod(); }),
                                   AOIWidget::kChildClick);
        }
        dialog.SetFieldReal("Start", manager.GetStart().GetValue());
        // Each item goes in front of those already there.
        for (int item = kit::res::StringListCount("DialogMod", kUnitNames); item >= 1; --item) {
            dialog.AddComboItem("Units", kit::res::StringListEntry("DialogMod", kUnitNames, item).value_or(""), item);
        }
        // The units' items count from 1, the unit from 0.
        dialog.SelectComboIndex("Units", manager.GetTimeUnit());
        // This leaves only the body; WithDialog still closes the dialog.
        if (RunDialog(dialog) != 1) return;
        double start = 0.0;
        // Text that gives no number leaves the manager's start as it was.
        if (dialog.GetFieldReal("Start", start) != 0) manager.SetStart(ATimeRecord(start));
        // Index 2 becomes item 3 and then unit 2 again.
        manager.SetTimeUnit(static_cast<std::int16_t>(dialog.GetComboIndex("Units") + 1) - 1);
        if (list != nullptr) list->CommitPeriods();
        manager.RecomputeStarts();
    });
}
