// EVAL, ALERT and EXEC: an expression evaluated for its effect, for an
// alert, or for a command line.  The argument is the expression text with
// backslash-n made a line feed.
#pragma once

#include "export/AExportItem.h"
#include "export/AItemExpression.h"

#include <string>

class AEvalExportItem : public AFlatExportItem {
public:
    void ParseArgument(const std::string& argument) override;
    // The standard evaluation; the value is dropped.
    void Execute(AExportTemplate& exportTemplate) override;
    void ForgetExpressions() override { fExpression.Forget(); }
    AItemExpression& Expression() { return fExpression; }

private:
    AItemExpression fExpression;
};

// Shows the value's text in an information alert; the run waits for it.
class AAlertExportItem : public AEvalExportItem {
public:
    void Execute(AExportTemplate& exportTemplate) override;
};

// Starts the program that the value's text names, with the text's other
// words as its arguments, and goes on without waiting for it.
class AExecExportItem : public AEvalExportItem {
public:
    void Execute(AExportTemplate& exportTemplate) override;
};
