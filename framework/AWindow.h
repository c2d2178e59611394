// The wrapper of a kit window loaded from the resource file.
//
// Loading a window wraps all its children and records each child wrapper
// under its resource name, so that the program finds children by name and
// attaches handlers to them.  The window keeps the menu bar of the active
// window in the menu manager, passes keys to its document, handles the
// close box and the close command 1550, remembers a frame to reopen at,
// runs modally, and replaces the placeholders "@1" to "@4" in the texts of
// its text areas, buttons and fields.
//
// A window with a document (its next handler) records its children in the
// document instead of itself, so all windows of one document share one set
// of child names.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/ACommand.h"
#include "framework/Commands.h"
#include "framework/base/AMap.h"
#include "framework/AOIPanel.h"
#include "kit/objects/object.h"

class ADocument;

// What a child handler does with the child's wrapper and the value of its
// notification.
using AChildAction = std::function<void(AOIWidget* child, std::intptr_t value)>;

// A frame on the screen: position and size.
struct AWindowFrame {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    bool operator==(const AWindowFrame&) const = default;
};

class AWindow : public AOIPanel {
public:
    // The command that closes the window.
    static constexpr std::int32_t kCloseCommand = cmd::kClose;
    // The change code sent to the window's dependents when it closes.
    static constexpr std::int32_t kClosingChange = 11;

    // Loads the window (module, resource name) and wraps all its children.
    // With a parent window it becomes a child window of the parent's.
    AWindow(ACommandHandler* nextHandler, AWindow* parent, std::intptr_t unused, const std::string& module,
            const std::string& resourceName);
    // Deletes the handler records and forgets the children's names (in the
    // document too); the panel part deletes the child wrappers.
    ~AWindow() override;

    // Keys, activation, the close box and menu-bar choices (see the .cpp).
    std::intptr_t Notify(int code) override;
    // 1550 posts the closing of this window; other numbers go to the views.
    void DoMenuCommand(std::int32_t number) override;
    // The views' set-up, then the close command; a child window also sets up
    // its parent's items.
    void SetUpMenus() override;
    AWindow* GetWindow() override { return this; }
    AWindow* GetTopWindow() override { return this; }
    // Calls the handlers registered for the child's name whose kind mask
    // meets the notification's; 1 when one was called.
    int ChildNotify(const std::string& childName, AOIWidget* child, std::intptr_t value,
                    int kindMask) override;
    void Show() override;
    void Hide() override;

    // Prepares the window and places it on the screen (see the .cpp).
    virtual void OpenWindow();
    // The value the modal run ended with; 0 at once for a modeless window.
    virtual int RunModal();
    // Moves a place down and right by a title bar's height while another
    // open window of the same resource stands there, so that a second
    // window of a kind does not hide the first.
    static void StepClearOfTwins(kit::Window* window, int& x, int& y);
    virtual void BringToFront();
    virtual int OwnsActiveMenuBar();
    virtual int ClosesDocument() { return fClosesDocument; }
    // The status line: set only when the window's frame has one.
    virtual void SetStatusString(const std::string& text);
    virtual std::string GetStatusString();
    virtual void SetTitle(const std::string& label, const std::string& iconLabel);
    // The window's document took a new name (a save under another name):
    // the title shows it.  A window whose title says more than the name
    // (the layers window, a values window) keeps the rest.
    virtual void DocumentRenamed(const std::string& name);
    // Closes the window and deletes this wrapper.  Flag 1: the kit's own
    // close handling (the close box); 0: closed by the program.
    virtual void Close(int flag);
    // Closes through the document when there is one, else Close.  An error
    // brings the window to the front and passes on.
    virtual void CloseRequest(int flag);
    // Puts a handler for the child's name in front of those it has already.
    virtual void SetChildHandler(const std::string& childName, AObject* target, AChildAction action,
                                 int kindMask);
    // Shows the child while the toggle button is selected, hides it otherwise.
    virtual void LinkVisibilityToButton(const std::string& childName, const std::string& buttonName);
    virtual void ToggleLinkedChild(AOIWidget* button, std::intptr_t value);
    // Records a child wrapper under its resource name (in the document when
    // there is one), replacing an earlier one of the same name.
    virtual void RegisterChild(const std::string& name, AOIWidget* wrapper);
    // The wrapper recorded under a name (asking the document when there is
    // one); none when absent.
    virtual AOIWidget* FindChild(const std::string& name);
    // Whether the window's own map holds the name.
    virtual int HasChild(const std::string& name);
    // Replaces "@1" to "@4" in the texts of the text areas, buttons and
    // fields; areas and buttons start again from their first text.
    virtual void SubstitutePlaceholders(const std::string& p1, const std::string& p2, const std::string& p3,
                                        const std::string& p4);
    virtual int IsChildWindow() { return fChildWindow; }
    // The frame OpenWindow places the window at (width 0: none).
    virtual void SetFrame(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height);
    // The frame to store and hand back with SetFrame; a maximised window
    // reports 7/8 of its frame, offset by 1/16.
    virtual AWindowFrame GetFrame();
    virtual AWindow* GetParentWindow();
    virtual AWindow* GetOwnerWindow() { return GetParentWindow(); }
    virtual kit::Window* GetKitWindow();

    // Member functions as child handlers: the target's member is called.
    template <class T, class M>
        requires std::derived_from<T, M> && std::derived_from<T, AObject>
    void SetChildHandler(const std::string& childName, T* target, void (M::*member)(AOIWidget*, std::intptr_t),
                         int kindMask) {
        SetChildHandler(childName, target,
                        AChildAction([target, member](AOIWidget* child, std::intptr_t value) {
                            (target->*member)(child, value);
                        }),
                        kindMask);
    }
    // The same with this window as target.
    template <class M>
        requires std::derived_from<M, AWindow>
    void SetChildHandlerSelf(const std::string& childName, void (M::*member)(AOIWidget*, std::intptr_t),
                             int kindMask) {
        if (M* self = dynamic_cast<M*>(this)) SetChildHandler(childName, self, member, kindMask);
    }

    // The text a text area or button had when it was first asked for it:
    // the text that placeholders are substituted in.
    std::string FirstTextOf(AOIWidget* child);
    // The document of the window (its next handler), or none.
    ADocument* GetDocument() const;
    // Expires when the wrapper is deleted.
    std::weak_ptr<void> LifeToken() const { return fLife; }
    const AWindowFrame& SavedFrame() const { return fSavedFrame; }
    void SetClosesDocument(bool on) { fClosesDocument = on ? 1 : 0; }
    const std::string& GetModuleName() const { return fModuleName; }
    const std::string& GetResourceName() const { return fResourceName; }

protected:
    // One handler of a child name; records of one name form a chain, newest
    // first.
    struct HandlerRecord {
        AObject* target = nullptr;
        AChildAction action;
        int kindMask = 0;
        HandlerRecord* previous = nullptr;
    };

    // Makes the window's menu bar (a child window: its parent's) the active
    // one in the menu manager.
    void TakeMenuBar();
    // Forgets the names of the wrappers below the view in the document.
    void ForgetNamesInDocument(AView* view, ADocument* document);

    AWindowFrame fSavedFrame;
    std::string fModuleName;
    std::string fResourceName;
    std::int32_t fCloseEnabled = 1;
    std::int32_t fChildWindow = 0;
    std::int32_t fClosesDocument = 0;
    ANameMap<AOIWidget*> fChildren;
    ANameMap<HandlerRecord*> fChildHandlers;
    AIdMap<std::string> fVisibilityLinks;
    AIdMap<std::string> fFirstTexts;
    std::shared_ptr<int> fLife = std::make_shared<int>(0);
};

// The last modeless top-level window that became current; none at start.
extern AWindow* gCurrentWindow;

// Replaces "@1" to "@4" in the text by the four values: for each
// placeholder in turn, every occurrence from the start of the text.  A
// value is not searched again for its own placeholder, so the replacement
// ends even when a value holds it; the later placeholders are searched in
// what the earlier ones inserted.
std::string ReplacePlaceholders(std::string text, const std::string (&values)[4]);

// Replaces the placeholders in the child of that name: a text area or a
// button starting from its first text, and (with fields set) a text field
// in its current text.  Other children are left alone.
void SubstitutePlaceholdersIn(const std::string& name, AOIWidget* child, const std::string (&values)[4],
                              bool fields);

// Sets a text field's text: its current text once the field is ready,
// its initial text before.
void SetTextFieldText(kit::Widget* field, const std::string& text);

// Closes its window through CloseRequest (0).  A window gone meanwhile is
// left alone.
class ACloseWindowCommand : public ACommand {
public:
    ACloseWindowCommand(std::int32_t number, AWindow* window);
    void DoIt() override;

private:
    AWindow* fWindow;
    std::weak_ptr<void> fWindowLife;
};
