// The record of a menu item as the main loop's idle turn leaves it, for the
// tests of the layers' menus.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace projecttest
