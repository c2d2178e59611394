/*
 * Keeps a tree as one vector in depth-first order, where an item's subtree is the run of deeper
 * items directly behind it. No parent or child links exist, so the moves compare levels while
 * stepping through the vector. The append and remove methods share fCurrent with the moves and use
 * GoNextSibling to find where a subtree ends.
 */
#include "framework/AOutline.h"

#include <algorithm>

AOutline::~AOutline() = default;

void AOutline::Clear() {
    fItems.clear();
    fCurrent = 0;
}

bool AOutline::IsCurrentValid() {
    return (fCurrent >= 0 && fCurrent < GetCount()) || (fCurrent == 0 && fItems.empty());
}

std::int32_t AOutline::GetCurrentLevel() {
    AOutlineItem* item = GetCurrentItem();
    return item != nullptr ? item->level : -1;
}

AOutlineItem* AOutline::GetItem(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    return fItems[static_cast<std::size_t>(index)].get();
}

int AOutline::GoToLevel(std::int32_t target) {
    if (fItems.empty() || !IsCurrentValid()) return fItems.empty() ? 1 : 0;
    const std::int32_t start = GetCurrentLevel();
    if (start == target) return 1;
    if (target < start) {
        while (fCurrent > 0 && GetCurrentLevel() > target) GoPrevious();
        return 1;
    }
    // Intermediate levels are passed over: in levels 0, 1, 2, from the first item with target 2,
    // the walk passes 1 and stops at 2.
    while (fCurrent < GetCount() - 1) {
        GoNext();
        const std::int32_t level = GetCurrentLevel();
        if (!(level < target && level > start)) break;
    }
    if (GetCurrentLevel() == target) return 1;
    GoPrevious();
    return 0;
}

std::int32_t AOutline::GoPrevious() {
    if (fCurrent > 0) --fCurrent;
    return fCurrent;
}

std::int32_t AOutline::GoNext() {
    if (fCurrent < GetCount() - 1) ++fCurrent;
    return fCurrent;
}

int AOutline::GoPreviousSibling() {
    if (!IsCurrentValid() || fItems.empty()) return 0;
    const std::int32_t level = GetCurrentLevel();
    std::int32_t i = fCurrent > 0 ? fCurrent - 1 : 0;
    while (i > 0 && LevelAt(i) > level) --i;
    fCurrent = i;
    return LevelAt(i) == level ? 1 : 0;
}

// Moves the position even when it answers 0: it then rests on the shallower item that ended the
// subtree, or at GetCount() when none follows. AppendSibling and RemoveCurrentSubtree depend on
// this.
int AOutline::GoNextSibling() {
    if (fCurrent < 0 || fCurrent >= GetCount()) return 0;
    const std::int32_t level = GetCurrentLevel();
    std::int32_t i = fCurrent + 1;
    while (i < GetCount() && LevelAt(i) > level) ++i;
    fCurrent = i;
    return i < GetCount() && LevelAt(i) == level ? 1 : 0;
}

void AOutline::AppendChild(AOutlineItem* item) {
    AOutlineItem* parent = GetCurrentItem();
    // Without a current item there is no parent: the item starts the top level.
    if (parent == nullptr) {
        AppendSibling(item);
        return;
    }
    std::unique_ptr<AOutlineItem> owned(item);
    owned->level = parent->level + 1;
    // Inserting comes first because GoNext will not step past the last item.
    InsertAt(owned.release(), fCurrent + 1);
    GoNext();
}

void AOutline::AppendSibling(AOutlineItem* item) {
    std::unique_ptr<AOutlineItem> owned(item);
    if (fItems.empty()) {
        owned->level = 0;
        fCurrent = 0;
        InsertAt(owned.release(), 0);
        return;
    }
    if (!IsCurrentValid()) fCurrent = GetCount() - 1;
    // The level must be read before moving on, as the position may then be past the end, where the
    // level reads -1. In levels 0, 1, 1, 0 with current 0, the new item goes in at index 3 with
    // level 0.
    owned->level = GetCurrentLevel();
    GoNextSibling();
    InsertAt(owned.release(), fCurrent);
}

std::int32_t AOutline::FindParentIndex(std::int32_t index) {
    AOutlineItem* item = GetItem(index);
    if (item == nullptr || item->level == 0) return -1;
    // Walking back from the item itself: from the current position, an item
    // after it could be taken for its parent.
    for (std::int32_t i = index - 1; i >= 0; --i)
        if (LevelAt(i) < item->level) return i;
    return -1;
}

void AOutline::RemoveCurrentSubtree() {
    if (fCurrent < 0 || fCurrent >= GetCount()) return;
    const std::int32_t first = fCurrent;
    GoNextSibling();
    // Erases from the back so that the indexes still to be removed stay valid. Afterwards the
    // position names the item that followed the subtree, or equals the count when none did.
    for (std::int32_t i = fCurrent - 1; i >= first; --i) RemoveAt(i);
    fCurrent = fItems.empty() ? 0 : first;
}

void AOutline::SetCurrentLevel(std::int32_t level) {
    if (AOutlineItem* item = GetCurrentItem()) item->level = level;
}

void AOutline::InsertAt(AOutlineItem* item, std::int32_t index) {
    std::unique_ptr<AOutlineItem> owned(item);
    const std::int32_t count = GetCount();
    // With 3 items, -1 becomes 3 (append) and -2 becomes 2 (before the last); results still out of
    // range are clamped. The current position is not adjusted.
    if (index < 0) index = count + 1 + index;
    index = std::clamp(index, 0, count);
    fItems.insert(fItems.begin() + index, std::move(owned));
}

void AOutline::RemoveAt(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return;
    fItems.erase(fItems.begin() + index);
}
