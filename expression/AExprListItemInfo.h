// One row of the expression editor's left list: the group's text, its kind
// (0 a group, 1 a heading, 2 a group shown greyed), and per entry of the
// right list the text shown ("Power"), the text inserted ("Power(Base,
// Exponent)") and whether it may be inserted (no flags: every entry may).
#pragma once

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"

#include <cstdint>
#include <string>
#include <vector>

class AExprListItemInfo : public AObject {
public:
    explicit AExprListItemInfo(std::string category, std::int32_t word = 0);
    ~AExprListItemInfo() override;

    const std::string& Category() const { return fCategory; }
    std::int32_t Word() const { return fWord; }
    AStringBlock& Names() { return fNames; }
    AStringBlock& Rows() { return fRows; }
    std::vector<std::int32_t>& Enabled() { return fEnabled; }
    void SetWord(std::int32_t word) { fWord = word; }
    const AStringBlock& Names() const { return fNames; }
    const AStringBlock& Rows() const { return fRows; }
    const std::vector<std::int32_t>& Enabled() const { return fEnabled; }
    // Entry i may be inserted: no flags, or its flag is set.
    bool IsEnabled(std::int32_t i) const {
        return fEnabled.empty() || (i >= 0 && static_cast<std::size_t>(i) < fEnabled.size() &&
                                    fEnabled[static_cast<std::size_t>(i)] != 0);
    }

private:
    std::string fCategory;
    std::int32_t fWord;
    AStringBlock fNames;
    AStringBlock fRows;
    std::vector<std::int32_t> fEnabled;
};
