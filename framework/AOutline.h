// A flat tree: items in depth-first order, each with a level (a child
// follows its parent with a level one higher), and a current position that
// may stand just after the last item.  The outline owns its items.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/AOutlineItem.h"

class AOutline : public AObject {
public:
    AOutline() = default;
    ~AOutline() override;

    virtual void Clear();
    // 0 <= current < count, or current 0 in an empty outline.
    virtual bool IsCurrentValid();
    virtual void SetCurrent(std::int32_t index) { fCurrent = index; }
    virtual std::int32_t GetCurrent() { return fCurrent; }
    // Moves up to a shallower level or down into the current subtree;
    // answers whether the level reached is the one asked for.
    virtual int GoToLevel(std::int32_t level);
    virtual std::int32_t GoPrevious();
    virtual std::int32_t GoNext();
    // Answer whether the item reached is a sibling of the one left.
    virtual int GoPreviousSibling();
    virtual int GoNextSibling();
    virtual std::int32_t GetCount() { return static_cast<std::int32_t>(fItems.size()); }
    virtual AOutlineItem* GetCurrentItem() { return GetItem(fCurrent); }
    // The current item's level; -1 when there is no current item.
    virtual std::int32_t GetCurrentLevel();
    // None outside the items.
    virtual AOutlineItem* GetItem(std::int32_t index);
    // The item becomes the first child of the current item and current
    // (without a current item it is appended as a sibling).
    virtual void AppendChild(AOutlineItem* item);
    // The item follows the current item's subtree at its level and becomes
    // current; in an empty outline it is the first top-level item.
    virtual void AppendSibling(AOutlineItem* item);
    // -1 for a top-level item; otherwise the nearest shallower item before it.
    virtual std::int32_t FindParentIndex(std::int32_t index);
    virtual void RemoveCurrentSubtree();
    virtual void SetCurrentLevel(std::int32_t level);
    // Negative indexes count from the end: -1 appends.
    virtual void InsertAt(AOutlineItem* item, std::int32_t index);
    virtual void RemoveAt(std::int32_t index);

private:
    std::int32_t LevelAt(std::int32_t index) { return fItems[static_cast<std::size_t>(index)]->level; }

    std::vector<std::unique_ptr<AOutlineItem>> fItems;
    std::int32_t fCurrent = 0;
};
