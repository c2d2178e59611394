/*
 * Keeps the marking in one flat list, where a group is followed by its items up to the next group
 * or the end, so a node's scope is one contiguous stretch. A first click on a node saves the flags
 * of that stretch; each click then gives its items one common next state. Row clicks edit single
 * flags and recompute the item's state. Both record the last clicked node, which decides whether a
 * node click continues a cycle or starts a new one.
 */
#include "plugins/polyport/ExportMarking.h"

#include <algorithm>
#include <cassert>

ExportMarking::ExportMarking(std::vector<LayerExportItem>& items) : items_(items) {
    for (LayerExportItem& item : items_) {
        if (!item.IsGroup()) Save(item);
    }
}

// Groups do not nest: a group's parent is the root, and so is that of an item listed before the
// first group.
int ExportMarking::ParentOf(int item) const {
    if (item < 0 || items_[static_cast<std::size_t>(item)].IsGroup()) return kRoot;
    for (int i = item - 1; i >= 0; --i) {
        if (items_[static_cast<std::size_t>(i)].IsGroup()) return i;
    }
    return kRoot;
}

std::vector<int> ExportMarking::RangeOf(int item) const {
    const int count = static_cast<int>(items_.size());
    std::vector<int> range;
    if (item == kRoot) {
        for (int i = 0; i < count; ++i) range.push_back(i);
    } else if (items_[static_cast<std::size_t>(item)].IsGroup()) {
        for (int i = item + 1; i < count && !items_[static_cast<std::size_t>(i)].IsGroup(); ++i) range.push_back(i);
    } else {
        range.push_back(item);
    }
    return range;
}

SelectionState ExportMarking::Shown(int item) const {
    if (item != kRoot && !items_[static_cast<std::size_t>(item)].IsGroup()) {
        return items_[static_cast<std::size_t>(item)].state;
    }
    const std::vector<int> range = RangeOf(item);
    // A group directly followed by another has an empty range, on which front() and back() would
    // be undefined.
    if (range.empty()) return SelectionState::kNone;
    return ListState(items_, static_cast<std::size_t>(range.front()), static_cast<std::size_t>(range.back()) + 1);
}

void ExportMarking::Save(LayerExportItem& item) {
    item.savedSelection.clear();
    for (const ExportParameter& p : item.parameters) item.savedSelection.push_back(p.selected);
    item.savedState = item.state;
}

void ExportMarking::UpdateState(LayerExportItem& item) {
    // An item without parameters keeps the state it has, since counting its flags would give kNone
    // every time.
    if (item.parameters.empty()) return;
    const auto selected = std::count_if(item.parameters.begin(), item.parameters.end(),
                                        [](const ExportParameter& p) { return p.selected != 0; });
    if (selected == 0) {
        item.state = SelectionState::kNone;
    } else if (static_cast<std::size_t>(selected) == item.parameters.size()) {
        item.state = SelectionState::kAll;
    } else {
        item.state = SelectionState::kSome;
    }
}

void ExportMarking::SetState(LayerExportItem& item, SelectionState state) {
    if (state == SelectionState::kSome) {
        for (std::size_t i = 0; i < item.parameters.size(); ++i) {
            item.parameters[i].selected = i < item.savedSelection.size() ? item.savedSelection[i] : 0;
        }
        // The saved state lasts only for an item without parameters; otherwise UpdateState derives
        // it from the restored flags.
        item.state = item.savedState;
        UpdateState(item);
        return;
    }
    for (ExportParameter& p : item.parameters) p.selected = state == SelectionState::kAll ? 1 : 0;
    item.state = state;
}

void ExportMarking::ClickNode(int item) {
    assert(item >= kRoot && item < static_cast<int>(items_.size()));
    const std::vector<int> range = RangeOf(item);
    const bool again = item == lastClicked_;
    // Saving on a later click would replace the partial marking by the one the cycle itself set.
    // Flags 1, 0, 1 are saved here and become 1, 1, 1, then 0, 0, 0; the third click restores 1,
    // 0, 1.
    if (!again) {
        for (int i : range) {
            if (!items_[static_cast<std::size_t>(i)].IsGroup()) Save(items_[static_cast<std::size_t>(i)]);
        }
    }
    const SelectionState shown = Shown(item);
    SelectionState next = SelectionState::kAll;
    if (shown != SelectionState::kNone || !again) {
        next = shown == SelectionState::kAll ? SelectionState::kNone : SelectionState::kAll;
    } else {
        // Back to the partial marking saved at the first click, unless it
        // marked nothing.
        const bool anySaved = std::any_of(range.begin(), range.end(), [this](int i) {
            const LayerExportItem& each = items_[static_cast<std::size_t>(i)];
            return !each.IsGroup() && std::count(each.savedSelection.begin(), each.savedSelection.end(), 1) > 0;
        });
        next = anySaved ? SelectionState::kSome : SelectionState::kAll;
    }
    for (int i : range) {
        if (!items_[static_cast<std::size_t>(i)].IsGroup()) SetState(items_[static_cast<std::size_t>(i)], next);
    }
    lastClicked_ = item;
}

void ExportMarking::ClickRows(int item, int clicked, const std::vector<int>& rows) {
    LayerExportItem& target = items_[static_cast<std::size_t>(item)];
    const int count = static_cast<int>(target.parameters.size());
    if (clicked < 0 || clicked >= count) return;
    // Taken once, before a row changes: with flags 1, 0 and the first row clicked, both rows
    // become 0.
    const std::uint8_t flag = target.parameters[static_cast<std::size_t>(clicked)].selected != 0 ? 0 : 1;
    for (int row : rows) {
        if (row >= 0 && row < count) target.parameters[static_cast<std::size_t>(row)].selected = flag;
    }
    if (std::find(rows.begin(), rows.end(), clicked) == rows.end()) {
        target.parameters[static_cast<std::size_t>(clicked)].selected = flag;
    }
    UpdateState(target);
    lastClicked_ = item;
    // With this item now the last clicked, ClickNode will not save it, so the flags its cycle
    // returns to are saved here.
    Save(target);
}
