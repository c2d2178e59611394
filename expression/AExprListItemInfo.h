// One category of the expression editor's function list: the category text,
// the functions' names and the rows shown for them ("Power(Base, Exponent)").
#pragma once

#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"

#include <cstdint>
#include <string>

class AExprListItemInfo : public AObject {
public:
    explicit AExprListItemInfo(std::string category, std::int32_t word = 0);
    ~AExprListItemInfo() override;

    const std::string& Category() const { return fCategory; }
    std::int32_t Word() const { return fWord; }
    AStringBlock& Names() { return fNames; }
    AStringBlock& Rows() { return fRows; }
    AStringBlock& Extra() { return fExtra; }
    const AStringBlock& Names() const { return fNames; }
    const AStringBlock& Rows() const { return fRows; }
    const AStringBlock& Extra() const { return fExtra; }

private:
    std::string fCategory;
    std::int32_t fWord;
    AStringBlock fNames;
    AStringBlock fRows;
    AStringBlock fExtra;
};
