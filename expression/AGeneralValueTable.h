// An ordered map from a 64-bit object key to a value, with a data handler
// that gives the value of an absent key.  The override values keep one table
// per parameter; the grid code shifts the keys when grid rows and columns are
// inserted or deleted.  It is storage, not a cache.
#pragma once

#include "framework/base/AMap.h"
#include "framework/base/AObject.h"
#include "framework/base/GeneralValue.h"

#include <compare>
#include <cstdint>
#include <utility>

class ADataHandler;
class AExpression;

// The key of a value: word 0 and word 1 (the object), ordered by word 0, then
// word 1, both signed.  Word 1 is wide enough for an object's address; for
// grid blocks its low 32 bits pack the row into their low and the column into
// their high 16 bits.
struct AValueKey {
    std::int32_t word0 = 0;
    std::int64_t word1 = 0;

    auto operator<=>(const AValueKey&) const = default;
    bool operator==(const AValueKey&) const = default;

    // (-1, -1) stands for the evaluation context's own object key.
    static constexpr AValueKey None() { return {-1, -1}; }
};

using AValueTableIter = AMapIter<AValueKey, GeneralValue>;

class AGeneralValueTable : public AObject {
public:
    AGeneralValueTable();
    explicit AGeneralValueTable(ADataHandler* defaultSource);
    AGeneralValueTable(const AGeneralValueTable& other);
    AGeneralValueTable& operator=(const AGeneralValueTable& other);
    // Empties every value, then frees the entries.
    ~AGeneralValueTable() override;

    ADataHandler* DefaultSource() const { return fDefaultSource; }
    void SetDefaultSource(ADataHandler* handler) { fDefaultSource = handler; }

    // Stores the value under the key, replacing any value there.
    void SetValue(AValueKey key, const GeneralValue& value);
    // The stored value; for an absent key the default source's reset value
    // (the result is left alone when there is no default source).
    void GetValue(GeneralValue& result, AValueKey key);
    int HasValue(AValueKey key) const;
    // Empties the value, then removes the key; nothing when absent.
    void RemoveValue(AValueKey key);
    void Clear();
    int Count() const { return fEntries.Count(); }
    // An iterator over the entries in key order.
    AValueTableIter Begin();

    // Grid lines: rows are the low, columns the high 16 bits of word 1.
    void InsertRows(std::int16_t row, std::int16_t count);
    void InsertColumns(std::int16_t column, std::int16_t count);
    void DeleteRows(std::int16_t row, std::int16_t count);
    void DeleteColumns(std::int16_t column, std::int16_t count);

private:
    using Entry = std::pair<AValueKey, GeneralValue>;
    void InsertLines(std::int32_t line, std::int32_t count, bool columns);
    void DeleteLines(std::int32_t line, std::int32_t count, bool columns);

    ADataHandler* fDefaultSource = nullptr;
    AMap<AValueKey, GeneralValue> fEntries;
};

// The storage of the override values: one table per parameter, found by the
// parameter's default expression (ordered by address).
class AExprValueTableMap {
public:
    using Iter = AMapIter<std::uintptr_t, AGeneralValueTable>;

    AExprValueTableMap();

    // The expression's table; an absent one is created as an empty table.
    AGeneralValueTable& Lookup(AExpression* expression);
    // An iterator at the expression's entry, or at none.
    Iter Find(AExpression* expression);
    // 1 when an entry was removed.
    int Remove(AExpression* expression);
    int Count() const { return fTables.Count(); }
    AMap<std::uintptr_t, AGeneralValueTable>& Tables() { return fTables; }

    static AExpression* ExpressionOf(std::uintptr_t key) { return reinterpret_cast<AExpression*>(key); }

private:
    AMap<std::uintptr_t, AGeneralValueTable> fTables;
};
