// Queued answers for the kit's dialogs and the records of what they showed.
// The test driver (kit/testing) and the script player fill the queues.
#pragma once

#include "kit/dialogs/filew.h"
#include "kit/draw/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace kit::dialogs {

// An answer for the next alert: a button's value, or a button's label when
// `button` is not empty.
struct AlertAnswer {
    int value = 0;
    std::string button;
};

// An answer for the next file or folder dialog whose prompt is `prompt`
// (any prompt when empty); no path means Cancel.
struct FileAnswer {
    std::string prompt;
    std::optional<std::string> path;
};

// A choice for the next pop-up menu: an item by label, or by number; neither
// dismisses the menu.
struct PopUpAnswer {
    std::optional<std::string> label;
    std::optional<int> id;
};

struct AlertRecord {
    int kind = 0;
    int icon = 0;
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    int answer = 0;
    bool answered = false;  // false: nobody answered and the cancel button ended it
};

struct FileRecord {
    bool folder = false;
    int mode = FILEW_Open;
    std::string prompt;
    std::string initialName;
    std::vector<FILEW_Filter> filters;
    std::optional<std::string> answer;  // the path answered; none when cancelled
    bool answered = false;
};

struct PopUpRecord {
    std::vector<std::string> labels;  // the items shown (separators as "-")
    int chosenId = -1;
    std::string chosenLabel;
    bool answered = false;
    kit::Rect box;  // where it showed on the screen
};

void QueueAlertAnswer(const AlertAnswer& answer);
void QueueFileAnswer(const FileAnswer& answer);
void QueuePopUpAnswer(const PopUpAnswer& answer);
std::size_t QueuedAlertAnswers();
std::size_t QueuedFileAnswers();
std::size_t QueuedPopUpAnswers();

const std::vector<AlertRecord>& Alerts();
const std::vector<FileRecord>& FileDialogs();
const std::vector<PopUpRecord>& PopUps();
void ClearRecords();

}  // namespace kit::dialogs
