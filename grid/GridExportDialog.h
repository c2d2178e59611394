// The grid export's use of the export dialog "dExportDBox": its controls
// set from an export record, and read back into it.
#pragma once

class ADialogBox;
class AGridLayerExportInfo;

namespace gridexportdialog {

// Hides the template, wrap, prefix and selection-only controls, shows the
// lines-as-widths check box, sets the check
// boxes and the delimiter's radio buttons (a delimiter that begins with no
// tab, blank or comma is "Other", with the whole delimiter in its field).
void Fill(ADialogBox& dialog, const AGridLayerExportInfo& info);
// The check boxes, and the delimiter: a tab, a comma, a blank or the text
// of "Other", the first of them that is on.
void Read(ADialogBox& dialog, AGridLayerExportInfo& info);

}  // namespace gridexportdialog
