#include "kit/dialogs/filew.h"

#include "kit/backend/dsply.h"
#include "kit/dialogs/DialogWindow.h"
#include "kit/objects/wgt.h"
#include "kit/widgets/ted.h"

#include <filesystem>

namespace {

namespace d = kit::dialogs::detail;

std::string CurrentDir() {
    std::string& dir = d::DS().currentDir;
    if (dir.empty()) {
        std::error_code ec;
        dir = std::filesystem::current_path(ec).string();
    }
    return dir;
}

std::optional<std::string> RunFileDialog(bool folder, const std::string& prompt, const std::string& initial,
                                         const FILEW_SearchPattern* pattern, int mode) {
    auto& records = d::DS().files;
    const std::size_t recordIndex = records.size();
    kit::dialogs::FileRecord record;
    record.folder = folder;
    record.mode = mode;
    record.prompt = prompt;
    record.initialName = initial;
    if (pattern) record.filters = pattern->filters;
    records.push_back(record);

    const kit::Point screen = DSPLY_QueryExt();
    const int width = 420, height = 130;
    const kit::Rect box{static_cast<std::int16_t>((screen.x - width) / 2),
                        static_cast<std::int16_t>((screen.y - height) / 2), width, height};
    d::DialogBuilder builder(folder ? "FolderDialog" : "FileDialog", prompt, box, {1, 0, false});
    builder.Area("Prompt*TArea", prompt, {16, 12, width - 32, 18});
    kit::Widget* field = builder.Field("Name*TField", initial, {16, 40, width - 32, 22});
    // The person types the name at once; a proposed name is replaced by it.
    WGT_StealFocus(field);
    TED_SelectAll(field);
    kit::Widget* cancel = builder.Button("Cancel*TButton", "Cancel", 0, {width - 176, height - 40, 72, 24});
    kit::Widget* ok = builder.Button("Ok*TButton", folder ? "Choose" : (mode == FILEW_Save ? "Save" : "Open"), 1,
                                     {width - 88, height - 40, 72, 24});
    kit::Window* window = builder.window;

    int value = 0;
    std::string chosen;
    try {
        std::optional<kit::dialogs::FileAnswer> answer = d::TakeFileAnswer(prompt);
        if (!answer &&
            d::AskScript(kit::Need::File, std::string(folder ? "the folder dialog \"" : "the file dialog \"") + prompt +
                                              "\""))
            answer = d::TakeFileAnswer(prompt);
        if (answer) {
            records[recordIndex].answered = true;
            if (answer->path) {
                field->text = *answer->path;
                d::Click(window, ok);
            } else {
                d::Click(window, cancel);
            }
        } else if (d::Headless()) {
            d::Click(window, cancel);
        }
        value = d::Run(window);
        chosen = field->text;
        d::Close(window);
        if (!d::Headless()) records[recordIndex].answered = true;
    } catch (...) {
        d::Close(window);
        throw;
    }
    if (value != 1 || chosen.empty()) return std::nullopt;

    std::filesystem::path path(chosen);
    if (path.is_relative()) path = std::filesystem::path(CurrentDir()) / path;
    path = path.lexically_normal();
    const std::string result = path.string();
    records[recordIndex].answer = result;
    d::DS().currentDir = folder ? result : path.parent_path().string();
    return result;
}

}  // namespace

void FILEW_ResetSearchPattern(FILEW_SearchPattern* pattern) {
    if (pattern) pattern->filters.clear();
}

void FILEW_SearchPatternAddFilter(FILEW_SearchPattern* pattern, const std::string& description,
                                  const std::string& glob, const std::string& kind) {
    if (pattern) pattern->filters.push_back({description, glob, kind});
}

std::optional<std::string> FILEW_GetFileName(const std::string& prompt, const std::string& initialName,
                                             const FILEW_SearchPattern* pattern, int mode) {
    return RunFileDialog(false, prompt, initialName, pattern, mode);
}

std::optional<std::string> FILEW_GetDirectoryName(const std::string& prompt, int) {
    return RunFileDialog(true, prompt, {}, nullptr, FILEW_Open);
}

void FILEW_SetCurrentDir(const std::string& folder) { d::DS().currentDir = folder; }

std::string FILEW_GetCurrentDir() { return CurrentDir(); }
