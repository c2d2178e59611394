/*
 * Hands out pens of two sorts: shared stock pens, made on first use and kept in function statics,
 * and new ones built for a caller. Numbered pens come from a map and are lent with a reference
 * taken; the solid and invisible pens are separate objects, so a look-alike from the map has
 * another address.
 */
#include "kit/draw/pen.h"

#include <map>

namespace {

kit::Pen& Stock(int width, std::vector<double> dash) {
    return *new kit::Pen(width, std::move(dash), false, true);
}

// Stock pens live as long as the program.
const std::map<int, kit::Pen*>& StockPens() {
    static const auto* pens = new std::map<int, kit::Pen*>{
        {0, &Stock(1, {})},      {1, &Stock(1, {})},        {2, &Stock(1, {1, 1})},
        {3, &Stock(1, {2, 2})},  {4, &Stock(1, {1, 2})},    {5, &Stock(1, {})},
        {6, &Stock(2, {})},      {7, &Stock(2, {})},        {8, &Stock(2, {4, 2})},
        {12, &Stock(1, {})},     {13, &Stock(2, {})},       {14, &Stock(1, {})},
        {15, &Stock(2, {})},     {16, &Stock(3, {})},
    };
    return *pens;
}

}  // namespace

kit::Pen* PEN_LoadById(int id) {
    const auto& pens = StockPens();
    auto it = pens.find(id);
    if (it == pens.end()) return nullptr;
    it->second->Ref();
    return it->second;
}

kit::Pen* PEN_Solid() {
    static kit::Pen* pen = new kit::Pen(1, {}, false, true);
    return pen;
}

kit::Pen* PEN_Solid2() {
    static kit::Pen* pen = new kit::Pen(2, {}, false, true);
    return pen;
}

kit::Pen* PEN_Invisible() {
    static kit::Pen* pen = new kit::Pen(0, {}, true, true);
    return pen;
}

kit::Pen* PEN_Create(int width, const std::vector<double>& dash) {
    // A width of 0 or less becomes 1, so this cannot stand in for PEN_Invisible.
    return new kit::Pen(width < 1 ? 1 : width, dash);
}
