#include "geometry/AContourPieceCollector.h"

#include <memory>

void AContourPieceCollector::BeginContourLevel(const std::int32_t& number) {
    level_ = number - 1;
    line_ = nullptr;
}

void AContourPieceCollector::PlotContourPoint(const double& x, const double& y, const std::int32_t& pen) {
    if (level_ < 0 || level_ >= levels_.Count()) return;
    if (pen == kPenUp) {
        auto line = std::make_unique<ARealPointBlock>(kInitialRoom);
        auto* list = static_cast<APtrBlock*>(levels_[level_]);
        list->InsertAt(line.get(), -1);
        line_ = line.release();
    }
    if (line_ != nullptr) line_->InsertAt({x, y}, -1);
}
