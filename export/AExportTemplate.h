// One parsed export template and its run against a layer.
//
// The template owns the items that ParseExportTemplate delivers and links
// the block items to each other.  During a run it keeps what the items
// share: the index of the item being run, the open structures, the open
// output files, the macros and the tag lists that "$TAG(...)$" and
// "$HASTAG(...)$" read, the current object of each open structure, the
// evaluation context of every expression, the template's variables, the
// delimiter and the wrap width, and the run's messages.  The items act only
// through the operations below.
//
// Output goes through an opener (files by default; memory for tests and dry
// runs).  Every line feed is written as one line feed.
#pragma once

#include "export/AExportItem.h"
#include "export/AItemExpression.h"
#include "export/XExportOutput.h"
#include "expression/AEvaluateContext.h"
#include "expression/AExpression.h"
#include "expression/ExpressionWriting.h"
#include "expression/XFunctionAware.h"
#include "framework/base/ABlock.h"
#include "framework/base/AObject.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AExportItem;
class AExpression;
class AItemExpression;
class ALayer;
class ALayerManager;
class AVariableFunCx;
class ADataHandler;
class GeneralValue;
class XExportOutput;
class XExportOutputOpener;
class XObjectContext;

class AExportTemplate : public AObject, public XFunctionAware {
public:
    // Keeps the text, sets the delimiter to ", " and parses at once.
    explicit AExportTemplate(std::string text);
    ~AExportTemplate() override;
    AExportTemplate(const AExportTemplate&) = delete;
    AExportTemplate& operator=(const AExportTemplate&) = delete;

    // Replaces the text and parses it; its items are added after those held.
    void SetText(std::string text);
    const std::string& GetText() const { return fText; }
    // The run's messages (parse messages are not kept here).
    const std::string& GetErrors() const { return fErrors; }
    void AppendError(const std::string& message) { fErrors += message; }
    // A spare word for the template's user; the template neither sets nor
    // reads it.
    std::intptr_t GetClientData() const { return fClientData; }
    void SetClientData(std::intptr_t data) { fClientData = data; }
    // The error text is empty, there are items, and the text parsed.
    bool IsValid() const;
    std::int32_t ParseResult() const { return fParseResult; }
    std::int32_t CountItems() const { return static_cast<std::int32_t>(fItems.size()); }
    AExportItem* ItemAt(std::int32_t index) const { return fItems[static_cast<std::size_t>(index)].get(); }
    // Puts a flat item in the place of another flat item (the block links
    // stay as they are); answers the item it replaced.
    std::unique_ptr<AExportItem> ReplaceItem(std::int32_t index, std::unique_ptr<AExportItem> item);

    // Runs every item once in order (structures jump) against the layer,
    // writing beside the export file path with the delimiter and the wrap
    // width (0: no wrapping).  Errors of the items and of evaluation pass
    // out after the run closed its files and dropped its variables; what was
    // written before stays.
    void Run(ALayer* layer, const std::string& exportFilePath, const std::string& delimiter, std::int32_t wrap);
    // The error of an output file that cannot be opened or written.
    static constexpr std::int32_t kOutputErrorMessage = 2023;

    // Where outputs are opened; null (the default) writes files.  Not owned.
    void SetOutputOpener(XExportOutputOpener* opener) { fOpener = opener; }
    // Whether a run shows the progress dialog (on by default).
    void SetShowsProgress(bool shows) { fShowsProgress = shows; }
    // Whether EXEC items start their programs (on by default; dry runs of
    // any text turn it off).
    void SetRunsPrograms(bool runs) { fRunsPrograms = runs; }
    bool RunsPrograms() const { return fRunsPrograms; }
    // At most this many item steps a run (0: no limit); a run that would
    // take more ends as if the user broke it off.  For dry runs.
    void SetStepLimit(std::int64_t steps) { fStepLimit = steps; }

    // --- For the items, while the template runs ---
    // A loop over objects, layers or a variable starts: what evaluation
    // settled for the passes of the loop before is asked again.
    void NoteLoopStart() { ++fLoopStarts; }
    // Moves the progress dialog on; a Break asked for ends the run (a
    // silent cancel).
    void StepProgress() {
        if (fProgressOpen || fStepLimit > 0) StepProgressShown();
    }
    std::int32_t CurrentItemIndex() const { return fIndex; }
    // The item at the index runs next.
    void JumpTo(std::int32_t index) { fIndex = index - 1; }

    // Opens the file that the name (macros expanded) names beside the
    // export file.  A name that a macro's value turns into a folder or a
    // path out of the export folder is refused with a message; the FILE
    // then writes nothing.
    void OpenOutput(const std::string& name);
    void CloseOutput();
    // Ends the innermost output of a run that stopped part-way (its file
    // is not put in place).
    void AbandonOutput();
    bool IsOutputOpen() const { return fOutputOpen != 0; }

    // Writes the text with the delimiter written `before` times before it
    // and `after` times after it, breaking lines at the wrap width: the
    // given one, or the template's when that is 0 or the given one is not
    // smaller.  Text written while no output is open is dropped.  A caller
    // that knows the text holds no line feed says so.
    void WriteText(std::string_view text, std::int32_t before, std::int32_t after, std::int32_t wrap,
                   bool mayHoldFeed = true) {
        std::int32_t width = wrap;
        if (width == 0 || (fWrap != 0 && wrap >= fWrap)) width = fWrap;
        // Unwrapped text, as most is, goes straight into the output's room.
        if (width <= 0 && before >= 0 && after >= 0 && before <= kMostDelimiters && after <= kMostDelimiters) {
            // A number between delimiters without a line feed, as most
            // writes are, is two runs of delimiters and the text.
            if ((!mayHoldFeed || !HoldsFeed(text)) && PutInRun(text, before, after)) return;
            if (PutBetweenDelimiters(text, before, after, mayHoldFeed)) return;
        }
        WriteTextWrapping(text, before, after, width);
    }
    // A line feed, unless the last write ended by wrapping.
    void EndLine();
    std::int32_t Column() const { return fColumn; }
    bool JustWrapped() const { return fJustWrapped != 0; }

    // Scopes of the structures that iterate or redirect.
    void BeginScope(std::string_view macroName, AExportItem* contextStructure);
    void BeginScopeWithTags(std::string_view macroName, AExportItem* contextStructure);
    void SetMacroValue(std::string value);
    // The same with the number that the objects give the object (asked for
    // only when a text names the macro: the objects stay as they are while
    // the template runs).
    void SetMacroObjectNumber(XObjectContext& objects, std::int32_t objectKind, std::int32_t index) {
        if (fMacroCount == 0) return;
        if (fPendingNumber.objects != nullptr && fPendingNumber.slot != fMacroCount - 1) SettleNumber();
        fPendingNumber = {&objects, objectKind, index, fMacroCount - 1};
    }
    // The macro's value; the first tag lists when names1 is given; the
    // second tag lists always (none clears them).
    void SetScopeValues(std::string_view value, const AStringBlock* names1, const AStringBlock* values1,
                        const AStringBlock* names2, const AStringBlock* values2);
    // SetScopeValues of a parameter's pass: the macro's value and the
    // second tag lists.
    void SetScopeParameter(const std::string& value, const AStringBlock* names2, const AStringBlock* values2) {
        if (fMacroCount != 0) {
            if (fPendingNumber.slot == fMacroCount - 1) fPendingNumber = {};
            fMacros[fMacroCount - 1].value.assign(value);
        }
        if (fTags.empty()) return;
        fTags.back().names2 = names2;
        fTags.back().values2 = values2;
    }
    void EndScope();
    void EndScopeWithTags();
    // What opening a scope and closing it again at once leaves, for a
    // structure that runs no pass: the context back on the current object
    // and on the innermost context structure's object.
    void PassOverScope();
    // The structure whose PrepareEvaluation RefreshContext calls, or null.
    AExportItem* InnermostContextStructure() const {
        return fContextStructures.empty() ? nullptr : fContextStructures.back();
    }
    // The item of the innermost open structure, or null.
    AExportItem* CurrentStructure() const {
        if (fStructures.empty()) return nullptr;
        const std::int32_t index = fStructures.back().index;
        return index >= 0 && index < CountItems() ? ItemAt(index) : nullptr;
    }
    // Its index among the items; -1 when no structure is open.
    std::int32_t CurrentStructureIndex() const { return fStructures.empty() ? -1 : fStructures.back().index; }
    bool IsInsideStructure() const { return !fStructures.empty(); }
    // The first non-zero object-kind mask of the open structures, from the
    // innermost outwards.
    std::int32_t EnclosingObjectKindMask() const { return fStructures.empty() ? 0 : fStructures.back().mask; }

    // Macros: a name such as "$NODE$", matched without regard to case.
    void DefineMacro(std::string_view name, std::string value);
    void PopMacro();
    // The text with "$TAG(name)$" and "$HASTAG(name)$" replaced from the
    // innermost tag lists, then every macro from the latest to the first.
    std::string ExpandMacros(const std::string& text) const;
    // The expansion of the item's text, as ExpandMacros gives it, kept with
    // the item: an expansion made under the same macro names, whose
    // replaced macros still have the values it met, is used again.  Valid
    // until the next expansion for the item.
    const std::string& ExpandKept(AItemExpression& expression);

    ALayer* CurrentObject() const { return fCurrentObjects.empty() ? nullptr : fCurrentObjects.back(); }
    ALayer* RootObject() const { return fCurrentObjects.empty() ? nullptr : fCurrentObjects.front(); }
    void SetCurrentObject(ALayer* layer);
    // The innermost context structure points the evaluation context at its
    // current object.
    void RefreshContext() {
        if (!fContextStructures.empty()) fContextStructures.back()->PrepareEvaluation(*this, fContext);
    }
    AEvaluateContext& EvaluationContext() { return fContext; }

    const std::string& Delimiter() const { return fDelimiter; }
    const std::string& ExportFilePath() const { return fExportFilePath; }
    // The file-name part of the export file path.
    std::string ExportFileName() const;

    // The standard evaluation of an item's expression: expanded, parsed in
    // the current object's functions (once per expanded text), checked (a
    // text that does not parse adds a "Line" message and gives "$NaN") and
    // evaluated.  `handler` replaces the expression's result handler.
    void EvaluateItemExpression(AItemExpression& expression, GeneralValue& result, ADataHandler* handler = nullptr);
    // The same for a text the item already expanded (and perhaps trimmed).
    void EvaluateExpanded(AItemExpression& expression, std::string_view expanded, GeneralValue& result,
                          ADataHandler* handler = nullptr);
    // EvaluateExpanded for an item that writes the value as it comes:
    // AExpression::EvaluateForWriting's answer where the expression
    // evaluates in place, else kValue with the value in `result`.
    [[gnu::always_inline]] AExpression::Written EvaluateExpandedForWriting(AItemExpression& expression,
                                                                           std::string_view expanded,
                                                                           GeneralValue& result, double& number,
                                                                           const GeneralValue*& held) {
        // The way settled for the text's place in this loop, when nothing it
        // depends on moved.
        if (AExpression* parsed = expression.DirectWay(DirectKeyOf(expanded)))
            return parsed->EvaluateForWritingInline(fContext, result, number, held);
        return SettleAndEvaluateForWriting(expression, expanded, result, number, held);
    }
    // The "Line" message of an expression that does not parse.
    void AppendBadExpression(const std::string& written, const std::string& message);

    // The template's variables (value variables of a type; names match
    // without regard to case).  0 when the name existed (it is replaced all
    // the same).
    int DefineVariable(const std::string& name, std::int32_t typeCode);
    // 0 when there is no such variable.
    int SetVariable(const std::string& name, const GeneralValue& value);
    GeneralValue* FindVariable(const std::string& name);
    std::int32_t VariableType(const std::string& name);
    // Created by the first run; null before.
    AVariableFunCx* VariablesContext() const { return fVariables; }

private:
    static void AddItem(void* receiver, AExportItem* item, std::int32_t depth);
    // StepProgress with the dialog open or a step limit set.
    void StepProgressShown();
    void Parse();
    void LinkBlocks(std::size_t first);
    void RunItems(ALayer* layer);
    // The clean-up of a run, normal or broken: outputs still open abandoned, stacks
    // emptied, the progress dialog closed, variables removed, the template
    // unlinked from the layer's functions.
    void EndRun();
    void ForgetExpressions();
    // Drops the parse trees of the layers' parameters that use the
    // variable, before it goes.
    void ForgetUsesOfVariable(const std::string& name);
    // The expansion; `fromValue`, when given, gets a byte per byte of the
    // result, non-zero where a macro's or tag's value put it; `used`, when
    // given, gets the place and value of each macro replaced.
    void Expand(std::string& text, std::string* fromValue,
                std::vector<std::pair<std::int32_t, std::string>>* used = nullptr) const;
    // The stamp of the macro names, from the first to the latest: equal
    // stamps, equal names.
    std::uint64_t MacroNamesStamp() const { return fMacroCount == 0 ? 0 : fMacros[fMacroCount - 1].stamp; }
    // False when no object's override can replace the parsed expression's
    // value in the evaluation context: overrides are not consulted, or
    // they hold no table for it.
    bool MayUseOverride(AExpression& parsed) const;
    // EvaluateExpanded's preparation: the parsed expression of the expanded
    // text, its message added when it does not parse, and whether it
    // evaluates in place (`direct`) rather than through the context.
    AExpression& SettleExpanded(AItemExpression& expression, std::string_view expanded, ADataHandler* handler,
                                bool& direct, bool* settledDirect = nullptr);
    // What a direct way of the expanded text depends on, as things stand.
    AItemExpression::DirectKey DirectKeyOf(std::string_view expanded) const {
        return {expanded.data(), expanded.size(), CurrentObject(), fLoopStarts, fContext.fOverrides,
                fContext.fLayer, XEvaluateServices::Installed(), fContext.fIgnoreOverrides};
    }
    // EvaluateExpandedForWriting's way when no direct way was kept.
    AExpression::Written SettleAndEvaluateForWriting(AItemExpression& expression, std::string_view expanded,
                                                     GeneralValue& result, double& number,
                                                     const GeneralValue*& held);
    XExportOutput* CurrentOutput() const;
    void Emit(std::string_view bytes);
    // Puts the text with its delimiters into the current output's room and
    // moves the column on; false (nothing written) when there is no output,
    // nothing to write or too little room.
    bool PutBetweenDelimiters(std::string_view text, std::int32_t before, std::int32_t after, bool mayHoldFeed);
    // PutBetweenDelimiters for a text without a line feed, where the
    // delimiter holds none either and the room holds a run more than the
    // write: the delimiters are copied as whole runs.  False (nothing
    // written) otherwise.
    bool PutInRun(std::string_view text, std::int32_t before, std::int32_t after) {
        XExportOutput* output = fOutput;
        if (output == nullptr || !fDelimitersInRun || fDelimiterHasFeed) return false;
        const std::size_t lead = static_cast<std::size_t>(before) * fDelimiter.size();
        const std::size_t size = lead + text.size() + static_cast<std::size_t>(after) * fDelimiter.size();
        if (size == 0 || size + kDelimiterRun > output->RoomSize()) return false;
        char* at = output->Room();
        std::memcpy(at, fDelimiters.data(), kDelimiterRun);
        at += lead;
        CopyPiece(at, text.data(), text.size());
        at += text.size();
        std::memcpy(at, fDelimiters.data(), kDelimiterRun);
        output->Take(size);
        fColumn += static_cast<std::int32_t>(size);
        fJustWrapped = 0;
        return true;
    }
    // Whether the text holds a line feed; a short text is looked through
    // without a call to the C library.
    static bool HoldsFeed(std::string_view text) {
        if (text.size() > 16) return std::memchr(text.data(), '\n', text.size()) != nullptr;
        for (const char c : text)
            if (c == '\n') return true;
        return false;
    }
    // Copies a short piece without a call to the C library.
    static void CopyPiece(char* to, const char* from, std::size_t size) {
        if (size >= 8 && size <= 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + size - 8, from + size - 8, 8);
        } else if (size >= 4 && size < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + size - 4, from + size - 4, 4);
        } else if (size < 4) {
            for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
        } else {
            std::memcpy(to, from, size);
        }
    }
    // WriteText's way for text that is wrapped or does not fit the room.
    void WriteTextWrapping(std::string_view text, std::int32_t before, std::int32_t after, std::int32_t width);
    // Raises the error naming the output's file.
    // The output's failure, with its path as "@1" and the reason as "@2".
    [[noreturn]] void RaiseOutputFailed(const std::string& path, const std::string& reason);

    std::string fExportFilePath;
    std::string fDelimiter = ", ";
    // The delimiter as many times as a write puts on one side of its text
    // in place, padded to a whole run when it fits one: a run is copied
    // whole, without a count of its own, where the room holds a run more
    // than the write (the bytes past the write stay free room).
    static constexpr std::int32_t kMostDelimiters = 4;
    static constexpr std::size_t kDelimiterRun = 32;
    std::string fDelimiters;
    bool fDelimitersInRun = false;
    bool fDelimiterHasFeed = false;
    std::int32_t fWrap = 0;
    std::int8_t fJustWrapped = 0;
    std::int32_t fColumn = 0;
    std::string fText;
    std::vector<std::unique_ptr<AExportItem>> fItems;
    std::string fErrors;
    std::int32_t fParseResult = 0;
    std::int32_t fIndex = 0;
    std::vector<std::unique_ptr<XExportOutput>> fOutputs;
    // The innermost of them (null when none is open).
    XExportOutput* fOutput = nullptr;
    // The path of each open output.
    std::vector<std::string> fOutputPaths;
    // The open structures, the innermost last: the item's index and the
    // first non-zero object-kind mask from it outwards (an item's mask
    // follows its kind, which stays while the template runs).
    struct Structure {
        std::int32_t index = 0;
        std::int32_t mask = 0;
    };
    std::vector<Structure> fStructures;
    void PushStructure() {
        std::int32_t mask = fIndex >= 0 && fIndex < CountItems() ? ItemAt(fIndex)->ObjectKindMask() : 0;
        if (mask == 0) mask = EnclosingObjectKindMask();
        fStructures.push_back({fIndex, mask});
    }
    void OpenScope(std::string_view macroName, AExportItem* contextStructure);
    void CloseScope();
    // The macros, the first defined first.  A scope closed and opened again
    // at the same depth, as a loop inside a loop is for every pass of the
    // outer one, finds its slot as it left it: the name, its upper-cased
    // key and its stamp are kept and only the value is set again.  The
    // slots from fMacroCount on are closed.
    struct Macro {
        std::string name;
        // The name upper-cased, for the search.
        std::string key;
        // The value; the one that a pending object number stands for is
        // written when first read.
        std::string value;
        // The stamp of the names up to this one, and the stamp of those
        // below it that it was given on: the same name defined again on the
        // same names below gets its stamp back.
        std::uint64_t stamp = 0;
        std::uint64_t below = 0;
    };
    mutable std::vector<Macro> fMacros;
    std::size_t fMacroCount = 0;
    struct PendingNumber {
        XObjectContext* objects = nullptr;
        std::int32_t kind = 0;
        std::int32_t index = 0;
        std::size_t slot = static_cast<std::size_t>(-1);
    };
    mutable PendingNumber fPendingNumber;
    void SettleNumber() const;
    const std::string& MacroValue(std::size_t slot) const;
    // Opens the next macro slot for the name (its value as the slot held
    // it) and answers it.
    Macro& OpenMacro(std::string_view name);
    // Macros whose name does not begin with "$" (a text without "$" then
    // still needs the search).
    std::int32_t fPlainMacroNames = 0;
    std::uint64_t fNextStamp = 1;
    // The tag lists of each open scope with tags, the innermost last: the
    // first lists (a layer's, passed on to the scopes inside) and the
    // second (a parameter's).
    struct TagLists {
        const AStringBlock* names1 = nullptr;
        const AStringBlock* values1 = nullptr;
        const AStringBlock* names2 = nullptr;
        const AStringBlock* values2 = nullptr;
    };
    std::vector<TagLists> fTags;
    std::vector<ALayer*> fCurrentObjects;
    std::vector<AEvaluateContext::ObjectWords> fSavedObjects;
    std::vector<AExportItem*> fContextStructures;
    std::int32_t fOutputOpen = 0;
    AEvaluateContext fContext;
    AVariableFunCx* fVariables = nullptr;  // in the function-context list
    std::intptr_t fClientData = 0;

    XExportOutputOpener* fOpener = nullptr;
    std::unique_ptr<XExportOutputOpener> fFileOpener;
    bool fShowsProgress = true;
    bool fRunsPrograms = true;
    std::int64_t fStepLimit = 0;
    std::int64_t fSteps = 0;
    bool fRunning = false;
    // The run's clean-up is under way: failures of closing files are not
    // raised again.
    bool fEnding = false;
    bool fProgressOpen = false;
    // A variable was replaced: the items' parsed expressions go before the
    // next item runs.
    bool fForgetPending = false;
    // The end of the layer's function chain that the run linked to.
    XFunctionAware* fLinkedTo = nullptr;
    // The exported layer's layer manager, during a run.
    ALayerManager* fLayerManager = nullptr;
    std::string fScratch;
    std::uint64_t fLoopStarts = 0;
};
