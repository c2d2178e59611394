/*
 * Turns a kind number into the settings of a file object: creator and type codes, dialog filters
 * and default extension all come from one row of a constant table. A menu command number is first
 * mapped to a kind by KindForCommand, and the constructor then picks the row. The rows must stay
 * in the order of the kind constants in the header, because the kind is used directly as the
 * index.
 */
#include "document/layers/ALoomwrightFile.h"

#include <string>

#include "kit/dialogs/filew.h"

namespace {

constexpr std::uint32_t kCreator = AFourCharCode("LWKr");
constexpr std::uint32_t kText = AFourCharCode("TEXT");

std::string CodeText(std::uint32_t code) {
    if (code == 0) return {};
    std::string text(4, ' ');
    // The highest byte comes first: 0x54455854 is shifted by 24, 16, 8 and 0 and gives "TEXT".
    for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

struct Kind {
    std::uint32_t creator;
    std::uint32_t type;
    const char* label;  // null: only "All Files (*.*)"
    const char* pattern;
    const char* extension;
};

// Indexed by kind.
constexpr Kind kKinds[] = {
    {kCreator, AFourCharCode("LWkd"), "Velmo Projects (*.lwb)", "*.lwb", "lwb"},
    {kCreator, kText, "Export Files (*.exp)", "*.exp", "exp"},
    {kCreator, kText, "Template Files (*.met)", "*.met", "met"},
    {0, kText, nullptr, nullptr, nullptr},
    {kCreator, kText, "DXF Files (*.dxf)", "*.dxf", "dxf"},
    {kCreator, kText, nullptr, nullptr, nullptr},
    {kCreator, kText, "Variables Files (*.var)", "*.var", "var"},
};

}  // namespace

ALoomwrightFile::ALoomwrightFile(std::int32_t kind) {
    // This must come before the table access, which has no bounds check of its own.
    if (kind < 0 || kind > kGlobalVariables) kind = kAnyText;
    const Kind& k = kKinds[kind];
    FILEW_ResetSearchPattern(&fSearchPattern);
    SetFileKind(k.creator, k.type);
    if (k.label != nullptr) {
        FILEW_SearchPatternAddFilter(&fSearchPattern, k.label, k.pattern, CodeText(k.type));
        FILEW_SearchPatternAddFilter(&fSearchPattern, "All Files (*.*)", "*.*", CodeText(k.type));
        SetDefaultExtension(k.extension);
    } else {
        // A plain text or any file: the dialog offers every file, of no type.
        FILEW_SearchPatternAddFilter(&fSearchPattern, "All Files (*.*)", "*.*", CodeText(0));
    }
}

std::int32_t ALoomwrightFile::KindForCommand(std::int32_t number) {
    switch (number) {
    case 185:
        return kGlobalVariables;
    case 1525:
        return kAnyFile;
    case 15151:
    case 15351:
    case 15352:
        return kLayerExport;
    case 15152:
        return kDXF;
    case 15355:
        return kTemplate;
    // A number not listed above, known or not, asks for a project.
    default:
        return kProject;
    }
}
