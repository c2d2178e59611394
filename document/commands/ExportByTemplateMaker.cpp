#include "document/commands/ExportByTemplateMaker.h"

namespace {

AExportByTemplateMaker& TheMaker() {
    static AExportByTemplateMaker maker = nullptr;
    return maker;
}

}  // namespace

AExportByTemplateMaker SetExportByTemplateMaker(AExportByTemplateMaker maker) {
    const AExportByTemplateMaker before = TheMaker();
    TheMaker() = maker;
    return before;
}

AExportByTemplateMaker GetExportByTemplateMaker() { return TheMaker(); }

ACommand* MakeExportByTemplateCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer,
                                      const std::string& templateText, std::int32_t askOptions,
                                      std::int32_t askFile) {
    AExportByTemplateMaker maker = TheMaker();
    return maker != nullptr ? maker(number, handler, layer, templateText, askOptions, askFile) : nullptr;
}

namespace {

ATemplateEditorMaker& TheEditorMaker() {
    static ATemplateEditorMaker maker = nullptr;
    return maker;
}

}  // namespace

ATemplateEditorMaker SetTemplateEditorMaker(ATemplateEditorMaker maker) {
    const ATemplateEditorMaker before = TheEditorMaker();
    TheEditorMaker() = maker;
    return before;
}

ACommand* MakeTemplateEditorCommand(std::int32_t number, ACommandHandler* handler, ALayer* layer) {
    ATemplateEditorMaker maker = TheEditorMaker();
    return maker != nullptr ? maker(number, handler, layer) : nullptr;
}
