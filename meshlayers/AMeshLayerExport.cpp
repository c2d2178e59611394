// The fixed-layout mesh export: the counts, the node lines and the element
// lines with optional titles and parameter values, in the text that the
// mesh text import reads back; and its dialog "dExportDBox".
#include "meshlayers/AMeshLayer.h"

#include <charconv>
#include <ostream>
#include <string>
#include <vector>

#include "document/project/AMeshDocument.h"
#include "expression/AExpression.h"
#include "expression/ExpressionValues.h"
#include "framework/ADialogBox.h"
#include "framework/AOIWidget.h"
#include "framework/AProgressDialog.h"
#include "framework/base/ADataHandler.h"
#include "framework/base/NumberText.h"
#include "geometry/AElement.h"
#include "kit/events/event.h"

namespace {

constexpr const char* kModule = "Mesh";
constexpr const char* kDialog = "dExportDBox";
constexpr const char* kProgressTitle = "Mesh Export in progress...";
// The significant digits of coordinates and parameter values.
constexpr int kDigits = 9;
// Each of the two loops fills half of the progress bar.
constexpr double kLoopShare = 50.0;

// The separator that stands for one tab.
bool IsTabName(const std::string& separator) {
    // Only the exact two characters "^t" or "^T" stand for a tab; a longer text such as "^t^t" is
    // not translated and separates the fields as it is.
    return separator.size() == 2 && separator[0] == '^' && (separator[1] == 't' || separator[1] == 'T');
}

// Appends a decimal integer.
void PutInteger(std::string& line, std::int64_t n) {
    // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so the buffer always
    // suffices and the error code can be ignored.
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, n);
    (void)error;
    // to_chars writes no terminating zero, so the append has to be bounded by the returned end.
    line.append(digits, end);
}

// Appends a real with nine significant digits, in the shorter of the fixed
// and exponent forms, without trailing zeros.
void PutReal(std::string& line, double x) { line += numtext::PrintGeneral(x, 0, kDigits); }

// The parameters of one side of the mesh: their names, expressions and
// handlers in the layer's order.
struct SideParameters {
    // The three lists run in parallel: one index names the same parameter in each. The pointers
    // are borrowed and not deleted here, and an expression may be null, which the writing loops
    // test for.
    std::vector<std::string> names;
    std::vector<AExpression*> expressions;
    std::vector<ADataHandler*> handlers;

    SideParameters(AMeshLayer& layer, std::int32_t mask) {
        const std::int32_t count = layer.CountParameters(mask);
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            layer.GetParameterName(name, mask, i);
            names.push_back(name);
            expressions.push_back(layer.GetParameterExpression(mask, i));
            handlers.push_back(layer.GetParameterHandler(mask, i));
        }
    }
    std::int32_t Count() const { return static_cast<std::int32_t>(names.size()); }
};

// A parameter value: reals as coordinates are, other types by their
// handler; special values by their names.
void PutValue(std::string& line, const GeneralValue& value, ADataHandler* handler, AEvaluateContext& context) {
    // The special test comes first, so a special value is written by its name whatever type it
    // carries.
    if (value.IsSpecial()) {
        line += ADataHandler::SpecialValueText(value);
    } else if (value.Type() == valuetype::kReal) {
        PutReal(line, value.RealValue());
    } else if (value.Type() == valuetype::kInteger) {
        PutInteger(line, value.IntegerValue());
    } else {
        // The parameter's own handler goes before the value's. With neither, the text stays a
        // default GeneralValue and nothing is formatted.
        ADataHandler* own = handler != nullptr ? handler : value.Handler();
        GeneralValue text;
        if (own != nullptr) own->Format(value, text, &context, nullptr);
        line += expr::TextOf(text);
    }
}

}  // namespace

// --- Dialog ---

std::int32_t AMeshLayer::ExportOptions(std::int32_t& kind) {
    // The kind is 0 whether the dialog is confirmed or cancelled. A return of 1 means that the
    // confirmed settings wait in pendingExport_ until WriteExport takes them.
    kind = 0;
    std::unique_ptr<AMeshLayerExportInfo> info;
    if (ExportDialog(info) == 0) return 0;
    pendingExport_ = std::move(info);
    return 1;
}

// Returns 1 with the chosen settings in info, already stored in the project, or 0 with info null
// when the dialog is not confirmed.
std::int32_t AMeshLayer::ExportDialog(std::unique_ptr<AMeshLayerExportInfo>& info) {
    info = std::make_unique<AMeshLayerExportInfo>(*this);
    // The destructor closes the dialog on each way out, the cancelled return and an exception
    // among them.
    struct Closer {
        ADialogBox* dialog;
        ~Closer() { dialog->Close(0); }
    } closer{new ADialogBox(nullptr, 0, kModule, kDialog)};
    ADialogBox& dialog = *closer.dialog;
    dialog.OpenWindow();
    // These children have no counterpart among the settings of AMeshLayerExportInfo, so they are
    // hidden rather than shown without effect.
    for (const char* unused : {"Template*Panel", "Diff*TButton", "Diff*TArea", "Wrap*Panel"}) dialog.HideChild(unused);
    dialog.SetButtonSelected("SelectionOnly", info->selectionOnly);
    dialog.SetButtonSelected("Titles", info->titles);
    dialog.SetButtonSelected("Data", info->parameters);
    dialog.SetFieldText("ElemPrefix", info->elementPrefix);
    dialog.SetFieldText("NodePrefix", info->nodePrefix);
    // One of the four separator buttons is on.
    static const char* const kSeparators[] = {"Tab", "Space", "Comma", "Other"};
    // The handlers run later, inside RunModal, so they take the name by value; the names live in a
    // static array and the dialog outlasts the modal loop. A click clears the other three and then
    // sets its own button, which also keeps a button on when it is clicked again.
    for (const char* one : kSeparators) {
        dialog.SetChildHandler(std::string(one) + "*TButton", &dialog,
                               AChildAction([&dialog, one](AOIWidget*, std::intptr_t) {
                                   for (const char* other : kSeparators) {
                                       if (other != one) dialog.SetButtonSelected(other, 0);
                                   }
                                   dialog.SetButtonSelected(one, 1);
                               }),
                               AOIWidget::kChildClick);
    }
    // The first character alone picks the name. An empty separator reads as '\0' and "^t" begins
    // with '^', so both come out as "Other".
    const char first = info->separator.empty() ? '\0' : info->separator[0];
    const char* chosen = first == '\t' ? "Tab" : first == ' ' ? "Space" : first == ',' ? "Comma" : "Other";
    for (const char* one : kSeparators) dialog.SetButtonSelected(one, one == chosen ? 1 : 0);
    dialog.SetFieldText("Other", chosen == kSeparators[3] ? info->separator : std::string());
    // Leaving here comes before StoreInto, so a cancelled dialog changes none of the project's
    // settings.
    if (dialog.RunModal() != 1) {
        info.reset();
        return 0;
    }
    info->selectionOnly = dialog.IsButtonSelected("SelectionOnly") != 0 ? 1 : 0;
    info->titles = dialog.IsButtonSelected("Titles") != 0 ? 1 : 0;
    info->parameters = dialog.IsButtonSelected("Data") != 0 ? 1 : 0;
    dialog.GetFieldText("ElemPrefix", info->elementPrefix);
    dialog.GetFieldText("NodePrefix", info->nodePrefix);
    // The text of "Other" is also taken when no button is on. It is kept as typed: "^t" stays two
    // characters in the settings and becomes a tab only in WriteMeshExport.
    if (dialog.IsButtonSelected("Tab") != 0) {
        info->separator = "\t";
    } else if (dialog.IsButtonSelected("Comma") != 0) {
        info->separator = ",";
    } else if (dialog.IsButtonSelected("Space") != 0) {
        info->separator = " ";
    } else {
        dialog.GetFieldText("Other", info->separator);
    }
    // The project is updated before any text is written, so the next dialog opens with these
    // choices whatever becomes of this export.
    info->StoreInto(*this);
    return 1;
}

// --- Writing ---

void AMeshLayer::WriteExport(std::ostream& out, std::int32_t, std::int32_t, std::int32_t) {
    // The move leaves pendingExport_ null, so confirmed settings serve one export. A later call
    // without a dialog passes null and gets the project's settings.
    WriteMeshExport(out, std::move(pendingExport_));
}

void AMeshLayer::WriteMeshExport(std::ostream& out, std::unique_ptr<AMeshLayerExportInfo> info) {
    if (!info) info = std::make_unique<AMeshLayerExportInfo>(*this);
    const bool selectionOnly = info->selectionOnly != 0;
    const bool titles = info->titles != 0;
    const bool parameters = info->parameters != 0;
    const std::string sep = IsTabName(info->separator) ? std::string("\t") : info->separator;
    // The prefix brings its own separator: "E" and "," give "E,", while an empty prefix adds
    // nothing and the line starts with the number. ImportMesh raises an error for a node line that
    // starts with a character other than 'N', or an element line with one other than 'E'.
    const std::string elementPrefix = info->elementPrefix.empty() ? std::string() : info->elementPrefix + sep;
    const std::string nodePrefix = info->nodePrefix.empty() ? std::string() : info->nodePrefix + sep;
    info.reset();

    if (auto* project = dynamic_cast<AMeshDocument*>(GetNextHandler())) project->RedrawAll();
    struct Closer {
        AProgressDialog* dialog;
        ~Closer() { dialog->Close(0); }
    } closer{new AProgressDialog(kProgressTitle, 1, 0)};
    AProgressDialog& progress = *closer.dialog;
    EVENT_ProcessPending();

    // Both masks include the layer parameters, so each of these gets a column on the node lines
    // and another on the element lines.
    const SideParameters nodeSide(*this, kLayerParameters | kNodeParameters);
    const SideParameters elementSide(*this, kLayerParameters | kElementParameters);
    const std::int32_t nodeCount = mesh_.NodeCount();
    const std::int32_t elementCount = mesh_.ElementCount();
    // This context serves the handlers' formatting in PutValue; NodeValue and ElementValue are not
    // given it.
    AEvaluateContext context = GetEvaluateContext();
    SetEvaluateContext(&context, 0, 0);

    std::string text;
    progress.SetRange(0.0, nodeCount, kLoopShare);
    // This line and the titles start with '#', which lets ImportMesh skip them on its way to the
    // counts.
    if (selectionOnly) text += "# Partial mesh!\n";
    if (titles) {
        text += "# Elements count" + sep + "Nodes count";
        if (parameters) text += sep + "Number of Element Parameters" + sep + "Number of Node Parameters";
        text += "\n";
    }
    // Elements come before nodes, the order in which ImportMesh reads them. It reads as many lines
    // as these counts say, so they must follow the same selection rule as the loops below. Two
    // elements, four nodes, one element parameter and no node parameter give "2 4 1 0" with a
    // space as separator; the import ignores the last two.
    PutInteger(text, selectionOnly ? mesh_.SelectedElementCount() : elementCount);
    text += sep;
    PutInteger(text, selectionOnly ? mesh_.SelectedNodeCount() : nodeCount);
    if (parameters) {
        text += sep;
        PutInteger(text, elementSide.Count());
        text += sep;
        PutInteger(text, nodeSide.Count());
    }
    text += "\n\n";
    if (titles) {
        // The "#" takes the place of the line prefix, so with a prefix set the titles stand over
        // their columns.
        text += "#" + sep + "Node No." + sep + "x Pos" + sep + "yPos";
        if (parameters) {
            for (const std::string& name : nodeSide.names) text += sep + name;
        }
        text += "\n";
    }
    out << text;

    const std::vector<AGraphicNode*>& nodes = mesh_.Nodes();
    for (std::int32_t i = 0; i < nodeCount && !progress.AbortRequested(); ++i) {
        progress.SetValue(i, 0);
        AGraphicNode* node = nodes[static_cast<std::size_t>(i)];
        // The numbers written are the nodes' own, not positions in the output, so leaving nodes
        // out does not renumber the rest.
        if (selectionOnly && node->IsSelected() == 0) continue;
        text = nodePrefix;
        PutInteger(text, node->GetNumber());
        text += sep;
        PutReal(text, node->Position().x);
        text += sep;
        PutReal(text, node->Position().y);
        if (parameters) {
            for (std::int32_t p = 0; p < nodeSide.Count(); ++p) {
                // The separator goes out before the null test, so a parameter without an
                // expression leaves an empty field and later columns keep their places:
                // "N,7,1.5,2,,3" when the first of two has none.
                text += sep;
                AExpression* expression = nodeSide.expressions[static_cast<std::size_t>(p)];
                if (expression == nullptr) continue;
                PutValue(text, mesh_.NodeValue(expression, node, GetDocument()),
                         nodeSide.handlers[static_cast<std::size_t>(p)], context);
            }
        }
        text += "\n";
        out << text;
    }

    // The second loop counts from 0 again and fills the other half of the bar.
    progress.SetRange(0.0, elementCount, kLoopShare);
    if (titles) {
        text = "\n#" + sep + "Elem No.";
        // Without elements there are no node columns to name.
        const std::int16_t corners = elementCount > 0 ? mesh_.GetElement(0)->NodeCount() : 0;
        // The first element sets the number of node titles: a triangle gives "Node-1" to "Node-3".
        for (std::int16_t k = 1; k <= corners; ++k) text += sep + "Node-" + std::to_string(k);
        if (parameters) {
            for (const std::string& name : elementSide.names) text += sep + name;
        }
        text += "\n";
        out << text;
    }
    const std::vector<AGraphicElement*>& handles = mesh_.Elements();
    for (std::int32_t i = 0; i < elementCount && !progress.AbortRequested(); ++i) {
        progress.SetValue(i, 0);
        AGraphicElement* handle = handles[static_cast<std::size_t>(i)];
        if (selectionOnly && handle->IsSelected() == 0) continue;
        const AElement* element = handle->GetElement();
        text = elementPrefix;
        PutInteger(text, element->GetNumber());
        for (std::int16_t k = 0; k < element->NodeCount(); ++k) {
            text += sep;
            // Corners are written as node numbers, which ImportMesh looks up among the nodes
            // already read; the node lines therefore have to come first.
            PutInteger(text, element->GetNode(k)->GetNumber());
        }
        if (parameters) {
            for (std::int32_t p = 0; p < elementSide.Count(); ++p) {
                // As on the node lines, a missing expression still takes up its field.
                text += sep;
                AExpression* expression = elementSide.expressions[static_cast<std::size_t>(p)];
                if (expression == nullptr) continue;
                PutValue(text, mesh_.ElementValue(expression, handle, GetDocument()),
                         elementSide.handlers[static_cast<std::size_t>(p)], context);
            }
        }
        text += "\n";
        out << text;
    }
    out.flush();
}
