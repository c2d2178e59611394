// The record of a menu item as the main loop's idle turn leaves it, for the
// tests of the layers' menus.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/LayerTypeRegistry.h"
#include "framework/AApplication.h"
#include "framework/AMenuManager.h"

namespace projecttest {

// The item's record after the menus were brought up to date; a failure, and
// an empty record, when the menu bar has no such item.
inline const AMenuItemRecord& RefreshedMenuItem(AApplication& application, std::int32_t number) {
    application.MenuManager().RefreshMenus();
    const AMenuItemRecord* record = application.MenuManager().FindRecord(static_cast<std::uint16_t>(number));
    EXPECT_NE(record, nullptr) << number;
    static const AMenuItemRecord none;
    return record != nullptr ? *record : none;
}

// The items the other kinds own, whichever of them this program holds,
// stay hidden under the layer: each registered kind's owned command that
// the layer's own kind does not own is checked through item(number).
template <class ItemOf>
void ExpectOtherKindsCommandsHidden(const ALayer& layer, ItemOf item) {
    const std::vector<AOwnedCommand>& own = layer.GetLayerInfoConst().Kind().ownedCommands;
    const auto owns = [&own](std::int32_t n) {
        return std::any_of(own.begin(), own.end(), [n](const AOwnedCommand& owned) { return owned.command == n; });
    };
    for (const auto& [type, record] : LayerTypes()) {
        for (const AOwnedCommand& owned : record->ownedCommands) {
            if (!owns(owned.command)) {
                EXPECT_EQ(item(owned.command).visible, 0) << type << " " << owned.command;
            }
        }
    }
}

}  // namespace projecttest
