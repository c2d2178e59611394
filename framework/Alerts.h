// Modal alerts through the kit's alert windows.  Texts are shown literally.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The kit's stock information alert; answers the kit's answer.
int InfoAlert(const std::string& text);
// A one-button "OK" alert with an icon kind: 0 information, 2 warning,
// 3 critical.  Answers the kit's answer.
int OkAlert(const std::string& text, int iconKind);
int InfoOkAlert(const std::string& text);
int WarningOkAlert(const std::string& text);
int CriticalOkAlert(const std::string& text);

// The information alert with the text of a string resource of a module.
int InfoAlertResource(const std::string& module, const std::string& name);
// The kit's stock warning alert; true when the user confirmed.
bool WarningAlert(const std::string& text);
// The warning alert with the text of a string resource of a module.
bool WarningAlertResource(const std::string& module, const std::string& name);
// The kit's stock confirmation alert; answers the kit's answer (2 yes, 1 no,
// 3 cancel).
int ConfirmAlert(const std::string& text);

// Runs the alert window `name` of a module modally until one of its buttons
// ends it, closes it and answers the resource name of that button ("" when
// the resource file has no such alert).
std::string RunAlertWindow(const std::string& module, const std::string& name);

// The text of an error message by its id (the pool times 1000 plus the
// entry: pool 0 is "VelmoMessages", pool n "Pool<n>Messages" of module
// "ErrorsMod"), its "@" arguments as written; none when there is no such
// message.
std::optional<std::string> ErrorMessageText(std::int32_t messageId);
