// The base of the project's small dialog commands (print area, drawing
// size, scale and units): made with a command number and the project, which
// is the command's context and the object told afterwards; not undoable,
// changing the project unless made otherwise.  It runs the dialog through one seam, closes the
// dialog when an error passes, and reads and shows number fields.
#pragma once

#include "framework/ACommand.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class ADialogBox;
class AMeshDocument;

class ADocumentDialogCommand : public ACommand {
public:
    ADocumentDialogCommand(std::int32_t number, AMeshDocument* document, bool changesDocument = true);

    AMeshDocument* GetDocument() const { return fDocument; }

    // One modal run of the dialog: 1 confirmed, 0 cancelled.
    virtual int RunDialog(ADialogBox& dialog);

    // Every named field as a finite number (the number its text begins
    // with); false when one does not begin with a number.
    static bool ReadNumbers(ADialogBox& dialog, std::initializer_list<const char*> names, std::vector<double>& values);
    static void ShowNumbers(ADialogBox& dialog, std::initializer_list<const char*> names,
                            std::initializer_list<double> values);

protected:
    // The drawing view takes the drawing's new size and is drawn again.
    void ShowNewDrawingSize();
    // Opens the dialog of the module, runs the body with it and closes it;
    // an error raised in the body closes the dialog and passes on.
    void WithDialog(const std::string& module, const std::string& name, const std::function<void(ADialogBox&)>& body);
    // The same with a dialog made by the caller (it is closed, and so
    // freed, here).
    void WithOpenDialog(ADialogBox& dialog, const std::function<void(ADialogBox&)>& body);
    // Opens the dialog, runs it once and closes it: a dialog that applies
    // its values itself.
    void RunAndClose(ADialogBox& dialog);

private:
    AMeshDocument* fDocument;
};
