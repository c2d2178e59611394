#include "infolayers/AImportContourInfo.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <istream>
#include <limits>

#include "document/layers/AParameterInfo.h"
#include "framework/AApplication.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AErrorState.h"
#include "geometry/APolygon.h"
#include "geometry/Predicates.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"

namespace {

bool IsAsciiBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

void AImportContourInfo::BoundsSweep::Add(AContour* contour) {
    if (contour->VertexCount() == 0) return;
    const std::array<double, 4> b = AGraphicContourFamily::RelationReach(contour->GetPolygon());
    byLeft_.emplace(b[0], Entry{contour, b[2], b[1], b[3]});
    widest_ = std::max(widest_, b[2] - b[0]);
}

void AImportContourInfo::BoundsSweep::Candidates(const APolygon& polygon, std::vector<AContour*>& out) const {
    out.clear();
    if (polygon.VertexCount() == 0) return;
    const std::array<double, 4> b = AGraphicContourFamily::RelationReach(polygon);
    const bool finite = std::isfinite(b[0]) && std::isfinite(b[2]) && std::isfinite(widest_);
    auto it = finite ? byLeft_.lower_bound(b[0] - widest_) : byLeft_.begin();
    for (; it != byLeft_.end() && (!finite || it->first <= b[2]); ++it) {
        const Entry& e = it->second;
        if (!finite || (e.xmax >= b[0] && e.ymax >= b[1] && e.ymin <= b[3])) out.push_back(e.contour);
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

int AImportContourInfo::AddContour(const APolygon& polygon) {
    if (polygon.IsSimple() == 0) {
        hadNonSimple_ = 1;
        return 0;
    }
    const int closed = polygon.IsClosed() != 0 ? 1 : 0;
    sweep_.Candidates(polygon, candidates_);
    if (layer_->CanPlaceContourAmong(polygon, closed, polygon.VertexCount() == 1 ? 1 : 0, candidates_) == 0) {
        hadRefused_ = 1;
        return 0;
    }
    if (polygon.VertexCount() == 0) return 0;
    AGraphicContour* contour = layer_->NewContour(polygon);
    ApplyPending(contour);
    RecordContour(contour);
    contour->SetVisible(0);
    // Where placement looks only at crossings the nesting is brought up to
    // date once, when the import ends.
    layer_->AddContour(contour, layer_->EnsureContourFamily().PlacementNeedsNesting() != 0);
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
    AGraphicContourFamily& family = layer_->EnsureContourFamily();
    for (AGraphicContour* contour : created_) {
        layer_->AddContour(contour, false);
        family.SelectPart(layer_, PartOfObject(contour), 0);
        contour->InvalidateBounds(layer_);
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

void AImportContourInfo::ReadValues(std::istream& in, std::int32_t paste) {
    const std::int32_t count = layer_->CountParameters(ALayer::kLayerParameters);
    for (std::int32_t i = 0; i < count && AnotherValueFollows(in, paste); ++i) {
        ADataHandler* handler = layer_->GetParameterHandler(ALayer::kLayerParameters, i);
        if (handler == nullptr) return;
        GeneralValue value;
        handler->MakeDefault(value);
        if (handler->ParseValue(in, value) == 0 || in.bad()) {
            AErrorState::Raise(kCritical, kErrorCode, kUnreadable + paste);
        }
        AddValue(value);
    }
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
    AGraphicContourFamily& family = layer_->EnsureContourFamily();
    for (AGraphicContour* contour : created_) {
        contour->SetVisible(1);
        family.SelectPart(layer_, PartOfObject(contour), 0);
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
        gApplication->ReportError(kCritical, kErrorCode, message + paste);
        AErrorState::Clear();
    }
}
