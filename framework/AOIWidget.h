// Wrappers of kit widgets and panels, and the registry that picks a
// wrapper class from a child's resource name.
//
// A wrapper is a view bound to one kit widget: it installs itself as the
// widget's notification target (the kit object's client field names the
// wrapper), receives the kit's notification codes, and offers typed
// operations on the widget.  A panel wrapper wraps every child whose
// resource name has the form "<name>*<class>" with the wrapper class
// registered under <class>, to any depth.  The kit widget belongs to the
// kit: a wrapper never disposes of a widget it did not create.
#pragma once

#include <cstdint>
#include <string>

#include "framework/AIcon.h"
#include "framework/AOIResource.h"
#include "framework/AView.h"
#include "kit/objects/object.h"

class AOIWidget : public AView {
public:
    // Kinds of a child notification (ChildNotify's mask).
    static constexpr int kChildAsk = 1;
    static constexpr int kChildClick = 2;
    static constexpr int kChildDoubleClick = 4;

    AOIWidget() = default;
    // Takes the notification procedure back, unless the wrapper made the
    // kit object itself; the view part deletes the child wrappers.
    ~AOIWidget() override;

    // The kit's notifications; see AOIWidget.cpp for the codes handled.
    std::intptr_t Notify(int code) override;
    // Puts a widget that has no parent yet into the superview's kit panel.
    void SetSuperView(AView* view) override;
    // The wrapper's own widget.
    kit::Widget* GetPort() override;
    // The widget's width and height.
    void ComputeSize(ALocalSize& size) override;
    // The kit draws in the port widget's own coordinates, so the chain of
    // offsets ends at the wrapper that owns the port: its own point (0, 0)
    // is the port's, and its location in the superview does not count.
    void PortToLocal(kit::Point portPoint, ALocalPoint& localPoint) override;
    void LocalToPort(ALocalPoint localPoint, kit::Point& portPoint) override;
    void GetRootLocation(ALocalPoint& location) override;

    // Binds the wrapper: stores the widget (none keeps the one it has),
    // installs the notification procedure, places the view in the superview
    // at the widget's box position, and records the wrapper by resource name
    // in its window when the widget has a kit parent.
    virtual void AttachKitWidget(ACommandHandler* nextHandler, AView* superView, kit::Widget* widget);
    // The view that receives this wrapper's ChildNotify: the superview.
    virtual AView* GetNotifyTarget();
    // Reports a user action of a child to the notify target; 0 when there
    // is none (or it is no wrapper).  Windows act on it.
    virtual int ChildNotify(const std::string& childName, AOIWidget* child, std::intptr_t value,
                            int kindMask);
    // On: remembers the widget's procedure and makes the wrapper its target.
    // Off: only while the widget's client field names this wrapper, puts the
    // remembered procedure back.
    virtual void InstallNotifyProc(int on);
    // The widget's resource name ("Ok*TButton").
    virtual std::string GetName();
    virtual void SetColors(const AColor& foreground, const AColor& background);
    virtual void SetPen(const APen& pen);
    virtual void SetPattern(const APattern& pattern);
    virtual void SetFont(const AFont& font);
    // Widget to screen coordinates and back.
    virtual void ConvertToAbs(kit::Point& point);
    virtual void ConvertFromAbs(kit::Point& point);
    // Moves the widget's origin in its parent.
    virtual void Configure(int x, int y);
    virtual void SetBox(const kit::Rect& box);
    virtual kit::Point GetBoxOrigin();
    virtual void GetBoxSize(std::int16_t& width, std::int16_t& height);
    virtual kit::Point GetPosition();
    virtual kit::Rect GetResourceBox();
    // The text's width in the widget's font.
    virtual std::int16_t TextWidth(const std::string& text);
    virtual int IsEnabled();
    virtual void Enable();
    virtual void Disable();
    virtual void Show();
    virtual void Hide();
    // Invalidates a rectangle of the widget; none: the whole widget.
    virtual void Invalidate(const kit::Rect* rect = nullptr);
    // Marks the widget's box as drawn in the notify target's port.
    virtual void Validate();
    // Whether notification 114 (focus) gets the kit's default handling.
    virtual int WantsDefaultHandling();
    // The label; of a label holding "<NDSEP>", the help text after the first.
    virtual std::string GetLabel();
    // Help line in the window's status line while the pointer is over the
    // widget (100, 101, 102), cleared when it leaves (103).
    virtual void HandleHover(int code);
    // Shows a help text in the window's status line unless it shows it
    // already; leaving clears a status line that shows something.
    void ShowStatusHelp(bool leaving, const std::string& help);
    // Called after the default handling of notification 0.
    virtual void NotifyHook();
    // Bit 0 of the kit object's flags word.
    virtual int IsKitReady();
    virtual void DrawText(int x, int y, const std::string& text);
    virtual void SetClientData(std::intptr_t value);
    virtual std::intptr_t GetClientData();

    void DrawIcon(const AIcon& icon, kit::Point at);
    void DrawRect(const kit::Rect& rect);

    kit::Widget* GetKitWidget() const { return fKitWidget; }

protected:
    // The kit's handling of a notification: the procedure the widget had
    // before the wrapper installed its own.
    std::intptr_t DefaultNotify(int code);

    kit::Widget* fKitWidget = nullptr;
    kit::NotifyProc fPreviousProc = nullptr;
    std::int32_t fOwnKitObject = 0;
    std::intptr_t fClientData = 0;
};

// ---- the wrapper registry

// Makes the wrapper of a kit child: the parent's next handler, the parent
// wrapper (the new wrapper's superview), the child and the factory's value.
using AWidgetCreator = AOIWidget* (*)(ACommandHandler* nextHandler, AOIWidget* parent,
                                      kit::Widget* child, std::intptr_t userValue);

struct AWidgetFactory {
    AWidgetCreator creator = nullptr;
    std::intptr_t userValue = 0;
};

// Registers the wrapper factory of a kit class name (the part after the
// first "*" of a child's resource name); a later registration of the same
// name replaces the earlier one.
void RegisterWidgetClass(const std::string& className, const AWidgetFactory& factory);
// The factory registered under a class name; none when there is none.
const AWidgetFactory* FindWidgetClass(const std::string& className);

// Wraps a kit child of a parent wrapper: none when the child's resource
// name holds no "*" or its class part is not registered.
AOIWidget* WrapKitChild(kit::Widget* child, AOIWidget* parent);

// The creators of the plain wrapper classes: a new W bound to the child.
template <class W>
AOIWidget* CreateWidgetWrapper(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                               std::intptr_t) {
    auto* wrapper = new W();
    wrapper->AttachKitWidget(nextHandler, parent, child);
    return wrapper;
}

template <class W>
AOIWidget* CreatePanelWrapper(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                              std::intptr_t) {
    auto* wrapper = new W();
    wrapper->AttachChildren(nextHandler, parent, child);
    return wrapper;
}

// The creators of the wrappers made in two steps: a new W, then its Attach
// with the next handler, the parent wrapper and the child.
template <class W>
AOIWidget* CreateAttachedWrapper(ACommandHandler* nextHandler, AOIWidget* parent, kit::Widget* child,
                                 std::intptr_t) {
    auto* wrapper = new W();
    wrapper->Attach(nextHandler, parent, child);
    return wrapper;
}

// A static registrar: registers a class name during static initialisation.
struct AWidgetClassRegistrar {
    AWidgetClassRegistrar(const char* className, AWidgetCreator creator, std::intptr_t userValue = 0) {
        RegisterWidgetClass(className, AWidgetFactory{creator, userValue});
    }
};

// A registrar of the framework's own wrapper of a class that a library
// higher up may wrap in a class of its own: whichever registers first, the
// higher library's wrapper stays.
struct AWidgetClassDefaultRegistrar {
    AWidgetClassDefaultRegistrar(const char* className, AWidgetCreator creator, std::intptr_t userValue = 0) {
        if (FindWidgetClass(className) == nullptr) RegisterWidgetClass(className, AWidgetFactory{creator, userValue});
    }
};
