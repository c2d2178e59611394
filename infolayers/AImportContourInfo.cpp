#include "infolayers/AImportContourInfo.h"

#include <cassert>
#include <istream>

#include "document/layers/AParameterInfo.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/AErrorState.h"
#include "geometry/APolygon.h"
#include "infolayers/AContourLayer.h"
#include "infolayers/AGraphicContour.h"

namespace {

bool IsAsciiBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

AImportContourInfo::AImportContourInfo(AContourLayer* layer) : layer_(layer) { assert(layer != nullptr); }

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
    if (layer_->CanPlaceContour(polygon, closed, polygon.VertexCount() == 1 ? 1 : 0) == 0) {
        hadRefused_ = 1;
        return 0;
    }
    if (polygon.VertexCount() == 0) return 0;
    AGraphicContour* contour = layer_->NewContour(polygon);
    ApplyPending(contour);
    RecordContour(contour);
    contour->SetVisible(0);
    layer_->AddContour(contour, true);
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
