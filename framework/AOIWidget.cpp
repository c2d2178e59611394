/*
 * Ties a kit widget to a view of the framework. Attaching stores the wrapper on the widget and
 * puts a dispatcher in place of its notify procedure; the former procedure is kept, and
 * DefaultNotify hands notifications on to it. Wrappers for child widgets come from a registry of
 * creators by class name, the class being read from the child's resource name. Without a kit
 * widget, the operations on it do nothing or answer an empty value.
 */
#include "framework/AOIWidget.h"

#include <map>

#include "framework/AWindow.h"
#include "kit/draw/draw.h"
#include "kit/core/keys.h"
#include "kit/objects/wgt.h"

namespace {

// The separator between a label's caption and its help text.
constexpr const char* kHelpSeparator = "<NDSEP>";
// Must stay equal to the length of the marker above, because GetLabel cuts the label by it.
constexpr std::size_t kHelpSeparatorLength = 7;

// The kit asks a widget to draw its label.
constexpr int kNfyDrawLabel = 140;

// The map lives inside the function because registrars in other source files run during static
// initialisation, in no fixed order between files; this way it exists as soon as the first of them
// needs it.
std::map<std::string, AWidgetFactory>& Registry() {
    static std::map<std::string, AWidgetFactory> registry;
    return registry;
}

const AWidgetClassRegistrar gRegisterWgt("Wgt", &CreateWidgetWrapper<AOIWidget>);

}  // namespace

AOIWidget::~AOIWidget() {
    // Hands the widget back its former procedure, so that later notifications are not sent to a
    // destroyed wrapper. A wrapper with fOwnKitObject set skips this. The qualified name states
    // that the base version runs, as the derived parts are already gone.
    if (fKitWidget != nullptr && fOwnKitObject == 0) AOIWidget::InstallNotifyProc(0);
}

// ---- notifications

std::intptr_t AOIWidget::DefaultNotify(int code) {
    if (fKitWidget == nullptr) return 0;
    // The procedure found on the widget at attachment takes precedence; the kit's default serves
    // only when none was kept.
    if (fPreviousProc != nullptr) return fPreviousProc(fKitWidget, code);
    return WGT_DefNfy(fKitWidget, code);
}

std::intptr_t AOIWidget::Notify(int code) {
    switch (code) {
        case kit::kNfyCreated: {
            // The default handling comes before the hook, so that a subclass's NotifyHook runs on
            // a widget whose creation has already been handled.
            const std::intptr_t answer = DefaultNotify(code);
            NotifyHook();
            return answer;
        }
        case kit::kNfyEnter:
        case kit::kNfyCursor:
        case kit::kNfyMouseOver:
        case kit::kNfyLeave: {
            const std::intptr_t answer = DefaultNotify(code);
            HandleHover(code);
            return answer;
        }
        case kit::kNfyMoved:
        case kit::kNfyResized: {
            const std::intptr_t answer = DefaultNotify(code);
            // Moving or resizing puts the local origin back to 0,0, after which port and local
            // coordinates are equal. The size is read after the default handling has run.
            fOrigin = ALocalPoint{};
            if (fKitWidget != nullptr) {
                const kit::Rect box = WGT_GetBox(fKitWidget);
                fSize = ALocalSize{box.w, box.h};
            }
            return answer;
        }
        case kit::kNfyFocus:
            // Focus is the one code here that asks WantsDefaultHandling: a subclass answering 0
            // there keeps the notification from the default handling, and 0 is the answer.
            return WantsDefaultHandling() != 0 ? DefaultNotify(code) : 0;
        case kNfyDrawLabel: {
            // Drawing the label: a label that begins with the separator is
            // all help text and has no caption to draw.
            const std::string label = fKitWidget != nullptr ? WGT_GetLabel(fKitWidget) : std::string();
            if (label.starts_with(kHelpSeparator)) return 0;
            return DefaultNotify(code);
        }
        default:
            return DefaultNotify(code);
    }
}

// Enter, cursor and mouse-over all show the widget's help text, and leaving clears it. A subclass
// that shows its help in another way overrides this, as the tool bar does.
void AOIWidget::HandleHover(int code) {
    const bool leaving = code == kit::kNfyLeave;
    ShowStatusHelp(leaving, leaving ? std::string() : GetLabel());
}

// Hover codes can come in quick succession, so the status line is written only when its text would
// change. An empty help text leaves the line as it is; only leaving clears it.
void AOIWidget::ShowStatusHelp(bool leaving, const std::string& help) {
    AWindow* window = GetWindow();
    if (window == nullptr) return;
    if (leaving) {
        if (!window->GetStatusString().empty()) window->SetStatusString(std::string());
        return;
    }
    if (!help.empty() && help != window->GetStatusString()) window->SetStatusString(help);
}

void AOIWidget::NotifyHook() {}

// Switching on hooks this wrapper into the widget and switching off restores the kept procedure.
// Switching off works only while the widget still names this wrapper, so an older wrapper that is
// destroyed does not unhook a newer one that has taken its place.
void AOIWidget::InstallNotifyProc(int on) {
    if (fKitWidget == nullptr) return;
    if (on != 0) {
        kit::NotifyProc current = WGT_GetNfyProc(fKitWidget);
        if (current == &DispatchKitNotify) {
            // The widget is wrapped already.  Its default handling is the
            // procedure that wrapper keeps; taking the dispatcher itself as
            // default would send every notification back here for ever.
            auto* other = dynamic_cast<AOIWidget*>(WrapperOf(fKitWidget));
            // When this same wrapper is attached again, fPreviousProc already holds the right
            // procedure and stays.
            if (other != this) {
                fPreviousProc = other != nullptr ? other->fPreviousProc : &kit::DefaultNotifyProc;
            }
        } else {
            fPreviousProc = current;
        }
        // The wrapper is stored before the dispatcher is installed, so that the dispatcher has a
        // wrapper to find from its first call on.
        SetWrapperOf(fKitWidget, this);
        WGT_SetNfyProc(fKitWidget, &DispatchKitNotify);
    } else if (WrapperOf(fKitWidget) == this) {
        SetWrapperOf(fKitWidget, nullptr);
        WGT_SetNfyProc(fKitWidget, fPreviousProc != nullptr ? fPreviousProc : &kit::DefaultNotifyProc);
    }
}

// ---- the view part

void AOIWidget::SetSuperView(AView* view) {
    // Only a widget without a kit parent is added to the view's panel; one loaded as part of a
    // panel already has its parent and must not be added a second time. A null view changes the
    // view tree alone and leaves the kit's tree as it is.
    if (view != nullptr && fKitWidget != nullptr && WGT_GetParent(fKitWidget) == nullptr) {
        if (kit::Widget* panel = view->GetPort()) PANEL_AddWgt(panel, fKitWidget);
    }
    AView::SetSuperView(view);
}

kit::Widget* AOIWidget::GetPort() { return fKitWidget; }

// Without a kit widget the caller's size stays unchanged.
void AOIWidget::ComputeSize(ALocalSize& size) {
    if (fKitWidget == nullptr) return;
    const kit::Rect box = WGT_GetBox(fKitWidget);
    size = ALocalSize{box.w, box.h};
}

void AOIWidget::PortToLocal(kit::Point portPoint, ALocalPoint& localPoint) {
    // The sum is made in 64 bits so that it cannot overflow before ToLocal32 brings it back to
    // range. With an origin of 5, port 10 becomes local 15, and LocalToPort takes 15 back to 10.
    localPoint.x = ToLocal32(std::int64_t{portPoint.x} + fOrigin.x);
    localPoint.y = ToLocal32(std::int64_t{portPoint.y} + fOrigin.y);
}

void AOIWidget::LocalToPort(ALocalPoint localPoint, kit::Point& portPoint) {
    portPoint.x = ToPort16(std::int64_t{localPoint.x} - fOrigin.x);
    portPoint.y = ToPort16(std::int64_t{localPoint.y} - fOrigin.y);
}

void AOIWidget::GetRootLocation(ALocalPoint& location) { location = fOrigin; }

void AOIWidget::AttachKitWidget(ACommandHandler* nextHandler, AView* superView, kit::Widget* widget) {
    // A null argument keeps the widget the wrapper already has, so a wrapper that holds one can be
    // attached without naming it again.
    if (widget != nullptr) fKitWidget = widget;
    InstallNotifyProc(1);
    const kit::Rect box = fKitWidget != nullptr ? WGT_GetBox(fKitWidget) : kit::Rect{};
    // The corner of the kit box serves as the view's location in its superview.
    InitView(nextHandler, superView, ALocalPoint{box.x, box.y});
    if (superView == nullptr || fKitWidget == nullptr) return;
    AWindow* window = GetWindow();
    // Registration by name comes after InitView, which has been given the superview that leads to
    // the window. A view without a superview, or a widget without a kit parent, is not registered.
    if (window != nullptr && WGT_GetParent(fKitWidget) != nullptr) window->RegisterChild(GetName(), this);
}

AView* AOIWidget::GetNotifyTarget() { return GetSuperView(); }

// Passes a child's report up the chain with the name, child, value and kind unchanged, until a
// class that overrides this deals with it. The climb ends with 0 when there is no target or the
// target is not a widget wrapper.
int AOIWidget::ChildNotify(const std::string& childName, AOIWidget* child, std::intptr_t value,
                           int kindMask) {
    auto* target = dynamic_cast<AOIWidget*>(GetNotifyTarget());
    if (target == nullptr) return 0;
    return target->ChildNotify(childName, child, value, kindMask);
}

// ---- operations on the widget

std::string AOIWidget::GetName() { return fKitWidget != nullptr ? WGT_GetResName(fKitWidget) : std::string(); }

void AOIWidget::SetColors(const AColor& foreground, const AColor& background) {
    if (fKitWidget != nullptr) DRAW_SetColors(fKitWidget, foreground.Get(), background.Get());
}

void AOIWidget::SetPen(const APen& pen) {
    if (fKitWidget != nullptr) DRAW_SetPen(fKitWidget, pen.Get());
}

void AOIWidget::SetPattern(const APattern& pattern) {
    if (fKitWidget != nullptr) DRAW_SetPattern(fKitWidget, pattern.Get());
}

void AOIWidget::SetFont(const AFont& font) {
    if (fKitWidget != nullptr) WGT_SetFont(fKitWidget, font.Get());
}

void AOIWidget::ConvertToAbs(kit::Point& point) {
    if (fKitWidget != nullptr) WGT_ConvertWgtToAbs(fKitWidget, point);
}

void AOIWidget::ConvertFromAbs(kit::Point& point) {
    if (fKitWidget != nullptr) WGT_ConvertAbsToWgt(fKitWidget, point);
}

void AOIWidget::Configure(int x, int y) {
    if (fKitWidget != nullptr) WGT_Configure(fKitWidget, x, y);
}

void AOIWidget::SetBox(const kit::Rect& box) {
    if (fKitWidget != nullptr) WGT_SetBox(fKitWidget, box);
}

kit::Point AOIWidget::GetBoxOrigin() {
    if (fKitWidget == nullptr) return {};
    const kit::Rect box = WGT_GetBox(fKitWidget);
    return kit::Point{box.x, box.y};
}

void AOIWidget::GetBoxSize(std::int16_t& width, std::int16_t& height) {
    const kit::Rect box = fKitWidget != nullptr ? WGT_GetBox(fKitWidget) : kit::Rect{};
    width = box.w;
    height = box.h;
}

kit::Point AOIWidget::GetPosition() { return GetBoxOrigin(); }

kit::Rect AOIWidget::GetResourceBox() {
    return fKitWidget != nullptr ? WGT_GetResBox(fKitWidget) : kit::Rect{};
}

std::int16_t AOIWidget::TextWidth(const std::string& text) {
    return fKitWidget != nullptr ? DRAW_QueryTextExt(fKitWidget, text) : 0;
}

int AOIWidget::IsEnabled() { return fKitWidget != nullptr && WGT_IsEnabled(fKitWidget) ? 1 : 0; }

void AOIWidget::Enable() {
    if (fKitWidget != nullptr) WGT_Enable(fKitWidget);
}

void AOIWidget::Disable() {
    if (fKitWidget != nullptr) WGT_Disable(fKitWidget);
}

void AOIWidget::Show() {
    if (fKitWidget != nullptr) WGT_SetVisible(fKitWidget);
}

void AOIWidget::Hide() {
    if (fKitWidget != nullptr) WGT_SetInvisible(fKitWidget);
}

void AOIWidget::Invalidate(const kit::Rect* rect) {
    if (fKitWidget != nullptr) WGT_Inval(fKitWidget, rect);
}

void AOIWidget::Validate() {
    AView* target = GetNotifyTarget();
    // The box gives the widget's place within its superview, so the rectangle is validated on the
    // target's port and not on the widget itself.
    kit::Widget* port = target != nullptr ? target->GetPort() : nullptr;
    if (port != nullptr && fKitWidget != nullptr) DRAW_ValidRect(port, WGT_GetBox(fKitWidget));
}

int AOIWidget::WantsDefaultHandling() { return 1; }

// Answers the help part of the label, not the caption: for "Save<NDSEP>Saves the file" the marker
// is found at 4, and 4 + 7 = 11 characters are cut, leaving "Saves the file". A label without the
// marker comes back whole.
std::string AOIWidget::GetLabel() {
    std::string label = fKitWidget != nullptr ? WGT_GetLabel(fKitWidget) : std::string();
    const std::size_t separator = label.find(kHelpSeparator);
    if (separator != std::string::npos) label.erase(0, separator + kHelpSeparatorLength);
    return label;
}

int AOIWidget::IsKitReady() {
    return fKitWidget != nullptr && (WGT_GetFlags(fKitWidget) & kit::kFlagReady) != 0 ? 1 : 0;
}

void AOIWidget::DrawText(int x, int y, const std::string& text) {
    if (fKitWidget != nullptr) DRAW_Text(fKitWidget, x, y, text);
}

void AOIWidget::SetClientData(std::intptr_t value) { fClientData = value; }

std::intptr_t AOIWidget::GetClientData() { return fClientData; }

void AOIWidget::DrawIcon(const AIcon& icon, kit::Point at) {
    if (fKitWidget != nullptr) DRAW_Icon(fKitWidget, icon.Get(), at);
}

void AOIWidget::DrawRect(const kit::Rect& rect) {
    if (fKitWidget != nullptr) DRAW_Rect(fKitWidget, rect);
}

// ---- the registry

void RegisterWidgetClass(const std::string& className, const AWidgetFactory& factory) {
    // A second registration under the same name replaces the first.
    Registry()[className] = factory;
}

const AWidgetFactory* FindWidgetClass(const std::string& className) {
    const auto& registry = Registry();
    const auto found = registry.find(className);
    // The pointer leads into the map itself; it stays valid when further classes are registered,
    // because a std::map does not move its entries.
    return found != registry.end() ? &found->second : nullptr;
}

// Makes the wrapper for one kit child. The class is what follows the first star of the resource
// name: "tools*Toolbar" looks up "Toolbar", and "a*b*c" looks up "b*c". A name without a star gets
// no wrapper.
AOIWidget* WrapKitChild(kit::Widget* child, AOIWidget* parent) {
    if (child == nullptr) return nullptr;
    const std::string& name = WGT_GetResName(child);
    const std::size_t star = name.find('*');
    if (star == std::string::npos) return nullptr;
    const AWidgetFactory* factory = FindWidgetClass(name.substr(star + 1));
    // A class part that names no registered class is skipped: the child
    // stays without wrapper.
    if (factory == nullptr || factory->creator == nullptr) return nullptr;
    // The child shares its parent's next handler and has the parent as its superview, so a whole
    // tree built this way starts out with the same handler.
    ACommandHandler* nextHandler = parent != nullptr ? parent->GetNextHandler() : nullptr;
    return factory->creator(nextHandler, parent, child, factory->userValue);
}
