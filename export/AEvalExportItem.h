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
    const AItemExpression& Expression() const { return fExpression; }

    std::string OutlineText() const override { return "Evaluate expression: " + ShownText(); }
    void ShowPanel(AExportDialog& dialog) override { ShowExpressionPanel(dialog, "EvalItem*Panel", "EvalExpr"); }
    void HidePanel(AExportDialog& dialog) override;
    void ReadPanel(AExportDialog& dialog) override { ReadExpressionPanel(dialog, "EvalExpr"); }

protected:
    // The expression text with each line feed shown as backslash-n.
    std::string ShownText() const;
    void ShowExpressionPanel(AExportDialog& dialog, const char* panel, const char* field);
    void ReadExpressionPanel(AExportDialog& dialog, const char* field);
    virtual const char* PanelName() const { return "EvalItem*Panel"; }

private:
    AItemExpression fExpression;
};

// Shows the value's text in an information alert; the run waits for it.
class AAlertExportItem : public AEvalExportItem {
public:
    void Execute(AExportTemplate& exportTemplate) override;
    std::string OutlineText() const override { return "Alert: " + ShownText(); }
    void ShowPanel(AExportDialog& dialog) override { ShowExpressionPanel(dialog, PanelName(), "AlertExpr"); }
    void ReadPanel(AExportDialog& dialog) override { ReadExpressionPanel(dialog, "AlertExpr"); }

protected:
    const char* PanelName() const override { return "AlertItem*Panel"; }
};

// Starts the program that the value's text names, with the text's other
// words as its arguments, and goes on without waiting for it.
class AExecExportItem : public AEvalExportItem {
public:
    void Execute(AExportTemplate& exportTemplate) override;
    std::string OutlineText() const override { return "Execute external code: " + ShownText(); }
    void ShowPanel(AExportDialog& dialog) override { ShowExpressionPanel(dialog, PanelName(), "ExecExpr"); }
    void ReadPanel(AExportDialog& dialog) override { ReadExpressionPanel(dialog, "ExecExpr"); }

protected:
    const char* PanelName() const override { return "ExecItem*Panel"; }
};
