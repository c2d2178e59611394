// One entry of an outline: its level (0 is the top), its text and an owned
// object of the caller's, deleted with the item.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/base/AObject.h"

class AOutlineItem : public AObject {
public:
    explicit AOutlineItem(std::int32_t level = 0) : level(level) {}

    std::int32_t level;
    std::string text;
    std::unique_ptr<AObject> data;
};
