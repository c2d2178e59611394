#include "infolayers/AImportContourInfo.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <limits>

#include "document/layers/AParameterInfo.h"
#include "framework/AApplication.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AErrorState.h"
#include "framework/base/NumberText.h"
#include "geometry/APolygon.h"
#include "geometry/Predicates.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"

namespace {

bool IsAsciiBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A text value after its opening double quote, up to the closing one: two
// double quotes in a row stand for one inside the text.  Backslashes are
// plain characters, so a text of an older file (which could hold no double
// quote) reads as it always did.
std::string ReadQuotedValue(std::istream& in) {
    std::string text;
    in.get();
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
        if (c == '"') {
            if (in.peek() != '"') break;
            in.get();
        }
        text += static_cast<char>(c);
    }
    in.clear(in.rdstate() & ~std::ios::failbit);
    return text;
}

}  // namespace

namespace {

// A contour that meets more cells than this is looked at by every query;
// a query over more cells than the second looks at every contour.
constexpr std::int64_t kMostCells = 64;
constexpr std::int64_t kMostQueryCells = 4096;

}  // namespace

bool AImportContourInfo::BoundsSweep::CellRange(const std::array<double, 4>& reach, std::int64_t most,
                                               std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                                               std::int64_t& y1) const {
    if (!(cell_ > 0.0)) return false;
    for (const double v : reach) {
        // Far out or not finite: no cell numbers for it.
        if (!std::isfinite(v) || std::fabs(v / cell_) > 1e9) return false;
    }
    x0 = static_cast<std::int64_t>(std::floor(reach[0] / cell_));
    y0 = static_cast<std::int64_t>(std::floor(reach[1] / cell_));
    x1 = static_cast<std::int64_t>(std::floor(reach[2] / cell_));
    y1 = static_cast<std::int64_t>(std::floor(reach[3] / cell_));
    return (x1 - x0 + 1) * (y1 - y0 + 1) <= most;
}

void AImportContourInfo::BoundsSweep::Regrid(double cell) {
    cell_ = cell;
    cells_.clear();
    everywhere_.clear();
    wide_ = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) Place(i);
}

void AImportContourInfo::BoundsSweep::Place(std::size_t index) {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CellRange(entries_[index].reach, kMostCells, x0, y0, x1, y1)) {
        everywhere_.push_back(index);
        if (cell_ > 0.0 && std::all_of(entries_[index].reach.begin(), entries_[index].reach.end(),
                                       [](double v) { return std::isfinite(v); })) {
            ++wide_;
        }
        return;
    }
    for (std::int64_t x = x0; x <= x1; ++x) {
        for (std::int64_t y = y0; y <= y1; ++y) cells_[Key(x, y)].push_back(index);
    }
}

void AImportContourInfo::BoundsSweep::Add(AContour* contour) {
    if (contour->VertexCount() == 0) return;
    const std::array<double, 4> reach = AGraphicContourFamily::RelationReach(contour->GetPolygon());
    entries_.push_back(Entry{contour, reach});
    seen_.push_back(0);
    if (!(cell_ > 0.0)) {
        const double size = std::max(reach[2] - reach[0], reach[3] - reach[1]);
        if (!(size > 0.0) || !std::isfinite(size)) {
            everywhere_.push_back(entries_.size() - 1);
            return;
        }
        // The grid's cells from the first contour with an extent; the
        // contours before it go into their cells now.
        Regrid(2.0 * size);
        return;
    }
    Place(entries_.size() - 1);
    // Cells too small for many of the contours: larger ones.
    if (wide_ > static_cast<std::size_t>(kMostCells) && 8 * wide_ > entries_.size()) {
        Regrid(4.0 * cell_);
    }
}

void AImportContourInfo::BoundsSweep::Candidates(const APolygon& polygon, std::vector<AContour*>& out) const {
    out.clear();
    if (polygon.VertexCount() == 0) return;
    const std::array<double, 4> b = AGraphicContourFamily::RelationReach(polygon);
    if (++stamp_ == 0) {
        std::fill(seen_.begin(), seen_.end(), 0);
        stamp_ = 1;
    }
    auto consider = [&](std::size_t i) {
        if (seen_[i] == stamp_) return;
        seen_[i] = stamp_;
        if (AGraphicContourFamily::ReachesMeet(entries_[i].reach, b)) out.push_back(entries_[i].contour);
    };
    for (const std::size_t i : everywhere_) consider(i);
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!CellRange(b, kMostQueryCells, x0, y0, x1, y1)) {
        // A polygon over many cells, or far out: every contour is looked at.
        for (std::size_t i = 0; i < entries_.size(); ++i) consider(i);
        return;
    }
    for (std::int64_t x = x0; x <= x1; ++x) {
        for (std::int64_t y = y0; y <= y1; ++y) {
            const auto cell = cells_.find(Key(x, y));
            if (cell == cells_.end()) continue;
            for (const std::size_t i : cell->second) consider(i);
        }
    }
}

AImportContourInfo::AImportContourInfo(AContourLayer* layer) : layer_(layer) {
    assert(layer != nullptr);
    if (AGraphicContourFamily* family = layer->FindContourFamily()) {
        for (int i = 0; i < family->ContourCount(); ++i) sweep_.Add(family->GetContour(i));
    }
}

AImportContourInfo::~AImportContourInfo() {
    if (inLayer_ != 0) return;
    for (AGraphicContour* contour : created_) delete contour;
}

namespace {

// "the contour "LAKE"", or by its first point when it has no name.
std::string ContourWords(const AContour* contour, const std::string& noun = "the contour") {
    const auto* graphic = dynamic_cast<const AGraphicContour*>(contour);
    if (graphic != nullptr && !graphic->GetName().empty()) return noun + " \"" + graphic->GetName() + "\"";
    if (contour == nullptr || contour->VertexCount() == 0) return noun;
    ARealPoint first;
    contour->GetVertex(first, 0);
    return noun + " from " + PointText(first);
}

}  // namespace

void AImportContourInfo::NoteDropped(const APolygon& polygon, const std::string& why) {
    ++droppedCount_;
    if (dropped_.size() >= kNamedDrops) return;
    const int n = polygon.VertexCount();
    std::string words = "contour " + std::to_string(offered_) + " (";
    if (!pendingName_.empty()) words += "\"" + pendingName_ + "\", ";
    words += std::to_string(n) + (n == 1 ? " point" : " points");
    if (n > 0) words += " from " + PointText(polygon.GetVertex(0));
    dropped_.push_back(words + ") " + why);
}

std::string AImportContourInfo::RefusalReason(const APolygon& polygon, int closed, int point) const {
    const AGraphicContourFamily::PlacementConflict conflict =
        layer_->EnsureContourFamily().FindPlacementConflict(polygon, closed, point, candidates_);
    switch (conflict.reason) {
        case AGraphicContourFamily::kCrossesContour: return "crosses " + ContourWords(conflict.with);
        case AGraphicContourFamily::kLineMeetsContour:
            return "is a line that meets or lies inside " + ContourWords(conflict.with);
        case AGraphicContourFamily::kEnclosesLine: return "would enclose the line of " + ContourWords(conflict.with);
        case AGraphicContourFamily::kMeetsInner:
            return "would meet or hold " + ContourWords(conflict.with, "the inner contour");
        case AGraphicContourFamily::kNoConflict: break;
    }
    return "is not allowed in the layer";
}

std::string AImportContourInfo::DroppedText() const {
    if (dropped_.empty()) return {};
    std::string text;
    for (std::size_t i = 0; i < dropped_.size(); ++i) text += (i == 0 ? " " : "; ") + dropped_[i];
    text[1] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    const int more = droppedCount_ - static_cast<int>(dropped_.size());
    if (more > 0) text += "; and " + std::to_string(more) + " more";
    return text + ".";
}

int AImportContourInfo::AddContour(const APolygon& polygon) {
    ++offered_;
    // A point farther out than a project keeps would make widths and
    // extents that are no numbers, and a project that cannot be saved.
    for (int i = 0; i < polygon.VertexCount(); ++i) {
        const ARealPoint p = polygon.GetVertex(i);
        if (p.IsStorable()) continue;
        hadRefused_ = 1;
        NoteDropped(polygon, FarOutText(p));
        return 0;
    }
    if (polygon.IsSimple() == 0) {
        hadNonSimple_ = 1;
        NoteDropped(polygon, "crosses itself");
        return 0;
    }
    const int closed = polygon.IsClosed() != 0 ? 1 : 0;
    const int point = polygon.VertexCount() == 1 ? 1 : 0;
    sweep_.Candidates(polygon, candidates_);
    if (layer_->CanPlaceContourAmong(polygon, closed, point, candidates_) == 0) {
        hadRefused_ = 1;
        NoteDropped(polygon, dropped_.size() < kNamedDrops ? RefusalReason(polygon, closed, point) : std::string());
        return 0;
    }
    if (polygon.VertexCount() == 0) return 0;
    AGraphicContour* contour = layer_->NewContour(polygon);
    ApplyPending(contour);
    RecordContour(contour);
    contour->SetVisible(0);
    // Where placement looks at the nesting, the new contour is nested among
    // the contours its bounds meet; the order of the layer's contours is
    // brought up to date once, when the import ends.
    layer_->AddContour(contour, false);
    AGraphicContourFamily& family = layer_->EnsureContourFamily();
    if (family.PlacementNeedsNesting() != 0) family.NestAddedAmong(contour, candidates_);
    sweep_.Add(contour);
    return 1;
}

void AImportContourInfo::RecordContour(AGraphicContour* contour) { created_.push_back(contour); }

void AImportContourInfo::Undo() {
    for (AGraphicContour* contour : created_) layer_->RemoveContour(contour, false);
    layer_->RearrangeContours();
    layer_->InvalidateAll();
    inLayer_ = 0;
}

void AImportContourInfo::Redo() {
    // Selected without drawing each: the whole layer is drawn again.
    for (AGraphicContour* contour : created_) {
        layer_->AddContour(contour, false);
        contour->Select(nullptr);
    }
    layer_->RearrangeContours();
    layer_->InvalidateAll();
    inLayer_ = 1;
}

void AImportContourInfo::Reset() {
    pendingIcon_ = 0;
    pendingName_.clear();
    pendingValues_.clear();
}

void AImportContourInfo::SetPendingName(const std::string& text) {
    pendingName_ = text;
    // A carriage return of a line end written as "\r\n" goes with the
    // blanks.
    while (!pendingName_.empty() &&
           (pendingName_.back() == ' ' || pendingName_.back() == '\t' || pendingName_.back() == '\r')) {
        pendingName_.pop_back();
    }
}

void AImportContourInfo::SetPendingIcon(std::int32_t icon) { pendingIcon_ = icon; }

bool AImportContourInfo::AnotherValueFollows(std::istream& in, std::int32_t paste) {
    for (;;) {
        const int next = in.peek();
        if (next == '\n' || next == std::char_traits<char>::eof()) return false;
        if (in.fail()) AErrorState::Raise(kCritical, kErrorCode, kUnreadable + paste);
        if (!IsAsciiBlank(next) && separators_.find(static_cast<char>(next)) == std::string::npos) return true;
        in.get();
    }
}

AImportContourInfo::NumberRead AImportContourInfo::ReadNumber(std::istream& in, ADataHandler& handler,
                                                              GeneralValue& value, std::string& text) const {
    const std::streampos start = in.tellg();
    const int next = in.peek();
    NumberRead read = NumberRead::kNoNumber;
    // Whether the type holds the number: a real any finite one, an integer
    // one whose whole part is a 32-bit integer (the type would keep some
    // other number of it, or 0).
    const bool integer = handler.GetTypeCode() == valuetype::kInteger;
    const auto holds = [integer](double number) {
        if (!integer) return std::isfinite(number);
        const double whole = std::trunc(number);
        return whole >= -2147483648.0 && whole <= 2147483647.0;
    };
    if (next == '"') {
        text = ReadQuotedValue(in);
        if (handler.FromString(text, value, nullptr) == 0) return NumberRead::kNoNumber;
        if (value.IsSpecial()) return NumberRead::kRead;
        // A number in digits: the conversion also takes "inf" and "nan".
        std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
        if (at != std::string::npos && (text[at] == '+' || text[at] == '-')) ++at;
        if (at >= text.size() || !((text[at] >= '0' && text[at] <= '9') || text[at] == '.')) {
            return NumberRead::kNoNumber;
        }
        if (integer) {
            // Converted as a whole number ("1e400" is 1), which must not
            // lie beyond 32 bits.
            errno = 0;
            const long long whole = std::strtoll(text.c_str(), nullptr, 10);
            const bool fits = errno != ERANGE && whole >= -2147483648LL && whole <= 2147483647LL;
            return fits ? NumberRead::kRead : NumberRead::kBeyond;
        }
        double number = 0.0;
        return numtext::ScanReal(text, number) && holds(number) ? NumberRead::kRead : NumberRead::kBeyond;
    }
    if (next == '$') {
        // "$N/A" or "$NaN": no number, as the writer writes such a value.
        handler.ParseValue(in, value);
        if (value.IsSpecial()) return NumberRead::kRead;
    } else if ((next >= '0' && next <= '9') || next == '+' || next == '-' || next == '.') {
        // The longest number the text begins with, as the value type reads
        // it.
        double number = 0.0;
        if (numtext::ReadReal(in, number)) {
            if (holds(number)) {
                handler.FromReal(number, value, nullptr);
                return NumberRead::kRead;
            }
            read = NumberRead::kBeyond;
        }
    }
    // The value as written, for the message: from its first character where
    // the stream can go back to it.
    in.clear(in.rdstate() & ~(std::ios::failbit | std::ios::eofbit));
    if (start != std::streampos(-1)) in.seekg(start);
    for (int c = in.peek(); c != std::char_traits<char>::eof() && c != '\n' && !IsAsciiBlank(c) &&
                            separators_.find(static_cast<char>(c)) == std::string::npos;
         c = in.peek()) {
        text += static_cast<char>(in.get());
    }
    return read;
}

void AImportContourInfo::ReadValues(std::istream& in, std::int32_t paste) {
    const std::int32_t count = layer_->CountParameters(ALayer::kLayerParameters);
    for (std::int32_t i = 0; i < count && AnotherValueFollows(in, paste); ++i) {
        ADataHandler* handler = layer_->GetParameterHandler(ALayer::kLayerParameters, i);
        if (handler == nullptr) return;
        GeneralValue value;
        handler->MakeDefault(value);
        const std::int32_t type = handler->GetTypeCode();
        if (type == valuetype::kString && in.peek() == '"') {
            value.SetText(ReadQuotedValue(in));
        } else if (type == valuetype::kReal || type == valuetype::kInteger) {
            // A value that is no number, or one beyond the numbers of its
            // type, is refused, naming it: the reader never makes it 0 or
            // infinite.
            std::string text;
            const NumberRead read = ReadNumber(in, *handler, value, text);
            if (read != NumberRead::kRead) {
                const std::string name = layer_->GetLayerInfoConst().GetParameterName(ALayer::kLayerParameters, i);
                AErrorState::Raise(kCritical, kErrorCode, kUnreadable + paste,
                                   " Contour " + std::to_string(offered_ + 1) + ": the value \"" + text + "\" of \"" +
                                       name + "\" " +
                                       (read == NumberRead::kBeyond ? "lies beyond the numbers of its type."
                                                                    : "is no number."));
            }
        } else if (handler->ParseValue(in, value) == 0 || in.bad()) {
            AErrorState::Raise(kCritical, kErrorCode, kUnreadable + paste);
        }
        AddValue(value);
    }
}

std::string AImportContourInfo::QuotedText(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void AImportContourInfo::AddValue(const GeneralValue& value) { pendingValues_.push_back(value); }

void AImportContourInfo::ApplyPending(AGraphicContour* contour) {
    contour->SetName(pendingName_);
    AGraphicContourFamily& family = layer_->EnsureContourFamily();
    if (pendingIcon_ != 0) family.SetContourIcon(contour, pendingIcon_);
    const std::int32_t count = layer_->CountParameters(ALayer::kLayerParameters);
    for (std::int32_t i = 0; i < count && i < static_cast<std::int32_t>(pendingValues_.size()); ++i) {
        AParameterInfo* parameter = layer_->GetLayerInfo().GetParameter(ALayer::kLayerParameters, i);
        if (parameter != nullptr && (parameter->GetLockFlags() & AParameterInfo::kDontOverride) != 0) continue;
        family.SetContourValue(layer_->GetParameterExpression(ALayer::kLayerParameters, i), contour,
                               pendingValues_[static_cast<std::size_t>(i)]);
    }
}

void AImportContourInfo::Finish() {
    // Selected without drawing each: the whole layer is drawn again.
    for (AGraphicContour* contour : created_) {
        contour->SetVisible(1);
        contour->Select(nullptr);
    }
    layer_->InvalidateAll();
}

void AImportContourInfo::ReportProblems(std::int32_t paste) {
    std::int32_t message = 0;
    if (hadRefused_ != 0 && hadNonSimple_ != 0) {
        message = kRefusedAndNotSimple;
    } else if (hadRefused_ != 0) {
        message = kRefused;
    } else if (hadNonSimple_ != 0) {
        message = kNotSimple;
    } else if (CreatedCount() == 0) {
        AErrorState::Raise(kCritical, kErrorCode, kUnreadable + paste);
    }
    if (message != 0 && gApplication != nullptr) {
        AErrorState::Set(kCritical, kErrorCode, message + paste, DroppedText());
        gApplication->ReportError(kCritical, kErrorCode, message + paste);
        AErrorState::Clear();
    }
}
