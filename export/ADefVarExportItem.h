// DEFINE and SET: the template's variables.  "DEFINE name [Type]" enters a
// variable of the type's default value (Real when the type is missing or
// unknown); "SET name := expression" gives it a value.
#pragma once

#include "export/AExportItem.h"
#include "export/AItemExpression.h"

#include <cstdint>
#include <string>

class ADefVarExportItem : public AFlatExportItem {
public:
    std::int32_t ItemKind() const override { return kDefineExportItem; }
    void ParseArgument(const std::string& argument) override;
    // Enters the variable with its type's default value; a name that
    // existed is replaced all the same, with a message.
    void Execute(AExportTemplate& exportTemplate) override;
    void SetName(std::string name) { fName = std::move(name); }
    const std::string& GetName() const { return fName; }
    std::int32_t ValueTypeCode() const { return fTypeCode; }
    void SetValueTypeCode(std::int32_t code) { fTypeCode = code; }

    std::string OutlineText() const override;
    void ShowPanel(AExportDialog& dialog) override;
    void HidePanel(AExportDialog& dialog) override;
    void ReadPanel(AExportDialog& dialog) override;

private:
    std::string fName;
    std::int32_t fTypeCode = 48;
};

class ASetVarExportItem : public AFlatExportItem {
public:
    void ParseArgument(const std::string& argument) override;
    // Gives an existing variable the value; an unknown name or an empty
    // expression does nothing.
    void Execute(AExportTemplate& exportTemplate) override;
    void ForgetExpressions() override { fExpression.Forget(); }
    void SetName(std::string name) { fName = std::move(name); }
    const std::string& GetName() const { return fName; }
    AItemExpression& Expression() { return fExpression; }

    std::string OutlineText() const override;
    void ShowPanel(AExportDialog& dialog) override;
    void HidePanel(AExportDialog& dialog) override;
    void ReadPanel(AExportDialog& dialog) override;

private:
    std::string fName;
    AItemExpression fExpression;
};
