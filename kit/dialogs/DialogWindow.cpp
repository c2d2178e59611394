/*
 * Builds modal windows, turns clicks and keys in them into an integer answer, and keeps the queues
 * of prepared answers and the records of dialogs. DialogBuilder makes the window and enters its
 * DialogKeys in the shared state DS(); Run then blocks until ButtonProc or WindowProc passes an
 * answer to WIN_ModalReturn. Close must follow Run, since it removes the entry and ends the
 * window. The Click functions feed the same path with queued events, so a scripted click is
 * handled by the same procedures as a real one.
 */
#include "kit/dialogs/DialogWindow.h"

#include "kit/objects/Backend.h"
#include "kit/dialogs/internal.h"
#include "kit/events/internal.h"
#include "kit/objects/internal.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/widgets/tbut.h"
#include "kit/widgets/ted.h"

namespace kit::dialogs::detail {
namespace {

// The answer of a kit dialog's button rides in its client field (its value
// is its look: pressed or not).
int ButtonAnswer(const Widget* button) { return static_cast<int>(reinterpret_cast<std::intptr_t>(button->client)); }

// A button of a kit dialog: a click (press, then release over the button)
// ends the run with the button's answer.
std::intptr_t ButtonProc(Object* object, int code) {
    Widget* button = object->AsWidget();
    if (code != kNfyPress || !button) return object->DefaultNotify(code);
    // The button looks pressed while the pointer holds it down over it.
    const auto show = [button](bool pressed) {
        // Redraws on a change of look only, as the tracking loop calls this for each event that is
        // not idle.
        if ((button->value != 0) == pressed) return;
        button->value = pressed ? 1 : 0;
        WGT_Inval(button, nullptr);
    };
    // True from the start because the press came from over the button: if tracking ends with no
    // further position, it still counts as a click.
    bool inside = true;
    show(true);
    EVENT_TrackDownBegin(button);
    while (EVENT_TrackDown()) {
        if (EVENT_GetType() == kEvIdle) continue;
        const Point p = WGT_QueryUserEventLoc(button);
        // The right and lower edges are outside: a button 80 wide takes x from 0 to 79.
        inside = p.x >= 0 && p.y >= 0 && p.x < button->box.w && p.y < button->box.h;
        show(inside);
    }
    EVENT_TrackDownEnd();
    show(false);
    // The answer is given after tracking has ended and the button looks released. Letting go
    // outside gives no answer, and the dialog runs on.
    if (inside) WIN_ModalReturn(button->GetWindow(), ButtonAnswer(button));
    return 1;
}

void MoveFocus(Window* window, const std::vector<Widget*>& order, int step) {
    const int count = static_cast<int>(order.size());
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (order[static_cast<std::size_t>(i)] == window->focus) at = i;
    // When the focus is on no widget of the order, the search starts just outside it: with three
    // widgets, Tab starts at -1 and reaches 0, Shift+Tab starts at 3 and reaches 2.
    const int start = at >= 0 ? at : (step > 0 ? -1 : count);
    for (int tried = 1; tried <= count; ++tried) {
        // The remainder of a negative number is negative in C++, hence the added count: from 0
        // back by one of three, (-1 % 3 + 3) % 3 = 2. Each widget is tried at most once, so if all
        // are disabled or hidden the loop ends and the focus stays.
        const int next = ((start + step * tried) % count + count) % count;
        Widget* w = order[static_cast<std::size_t>(next)];
        if (!w->IsEffectivelyEnabled() || !w->visible) continue;
        WGT_GainFocus(w);
        if (w->ClassName() == "textfield") TED_SelectAll(w);
        return;
    }
}

std::intptr_t WindowProc(Object* object, int code) {
    Widget* w = object->AsWidget();
    Window* window = w ? w->AsWindow() : nullptr;
    // A window without an entry, such as one that Close has already taken out, gets the default
    // handling.
    auto it = window ? DS().keys.find(window) : DS().keys.end();
    if (it == DS().keys.end()) return object->DefaultNotify(code);
    // A copy, so that the answers and the tab order stay valid even if the map entry goes away
    // during the calls below.
    const DialogKeys keys = it->second;
    switch (code) {
        case kNfyKey: {
            const int key = EVENT_KbUserGetCode();
            if (key == kKeyReturn || key == kKeyEnter || key == kKeyCtrlReturn) {
                WGT_KeyHandled(window);
                WIN_ModalReturn(window, keys.defaultValue);
                return 1;
            }
            if (key == kKeyTab && !keys.tabOrder.empty()) {
                WGT_KeyHandled(window);
                MoveFocus(window, keys.tabOrder, (EVENT_KbUserGetMods() & kModShift) ? -1 : 1);
                return 1;
            }
            if (key == kKeyEscape) {
                WGT_KeyHandled(window);
                WIN_ModalReturn(window, keys.cancelValue);
                return 1;
            }
            // Other keys, and Tab when there is no tab order, are not marked as handled.
            return 0;
        }
        case kNfyClose:
            WIN_ModalReturn(window, keys.cancelValue);
            return 1;
        case kNfyPress: {
            const Point p = EVENT_GetCurAbsLoc();
            // Both the point and window->box are in screen coordinates here, unlike the positions
            // that QueueClickAt takes.
            if (keys.outsideCancels && !window->box.Contains(p)) WIN_ModalReturn(window, keys.cancelValue);
            return 1;
        }
        default:
            return object->DefaultNotify(code);
    }
}

// The widget's middle relative to the window: a widget 60 wide at screen x 140 in a window at 100
// gives 140 - 100 + 30 = 70.
Point Centre(Widget* w) {
    Point p = w->AbsOrigin();
    Window* window = w->GetWindow();
    return {static_cast<std::int16_t>(p.x - window->box.x + w->box.w / 2),
            static_cast<std::int16_t>(p.y - window->box.y + w->box.h / 2)};
}

void QueueClickAt(Window* window, Point pos) {
    Event press;
    press.type = kEvPress;
    press.window = window;
    press.pos = pos;
    press.button = 1;
    Event release = press;
    release.type = kEvRelease;
    // Each event goes to the head of the queue, so the release is posted first and the press ends
    // up before it.
    kit::detail::PostEventFront(release);
    kit::detail::PostEventFront(press);
}

}  // namespace

DialogState& DS() {
    // Allocated once and never deleted, so the state is still there for code that runs during
    // static destruction.
    static auto* state = new DialogState;
    return *state;
}

DialogBuilder::DialogBuilder(const std::string& name, const std::string& title, Rect box, const DialogKeys& keys) {
    auto w = std::make_unique<Window>();
    w->resName = name;
    w->label = title;
    w->iconLabel = title;
    w->box = box;
    w->resBox = box;
    w->mode = 1;
    w->flags |= kFlagUnlisted;
    w->proc = &WindowProc;
    window = kit::detail::AdoptWindow(std::move(w));
    // The raw pointer is the key of the entry, so it must be removed before the window's memory
    // can go; Close does that.
    DS().keys[window] = keys;
}

Widget* DialogBuilder::Area(const std::string& name, const std::string& text, Rect box) {
    auto w = MakeWidget("textarea");
    w->resName = name;
    w->label = text;
    w->text = text;
    w->box = w->resBox = box;
    return window->Add(std::move(w));
}

Widget* DialogBuilder::Field(const std::string& name, const std::string& text, Rect box) {
    auto w = MakeWidget("textfield");
    w->resName = name;
    w->text = text;
    w->box = w->resBox = box;
    return window->Add(std::move(w));
}

Widget* DialogBuilder::Button(const std::string& name, const std::string& label, int value, Rect box,
                              bool enabled) {
    auto w = MakeWidget("button");
    w->resName = name;
    w->label = label;
    // The number itself is stored in the pointer, with nothing allocated; ButtonAnswer casts it
    // back, and negative values survive the round trip.
    w->client = reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
    // The button that gives the same answer as Return gets the default look, so the look and the
    // key agree.
    w->style = value == DS().keys[window].defaultValue ? kButtonDefault : kButtonPush;
    w->enabled = enabled;
    w->box = w->resBox = box;
    w->proc = &ButtonProc;
    return window->Add(std::move(w));
}

void SetTabOrder(Window* window, std::vector<Widget*> order) {
    // Does nothing for a window without an entry. The widgets are kept as bare pointers and must
    // live as long as the entry is used.
    auto it = DS().keys.find(window);
    if (it != DS().keys.end()) it->second.tabOrder = std::move(order);
}

void Click(Window* window, Widget* widget) { QueueClickAt(window, Centre(widget)); }

void ClickAt(Window* window, Point pos) { QueueClickAt(window, pos); }

void ClickOutside(Window* window) { QueueClickAt(window, {-2, -2}); }

int Run(Window* window) { return WIN_ModalProcess(window); }

void Close(Window* window) {
    // The entry goes first, so a notification that arrives while the window is ending finds none
    // and gets the default handling.
    DS().keys.erase(window);
    WIN_SelfTerminate(window);
}

bool Headless() { return !CurrentBackend().Interactive(); }

bool AskScript(Need need, const std::string& what) {
    InputSupplier* script = GetInputSupplier();
    if (!script) return false;
    if (script->Supply(need)) return true;
    throw NoInput("the script does not answer " + what);
}

std::optional<AlertAnswer> TakeAlertAnswer() {
    auto& q = DS().alertAnswers;
    if (q.empty()) return std::nullopt;
    AlertAnswer a = q.front();
    q.pop_front();
    return a;
}

std::optional<FileAnswer> TakeFileAnswer(const std::string& prompt) {
    auto& q = DS().fileAnswers;
    // Takes the oldest answer that fits, and an empty prompt fits any dialog. With answers for
    // "Open" and "" queued, a dialog "Save" takes the second, and the one for "Open" stays in its
    // place.
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (it->prompt.empty() || it->prompt == prompt) {
            FileAnswer a = *it;
            q.erase(it);
            return a;
        }
    }
    return std::nullopt;
}

std::optional<PopUpAnswer> TakePopUpAnswer() {
    auto& q = DS().popUpAnswers;
    if (q.empty()) return std::nullopt;
    PopUpAnswer a = q.front();
    q.pop_front();
    return a;
}

}  // namespace kit::dialogs::detail

namespace kit::dialogs {

using detail::DS;

void QueueAlertAnswer(const AlertAnswer& answer) { DS().alertAnswers.push_back(answer); }
void QueueFileAnswer(const FileAnswer& answer) { DS().fileAnswers.push_back(answer); }
void QueuePopUpAnswer(const PopUpAnswer& answer) { DS().popUpAnswers.push_back(answer); }
std::size_t QueuedAlertAnswers() { return DS().alertAnswers.size(); }
std::size_t QueuedFileAnswers() { return DS().fileAnswers.size(); }
std::size_t QueuedPopUpAnswers() { return DS().popUpAnswers.size(); }
const std::vector<AlertRecord>& Alerts() { return DS().alerts; }
const std::vector<FileRecord>& FileDialogs() { return DS().files; }
const std::vector<PopUpRecord>& PopUps() { return DS().popUps; }

void ClearRecords() {
    DS().alerts.clear();
    DS().files.clear();
    DS().popUps.clear();
}

}  // namespace kit::dialogs

namespace kit::detail {

void ResetDialogs() {
    auto& s = dialogs::detail::DS();
    // The current folder is saved first because the assignment clears the whole state, the key
    // entries of open windows included.
    const std::string dir = s.currentDir;
    s = dialogs::detail::DialogState{};
    s.currentDir = dir;
}

}  // namespace kit::detail
