// The items of an export template: one object per recognised template line,
// kept by the template in line order.  A structure (FILE, LOOP, LINE, IF) is
// a start item and its end item; the template links them by index after
// parsing.  This file holds the roots of the item classes and the plain
// block items; the items with arguments have files of their own.
#pragma once

#include "framework/base/AObject.h"

#include <cstdint>
#include <string>

class AEvaluateContext;
class AExportDialog;
class AExportOutline;
class AExportTemplate;
class AOutlineItem;

// The code that AExportItem::ItemKind answers.  A structure's start is 0x1000
// plus its block number, its end 0x2000 plus the same number, ELSE 0x3000
// plus the number of IF.
enum ExportItemKind : std::int32_t {
    kPlainExportItem = 0,  // the base, EVAL, ALERT, EXEC, SET
    kExprExportItem = 1,
    kMatrixExportItem = 2,
    kCommentExportItem = 4,
    kDefineExportItem = 5,
    kFileExportItem = 0x1001,
    kLoopExportItem = 0x1002,
    kLineExportItem = 0x1003,
    kIfExportItem = 0x1004,
    kEndFileExportItem = 0x2001,
    kEndLoopExportItem = 0x2002,
    kEndLineExportItem = 0x2003,
    kEndIfExportItem = 0x2004,
    kElseExportItem = 0x3004,
};

constexpr std::int32_t kBlockStartBase = 0x1000;
constexpr std::int32_t kBlockEndBase = 0x2000;

class AExportItem : public AObject {
public:
    AExportItem() = default;
    AExportItem(const AExportItem&) = delete;
    AExportItem& operator=(const AExportItem&) = delete;
    ~AExportItem() override = default;

    virtual std::int32_t ItemKind() const { return kPlainExportItem; }
    // Points the template's evaluation context at the current object of the
    // structure that this item opened.
    virtual void PrepareEvaluation(AExportTemplate&, AEvaluateContext&) {}
    // The parameter-kind bits of the objects a structure visits (16 layer,
    // 32 element, 64 node, 128 block); 0 for items that visit none.
    virtual std::int32_t ObjectKindMask() const { return 0; }
    virtual std::string SecondaryText() const { return {}; }
    // The level of the item's row in the template editor.
    virtual std::int32_t OutlineLevel(std::int32_t depth) const { return depth; }
    // Takes the text after the keyword's colon.
    virtual void ParseArgument(const std::string&) {}
    // Runs the item in the running template.
    virtual void Execute(AExportTemplate&) {}
    // Drops the parsed expressions the item keeps between evaluations, so
    // that none outlives the functions and variables it was resolved
    // against.  The template calls it when a run ends and when a variable is
    // replaced.
    virtual void ForgetExpressions() {}

    // ---- In the template editor, which knows no kinds: it asks the item.
    // The item's row, which is also its line of template text.
    virtual std::string OutlineText() const { return {}; }
    // Hides every panel, then shows and fills the item's own; the base
    // shows the editor's default panel.
    virtual void ShowPanel(AExportDialog& dialog);
    virtual void HidePanel(AExportDialog& dialog);
    // Takes the panel's fields into the item and refreshes its row.
    virtual void ReadPanel(AExportDialog&) {}
    // Sets the editor's eight governed command rows for the item's row: the
    // base takes its parent row's states, or (1, 1, 1, 0, 1, 0, 0, 0).
    virtual void SetEditorButtons(AExportDialog& dialog, std::int32_t row);
    // Called when the item's row has just gone into the outline.
    virtual void OnOutlineInsert(AExportOutline&) {}
    // Places a new row relative to this item's (current) row: after a row
    // that opens a block as its first child, else after this row's block.
    virtual void AddToOutline(AExportOutline& outline, AOutlineItem* row);
    // Removes the current row (this item's), with what belongs to it.
    virtual void RemoveFromOutline(AExportOutline& outline);
};

// Items that open a block.
class AStructuredExportItem : public AExportItem {
public:
    void AddToOutline(AExportOutline& outline, AOutlineItem* row) override;
    // The row with its block, then the END row after it.
    void RemoveFromOutline(AExportOutline& outline) override;
};

// Items without a block of their own.
class AFlatExportItem : public AExportItem {};

// The ends of blocks.
class AEndStructExportItem : public AFlatExportItem {
public:
    // Removes the structure that it ends.
    void RemoveFromOutline(AExportOutline& outline) override;
};

// Ends the output file of its FILE and, for the outermost FILE, its scope.
class AEndFileExportItem : public AEndStructExportItem {
public:
    std::int32_t ItemKind() const override { return kEndFileExportItem; }
    void Execute(AExportTemplate& exportTemplate) override;
    std::string OutlineText() const override { return "End file"; }
    void SetEditorButtons(AExportDialog& dialog, std::int32_t row) override;
};

// Brackets one output line; its end writes the line end.
class ALineExportItem : public AStructuredExportItem {
public:
    std::int32_t ItemKind() const override { return kLineExportItem; }
    std::string OutlineText() const override { return "Start a new line"; }
    void SetEditorButtons(AExportDialog& dialog, std::int32_t row) override;
};

class AEndLineExportItem : public AEndStructExportItem {
public:
    std::int32_t ItemKind() const override { return kEndLineExportItem; }
    void Execute(AExportTemplate& exportTemplate) override;
    std::string OutlineText() const override { return "End line"; }
};

// A remark kept for the editor; running it does nothing.
class ACommentExportItem : public AFlatExportItem {
public:
    std::int32_t ItemKind() const override { return kCommentExportItem; }
    void ParseArgument(const std::string& argument) override { fText = argument; }
    void SetText(std::string text) { fText = std::move(text); }
    const std::string& GetText() const { return fText; }
    std::string OutlineText() const override { return "# " + fText; }
    void ShowPanel(AExportDialog& dialog) override;
    void HidePanel(AExportDialog& dialog) override;
    void ReadPanel(AExportDialog& dialog) override;

private:
    std::string fText;
};
