/*
 * Takes the group's text by value and moves it into place.
 */
#include "expression/AExprListItemInfo.h"

#include <utility>

AExprListItemInfo::AExprListItemInfo(std::string category, std::int32_t word)
    : fCategory(std::move(category)), fWord(word) {}

AExprListItemInfo::~AExprListItemInfo() = default;
