/*
 * Holds one function pointer for each kind of command and makes a command by calling through it,
 * so that callers need not know the command classes. A setter replaces the pointer and answers the
 * earlier one, which lets a caller put it back later. Asking for a command with no maker installed
 * gives null.
 */
#include "document/commands/ExportByTemplateMaker.h"

namespace {

// The one installed maker of each kind.
template <class Maker>
Maker& Installed() {
    // Each maker type has its own static here, so the three pointer types must stay different: two
    // aliases with the same signature would share one slot.
    static Maker maker = nullptr;
    return maker;
}

template <class Maker>
Maker Install(Maker maker) {
    const Maker before = Installed<Maker>();
    Installed<Maker>() = maker;
    return before;
}

}  // namespace

AExportByTemplateMaker SetExportByTemplateMaker(AExportByTemplateMaker maker) { return Install(maker); }

AExportByTemplateMaker GetExportByTemplateMaker() { return Installed<AExportByTemplateMaker>(); }

ACommand* MakeExportByTemplateCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer,
                                      const std::string& templateText, std::int32_t askOptions,
                                      std::int32_t askFile) {
    AExportByTemplateMaker maker = Installed<AExportByTemplateMaker>();
    return maker != nullptr ? maker(number, handler, layer, templateText, askOptions, askFile) : nullptr;
}

ATemplateEditorMaker SetTemplateEditorMaker(ATemplateEditorMaker maker) { return Install(maker); }

ACommand* MakeTemplateEditorCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer) {
    ATemplateEditorMaker maker = Installed<ATemplateEditorMaker>();
    return maker != nullptr ? maker(number, handler, layer) : nullptr;
}

ADXFImportMaker SetDXFImportMaker(ADXFImportMaker maker) { return Install(maker); }

ACommand* MakeDXFImportCommand(std::int32_t number, ALayer* layer, AFile* file) {
    ADXFImportMaker maker = Installed<ADXFImportMaker>();
    return maker != nullptr ? maker(number, layer, file) : nullptr;
}
