/*
 * Shows modal alerts and looks up error texts. The stock alerts hand a ready-made window to
 * ALRTW_Process, while OkAlert and RunAlertWindow make a window for one run and dispose of it
 * through a guard object. The resource variants load their text first and then take the same path
 * as the plain ones.
 */
#include "framework/Alerts.h"

#include "framework/AAlert.h"

#include "kit/dialogs/alrtw.h"
#include "kit/res/res.h"

int InfoAlert(const std::string& text) { return ALRTW_Process(ALRTW_DefInfoAlrtW, text); }

int OkAlert(const std::string& text, int iconKind) {
    kit::AlertWindow* alert = ALRTW_Create();
    // Disposed of however the alert ends, a raised error included.
    struct Disposer {
        kit::AlertWindow* alert;
        ~Disposer() {
            if (alert != nullptr) ALRTW_Terminate(alert);
        }
    } disposer{alert};
    ALRTW_SetInfo(alert, "OK", iconKind);
    ALRTW_Process(alert, text);
    // Cleared before the last call, so the disposer does not terminate the alert again. The answer
    // comes from ALRTW_Terminate, not from ALRTW_Process.
    disposer.alert = nullptr;
    return ALRTW_Terminate(alert);
}

int InfoOkAlert(const std::string& text) { return OkAlert(text, 0); }

int WarningOkAlert(const std::string& text) { return OkAlert(text, 2); }

int CriticalOkAlert(const std::string& text) { return OkAlert(text, 3); }

namespace {

// The answer of the stock warning alert's confirming button.
constexpr int kWarningConfirmed = 4;

}  // namespace

int InfoAlertResource(const std::string& module, const std::string& name) {
    return InfoAlert(STR_ResLoad(module, name, 0));
}

bool WarningAlert(const std::string& text) {
    return ALRTW_Process(ALRTW_DefWarningAlrtW, text) == kWarningConfirmed;
}

bool WarningAlertResource(const std::string& module, const std::string& name) {
    return WarningAlert(STR_ResLoad(module, name, 0));
}

int ConfirmAlert(const std::string& text) { return ALRTW_Process(ALRTW_DefConfirmAlrtW, text); }

std::string RunAlertWindow(const std::string& module, const std::string& name) {
    // The alert is closed however its run ends.
    struct Closer {
        AAlert* alert;
        ~Closer() { alert->Close(0); }
    } closer{new AAlert(nullptr, 0, module, name)};
    closer.alert->OpenWindow();
    closer.alert->RunModal();
    // The result is built before the closer's destructor closes the alert.
    return closer.alert->GetAnswer();
}

std::optional<std::string> ErrorMessageText(std::int32_t messageId) {
    // Only the low 16 bits count: 3012 gives entry 12 of "Pool3Messages", and 65537 wraps to 1.
    // Entry 0 is no message, so 2000 answers none.
    const auto id = static_cast<std::uint16_t>(messageId);
    const unsigned pool = id / 1000u;
    const unsigned entry = id % 1000u;
    if (entry == 0) return std::nullopt;
    const std::string list = pool == 0 ? std::string("VelmoMessages") : "Pool" + std::to_string(pool) + "Messages";
    return kit::res::StringListEntry("ErrorsMod", list, static_cast<int>(entry));
}
