#include "framework/Alerts.h"

#include "kit/dialogs/alrtw.h"

int InfoAlert(const std::string& text) { return ALRTW_Process(ALRTW_DefInfoAlrtW, text); }

int OkAlert(const std::string& text, int iconKind) {
    kit::AlertWindow* alert = ALRTW_Create();
    ALRTW_SetInfo(alert, "OK", iconKind);
    ALRTW_Process(alert, text);
    return ALRTW_Terminate(alert);
}

int InfoOkAlert(const std::string& text) { return OkAlert(text, 0); }

int WarningOkAlert(const std::string& text) { return OkAlert(text, 2); }

int CriticalOkAlert(const std::string& text) { return OkAlert(text, 3); }
