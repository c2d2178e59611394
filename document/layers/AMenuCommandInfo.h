// One row of a layer kind's menu command table: a command number and the
// questions that decide, for the current layer, whether the command is shown,
// enabled and checked.  A question that is absent answers 0, so a row
// without questions hides, disables and unchecks its command.
#pragma once

#include "framework/base/AObject.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class ALayer;
class ALayerManager;

struct AMenuCommandInfo : public AObject {
    // A question about a layer of the kind.
    using Query = int (*)(ALayer& layer);

    explicit AMenuCommandInfo(std::int32_t number, Query visible = nullptr, Query enabled = nullptr,
                              Query checked = nullptr)
        : command(number), visibleQuery(visible), enabledQuery(enabled), checkedQuery(checked) {}

    int IsVisible(ALayer& layer) const { return visibleQuery != nullptr ? visibleQuery(layer) : 0; }
    int IsEnabled(ALayer& layer) const { return enabledQuery != nullptr ? enabledQuery(layer) : 0; }
    int IsChecked(ALayer& layer) const { return checkedQuery != nullptr ? checkedQuery(layer) : 0; }

    std::int32_t command;
    Query visibleQuery;
    Query enabledQuery;
    Query checkedQuery;
};

// A null-terminated command table of the rows in the order given, as a kind's
// registry record points at it; the table lives as long as the program.
AMenuCommandInfo* const* MakeCommandTable(std::initializer_list<AMenuCommandInfo> rows);

// The last step of a layer's menu set-up: every row of the command table of
// the layer's type goes to the menu manager (shown, enabled, checked, in that
// order); nothing happens for a type without a table.
void SetUpTypeMenuCommands(ALayer& layer, const ALayerManager& manager);
