#include "expression/AGeneralValueTable.h"

#include "framework/base/ADataHandler.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

std::int32_t RowOf(std::int64_t word1) { return static_cast<std::int16_t>(word1 & 0xffff); }
std::int32_t ColumnOf(std::int64_t word1) { return static_cast<std::int16_t>((word1 >> 16) & 0xffff); }

// Word 1 moved by `delta` lines within its low 32 bits, computed without
// signed overflow.
std::int64_t Shifted(std::int64_t word1, std::int32_t delta, bool columns) {
    const std::uint32_t step = columns ? static_cast<std::uint32_t>(delta) << 16 : static_cast<std::uint32_t>(delta);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word1) + step);
}

// The empty table given to expressions that have none yet.
const AGeneralValueTable& EmptyTable() {
    static const AGeneralValueTable empty;
    return empty;
}

}  // namespace

AGeneralValueTable::AGeneralValueTable() = default;

AGeneralValueTable::AGeneralValueTable(ADataHandler* defaultSource) : fDefaultSource(defaultSource) {}

AGeneralValueTable::AGeneralValueTable(const AGeneralValueTable& other)
    : AObject(other), fDefaultSource(other.fDefaultSource), fEntries(other.fEntries) {}

AGeneralValueTable& AGeneralValueTable::operator=(const AGeneralValueTable& other) {
    if (this == &other) return *this;
    AObject::operator=(other);
    fDefaultSource = other.fDefaultSource;
    fEntries = other.fEntries;
    return *this;
}

AGeneralValueTable::~AGeneralValueTable() {
    for (AValueTableIter it(fEntries); it.Next();) it.Value() = GeneralValue();
}

void AGeneralValueTable::SetValue(AValueKey key, const GeneralValue& value) { fEntries.Lookup(key) = value; }

void AGeneralValueTable::GetValue(GeneralValue& result, AValueKey key) {
    if (const GeneralValue* stored = fEntries.Get(key)) {
        result = *stored;
    } else if (fDefaultSource != nullptr) {
        result = GeneralValue();
        fDefaultSource->ResetValue(result);
    }
}

int AGeneralValueTable::HasValue(AValueKey key) const { return fEntries.Contains(key) ? 1 : 0; }

void AGeneralValueTable::RemoveValue(AValueKey key) {
    if (!fEntries.Contains(key)) return;
    fEntries.Lookup(key) = GeneralValue();
    fEntries.Remove(key);
}

void AGeneralValueTable::Clear() {
    if (fDefaultSource != nullptr) {
        for (AValueTableIter it(fEntries); it.Next();) it.Value() = GeneralValue();
    }
    fEntries.RemoveAll();
}

AValueTableIter AGeneralValueTable::Begin() { return AValueTableIter(fEntries); }

void AGeneralValueTable::InsertRows(std::int16_t row, std::int16_t count) { InsertLines(row, count, false); }
void AGeneralValueTable::InsertColumns(std::int16_t column, std::int16_t count) { InsertLines(column, count, true); }
void AGeneralValueTable::DeleteRows(std::int16_t row, std::int16_t count) { DeleteLines(row, count, false); }
void AGeneralValueTable::DeleteColumns(std::int16_t column, std::int16_t count) { DeleteLines(column, count, true); }

// From the largest key to the smallest: the entries of the line are copied
// `count` lines on, and every later line moves on by `count`.  The walk never
// meets an entry that it wrote, since those lie behind it.
void AGeneralValueTable::InsertLines(std::int32_t line, std::int32_t count, bool columns) {
    std::vector<std::pair<AValueKey, GeneralValue>> entries;
    for (AValueTableIter it(fEntries); it.Next();) entries.emplace_back(it.Key(), it.Value());
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const AValueKey key = entry->first;
        const std::int32_t at = columns ? ColumnOf(key.word1) : RowOf(key.word1);
        if (at < line) continue;
        SetValue({key.word0, Shifted(key.word1, count, columns)}, entry->second);
        if (at > line) RemoveValue(key);
    }
}

// From the smallest key to the largest: the deleted lines lose their entries
// and every later line moves back by `count`.
void AGeneralValueTable::DeleteLines(std::int32_t line, std::int32_t count, bool columns) {
    std::vector<std::pair<AValueKey, GeneralValue>> entries;
    for (AValueTableIter it(fEntries); it.Next();) entries.emplace_back(it.Key(), it.Value());
    for (const auto& [key, value] : entries) {
        const std::int32_t at = columns ? ColumnOf(key.word1) : RowOf(key.word1);
        if (at < line) continue;
        RemoveValue(key);
        if (at >= line + count) SetValue({key.word0, Shifted(key.word1, -count, columns)}, value);
    }
}

AExprValueTableMap::AExprValueTableMap() : fTables(EmptyTable()) {}

AGeneralValueTable& AExprValueTableMap::Lookup(AExpression* expression) {
    return fTables.Lookup(reinterpret_cast<std::uintptr_t>(expression));
}

AExprValueTableMap::Iter AExprValueTableMap::Find(AExpression* expression) {
    return fTables.Find(reinterpret_cast<std::uintptr_t>(expression));
}

int AExprValueTableMap::Remove(AExpression* expression) {
    return fTables.Remove(reinterpret_cast<std::uintptr_t>(expression));
}
