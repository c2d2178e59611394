/*
 * Gathers plotted points into polylines owned by the level lists, and keeps each piece's end
 * crossings in a parallel table. A level is begun first, then a pen-up point opens a piece that
 * later points and crossing marks refer to. The crossing table is brought to the list's length
 * only when asked for.
 */
#include "geometry/AContourPieceCollector.h"

#include <memory>

void AContourPieceCollector::BeginContourLevel(const std::int32_t& number) {
    level_ = number - 1;
    // Without this, a pen-down point arriving first would extend a polyline of the previous level.
    line_ = nullptr;
}

void AContourPieceCollector::PlotContourPoint(const double& x, const double& y, const std::int32_t& pen) {
    if (level_ < 0 || level_ >= levels_.Count()) return;
    if (pen == kPenUp) {
        // Held here until the list has the pointer, so a throwing insert leaks nothing.
        auto line = std::make_unique<ARealPointBlock>(kInitialRoom);
        auto* list = static_cast<APtrBlock*>(levels_[level_]);
        list->InsertAt(line.get(), -1);
        line_ = line.release();
    }
    if (line_ != nullptr) line_->InsertAt({x, y}, -1);
}

void AContourPieceCollector::MarkCrossing(const AContourCrossing& crossing, bool atStart) {
    if (line_ == nullptr) return;
    std::vector<AContourPieceEnds>& ends = PieceEnds(level_);
    // A current polyline is the last in its list, so the resized table is not empty and its last
    // entry matches.
    AContourPieceEnds& piece = ends.back();
    (atStart ? piece.start : piece.end) = crossing;
}

std::vector<AContourPieceEnds>& AContourPieceCollector::PieceEnds(std::int32_t j) {
    if (ends_.size() < static_cast<std::size_t>(levels_.Count())) ends_.resize(static_cast<std::size_t>(levels_.Count()));
    std::vector<AContourPieceEnds>& ends = ends_[static_cast<std::size_t>(j)];
    ends.resize(static_cast<std::size_t>(static_cast<APtrBlock*>(levels_[j])->Count()));
    return ends;
}

std::int32_t AContourPieceCollector::PieceCount(std::int32_t j) const {
    return static_cast<const APtrBlock*>(levels_[j])->Count();
}

const ARealPointBlock& AContourPieceCollector::Piece(std::int32_t j, std::int32_t i) const {
    return *static_cast<const ARealPointBlock*>((*static_cast<const APtrBlock*>(levels_[j]))[i]);
}

void AContourPieceCollector::DropPieces(std::int32_t j, std::int32_t first) {
    auto* list = static_cast<APtrBlock*>(levels_[j]);
    for (std::int32_t i = first; i < list->Count(); ++i) delete static_cast<ARealPointBlock*>((*list)[i]);
    if (first < list->Count()) list->SetCount(first);
    // Cut as well, so that a new piece at a reused index starts with unset crossings.
    if (static_cast<std::size_t>(j) < ends_.size() && ends_[static_cast<std::size_t>(j)].size() > static_cast<std::size_t>(first)) {
        ends_[static_cast<std::size_t>(j)].resize(static_cast<std::size_t>(first));
    }
    // The current polyline may just have been deleted; points are then dropped until the next
    // pen-up, even if nothing was removed.
    if (j == level_) line_ = nullptr;
}
