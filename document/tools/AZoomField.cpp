/*
 * Shows the drawing scale as a whole percentage and turns a typed percentage into a zoom command.
 * The constructor makes the field a dependent of the scale manager, and Update then rewrites the
 * text when the manager reports a change. In the other direction NotifyEdit parses the text,
 * compares it with the present scale and posts an AZoomCommand; it does not set the scale itself.
 * The document and its manager are looked up at each use, and either may be null.
 */
#include "document/tools/AZoomField.h"

#include <cmath>

#include "document/commands/AZoomCommand.h"
#include "framework/ADocument.h"
#include "framework/ALayerBase.h"
#include "framework/AScaleManagerBase.h"
#include "framework/AScroller.h"
#include "framework/Alerts.h"
#include "framework/base/NumberText.h"
#include "kit/backend/dsply.h"
#include "kit/core/keys.h"
#include "kit/events/event.h"

namespace {

AOIWidget* CreateZoomField(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child, std::intptr_t) {
    auto* field = new AZoomField(nextHandler);
    field->AttachKitWidget(nextHandler, parent, child);
    return field;
}

const AWidgetClassRegistrar gRegisterZoomField("ZoomField", &CreateZoomField);

ADocument* AsDocument(ACommandHandler* handler) { return dynamic_cast<ADocument*>(handler); }

// Rounds positive scales to the nearest percent, halves upwards: 0.125 gives 12.5 + 0.5 and shows
// as 13.
std::int32_t Percent(double scale) { return numtext::TruncateToInt32(0.5 + scale * 100.0); }

}  // namespace

AZoomField::AZoomField(ACommandHandler* document) : fDocument(document) {
    // The link goes when either side goes.
    if (AScaleManagerBase* manager = ScaleManager()) manager->AddDependent(this);
}

AScaleManagerBase* AZoomField::ScaleManager() {
    ADocument* document = AsDocument(fDocument);
    return document != nullptr ? document->GetScaleManager() : nullptr;
}

void AZoomField::RefreshCurrentLayer() {
    ADocument* document = AsDocument(fDocument);
    if (ALayerBase* layer = document != nullptr ? document->GetCurrentLayer() : nullptr) layer->RefreshWindow();
}

void AZoomField::ShowZoom() {
    if (AScaleManagerBase* manager = ScaleManager()) SetInteger(Percent(manager->GetScale()));
}

// Trims blanks at both ends, allows one sign and then demands digits to the end, so "150%", "1.5"
// and a lone "-" are refused. Zero and negative numbers are left to the caller to refuse.
bool AZoomField::ParsePercent(const std::string& text, std::int32_t& percent) {
    // The blanks of scanf: space, tab, line feed, vertical tab, form feed, return.
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t end = text.size();
    while (end > 0 && blank(text[end - 1])) --end;
    std::size_t i = 0;
    while (i < end && blank(text[i])) ++i;
    std::size_t first = i;
    if (first < end && (text[first] == '+' || text[first] == '-')) ++first;
    if (first == end) return false;
    for (std::size_t j = first; j < end; ++j) {
        if (!digit(text[j])) return false;
    }
    return numtext::ScanInteger(std::string_view(text).substr(i, end - i), percent);
}

std::intptr_t AZoomField::Notify(int code) {
    if (code == kit::kNfyPress && (EVENT_KbUserGetMods() & kit::kModControl) != 0) {
        SetText("100");
        // Passes the press code on, so NotifyEdit finds no key and does not ask for Return or
        // Enter.
        NotifyEdit(code);
        return 1;
    }
    return ATextField::Notify(code);
}

void AZoomField::NotifyEdit(int code) {
    // Every keystroke is an edit; only a confirmation acts.
    if (code != kit::kNfyKey && code != kit::kNfyPress) return;
    ADocument* document = AsDocument(fDocument);
    AScaleManagerBase* manager = ScaleManager();
    if (document == nullptr || manager == nullptr) return;
    // Looked up at the first confirmation and kept for later ones.
    if (fRootLayer == nullptr) fRootLayer = document->GetRootLayer();
    const double scale = manager->GetScale();
    std::int32_t percent = 0;
    // The text is checked before the key, so leaving the field with Tab also reports a bad number.
    if (!ParsePercent(GetText(), percent) || percent <= 0) {
        SetInteger(Percent(scale));
        RefreshCurrentLayer();
        DSPLY_Beep();
        InfoAlert(kInvalidText);
        return;
    }
    const int key = code == kit::kNfyKey ? EVENT_KbUserGetCode() : kit::kKeyNone;
    if (code == kit::kNfyKey && key != kit::kKeyReturn && key != kit::kKeyEnter) {
        if (AScroller* scroller = document->GetDrawingScroller()) scroller->TakeFocus();
        return;
    }
    const double factor = percent * 0.01;
    // Compared as truncated percentages: at scale 1.004, typing 100 gives 100 on both sides and
    // posts nothing.
    if (numtext::TruncateToInt32(scale * 100.0) == numtext::TruncateToInt32(factor * 100.0)) return;
    if (fRootLayer == nullptr) return;
    AScroller* scroller = dynamic_cast<AScroller*>(fRootLayer->FindScroller(0));
    if (scroller == nullptr) return;
    ALocalPoint pixel;
    scroller->GetViewCenter(pixel);
    ARealPoint centre;
    // The command takes its centre in real coordinates, so the middle of the present view is
    // converted at the present scale.
    manager->PixelToReal(pixel, centre);
    fRootLayer->PostCommand(new AZoomCommand(fRootLayer, factor, centre));
}

void AZoomField::Update(std::int32_t, AObject*, AChangeData) {
    ShowZoom();
    RefreshCurrentLayer();
}
