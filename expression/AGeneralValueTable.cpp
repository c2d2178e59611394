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

// One pass in key order builds the re-keyed entries in key order: lines
// before `line` keep their keys, later ones move on by `count`, and the
// copies of line `line` are merged in where they belong.  The map is then
// rebuilt in linear time, which matters for tables of a value on every
// block of a large grid.
void AGeneralValueTable::InsertLines(std::int32_t line, std::int32_t count, bool columns) {
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(fEntries.Count()));
    std::vector<Entry> copies;
    std::size_t nextCopy = 0;
    auto emit = [&](Entry entry) {
        while (nextCopy < copies.size() && copies[nextCopy].first < entry.first) {
            entries.push_back(std::move(copies[nextCopy++]));
        }
        entries.push_back(std::move(entry));
    };
    for (AValueTableIter it(fEntries); it.Next();) {
        const AValueKey key = it.Key();
        const std::int32_t at = columns ? ColumnOf(key.word1) : RowOf(key.word1);
        const AValueKey moved{key.word0, Shifted(key.word1, count, columns)};
        if (at < line) {
            emit({key, it.Value()});
        } else if (at == line) {
            emit({key, it.Value()});
            copies.emplace_back(moved, it.Value());
        } else {
            emit({moved, it.Value()});
        }
    }
    while (nextCopy < copies.size()) entries.push_back(std::move(copies[nextCopy++]));
    fEntries.ReplaceAll(std::move(entries));
}

// The deleted lines lose their entries and every later line moves back by
// `count`, in one pass as above.
void AGeneralValueTable::DeleteLines(std::int32_t line, std::int32_t count, bool columns) {
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(fEntries.Count()));
    for (AValueTableIter it(fEntries); it.Next();) {
        const AValueKey key = it.Key();
        const std::int32_t at = columns ? ColumnOf(key.word1) : RowOf(key.word1);
        if (at < line) {
            entries.emplace_back(key, it.Value());
        } else if (at >= line + count) {
            entries.emplace_back(AValueKey{key.word0, Shifted(key.word1, -count, columns)}, it.Value());
        }
    }
    fEntries.ReplaceAll(std::move(entries));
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
