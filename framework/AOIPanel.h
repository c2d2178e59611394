// The wrapper of a kit panel: wraps the panel's children, to any depth.
// Windows and dialogs are panels, so loading one builds its wrapper tree.
#pragma once

#include <cstdint>

#include "framework/AOIWidget.h"

class AOIPanel : public AOIWidget {
public:
    static constexpr std::uint32_t kTypeCode = MakeTypeCode('o', 'i', 'P', 'n');

    std::uint32_t TypeCode() const override;

    // AttachKitWidget, then a wrapper for every child of the panel that has
    // a registered class, in child order.
    virtual void AttachChildren(ACommandHandler* nextHandler, AView* superView, kit::Widget* panel);
    // The wrapper of the panel's child at that index; none when the child
    // has none.
    virtual AOIWidget* GetChildWrapper(int index);
};
