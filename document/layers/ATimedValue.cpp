/*
 * Keeps the entries of a time-dependent value and looks one up for a given time. InsertSorted and
 * Find share one binary search that relies on ascending times, while InsertAt puts an entry where
 * it is told. A lookup goes from the value's type code to its block and on to an entry, and gives
 * the special N/A value when the table, its entries or the context is absent.
 */
#include "document/layers/ATimedValue.h"

#include <cmath>

#include "expression/AEvaluateContext.h"
#include "framework/base/ADataHandlerManager.h"

#include <algorithm>

namespace {

constexpr std::int32_t kTimedBits = 0x3000;

}  // namespace

// With times 0, 2 and 5 a search for 2 gives index 2, one past the match, and a search for 9 gives
// 3, the count. An equal time can therefore only sit just before the result.
std::size_t ATimedValueBlock::UpperBound(double time) const {
    return static_cast<std::size_t>(
        std::upper_bound(fEntries.begin(), fEntries.end(), time,
                         [](double t, const ATimedValue& entry) { return t < entry.time.GetValue(); }) -
        fEntries.begin());
}

bool ATimedValueBlock::InsertSorted(ATimedValue entry) {
    const std::size_t at = UpperBound(entry.time.GetValue());
    if (at > 0 && fEntries[at - 1].time.GetValue() == entry.time.GetValue()) return false;
    fEntries.insert(fEntries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    return true;
}

std::int32_t ATimedValueBlock::Find(double time) const {
    const std::size_t at = UpperBound(time);
    if (at > 0 && fEntries[at - 1].time.GetValue() == time) return static_cast<std::int32_t>(at - 1);
    return -1;
}

void ATimedValueBlock::InsertAt(ATimedValue entry, std::int32_t index) {
    const auto count = static_cast<std::int32_t>(fEntries.size());
    // With 3 entries, -1 becomes 3, the end, and -2 becomes 2. An index still out of range is
    // clamped, whereas RemoveAt ignores it.
    if (index < 0) index += count + 1;
    index = std::clamp(index, 0, count);
    fEntries.insert(fEntries.begin() + index, std::move(entry));
}

void ATimedValueBlock::RemoveAt(std::int32_t index) {
    const auto count = static_cast<std::int32_t>(fEntries.size());
    if (index < 0) index += count;
    if (index < 0 || index >= count) return;
    fEntries.erase(fEntries.begin() + index);
}

ATimedValueBlock* TimedValuesOf(const GeneralValue& value) {
    if ((value.TypeCode() & kTimedBits) != kTimedBits) return nullptr;
    ComplexValueContainer* container = value.Container();
    return container != nullptr ? static_cast<ATimedValueBlock*>(container->data) : nullptr;
}

// Nothing is interpolated: with entries at 0 and 10, time 5 gives the entry at 0. The result can
// refer into the block, so use it before the block changes.
const ATimedValue& TimedEntryAt(const ATimedValueBlock& entries, double time) {
    if (entries.Count() == 0) {
        static const ATimedValue kNotAvailable{ATimeRecord(0.0), GeneralValue::Special(valuetype::kNA),
                                               ATimedValue::kStep, 0.0};
        return kNotAvailable;
    }
    const std::int32_t found = entries.Find(time);
    return entries[found >= 0 ? found : 0];
}

GeneralValue TimedValueAt(const GeneralValue& value, const AEvaluateContext* context) {
    const ATimedValueBlock* entries = TimedValuesOf(value);
    if (context == nullptr || entries == nullptr) return GeneralValue::Special(valuetype::kNA);
    return TimedEntryAt(*entries, context->fTime.GetValue()).value;
}

void MakeTimed(GeneralValue& value) {
    // Codes 16 to 64 in bits 0xFF0, and not timed already: a timed value
    // shares those bits with its base type.
    const std::int32_t kind = value.TypeCode() & 0xFF0;
    if ((value.TypeCode() & kTimedBits) == kTimedBits) return;
    if (kind != 16 && kind != 32 && kind != 48 && kind != 64) return;
    auto* entries = new ATimedValueBlock;
    entries->InsertSorted(ATimedValue{ATimeRecord(0.0), value, ATimedValue::kStep, 0.0});
    GeneralValue timed;
    // For kind 48 the new type code is 0x3030.
    timed.MakeComplex(kTimedBits | kind, entries);
    value = std::move(timed);
}

ATimeRecord TimedEntryTimeFromText(const std::string& text) {
    ATimeRecord time(0.0);
    if (text.find_first_not_of(' ') == std::string::npos) return time;
    // A reading of 12.25 without a slash ends as 0.25; floor keeps the result from going below 0
    // even for a negative reading.
    time.ABaseTimeRecordFromText(text);
    // Without a date the text reads as today's: only its time of day counts.
    if (text.find('/') == std::string::npos) time.SetValue(time.GetValue() - std::floor(time.GetValue()));
    return time;
}
