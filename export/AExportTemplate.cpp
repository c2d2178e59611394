/*
 * Turns a template text into a flat list of items and runs them by index against a layer, sending
 * text to the innermost of a stack of outputs. Parsing collects the items through a callback and
 * then links blocks by index, so a run needs no search for the end of a block. During a run the
 * template hangs at the top of the layer's function chain, and stacks of structures, objects,
 * macros and tags grow and shrink together as scopes open and close. Macros are expanded into
 * texts and expressions, with kept results reused while the macro names and values allow it.
 * EndRun takes all of this down again, after a normal end as well as after a break.
 */
#include "export/AExportTemplate.h"

#include "document/functions/AVariableFunCx.h"
#include "document/layers/ALayer.h"
#include "document/layers/ALayerEvaluateServices.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/AOverrideValues.h"
#include "document/layers/XObjectContext.h"
#include "export/AExportItem.h"
#include "export/AFileExportOutput.h"
#include "export/AIfExportItem.h"
#include "export/AItemExpression.h"
#include "export/ALoopExportItem.h"
#include "export/ExportOutputPath.h"
#include "export/ExportText.h"
#include "export/ParseExportTemplate.h"
#include "expression/AExpression.h"
#include "expression/DirectEvaluation.h"
#include "framework/AProgressDialog.h"
#include "framework/base/AErrorState.h"
#include "framework/base/GeneralValue.h"
#include "kit/core/err.h"

#include <algorithm>
#include <bitset>
#include <cassert>
#include <charconv>
#include <cstring>

namespace {

// The pending error that a run reports when it breaks without one of its
// own.
constexpr std::int32_t kRunErrorCode = 2006;
constexpr std::int32_t kRunErrorMessage = 2021;

// RunItems picks these names by position, so changing their order changes which value a name gets.
constexpr const char* kFixedMacros[] = {"$DELIMITER$", "$CR$", "$LF$", "$HT$"};

// The first occurrence of `key` (upper-cased) in the text at or after
// `from`, letters compared without regard to case.
std::size_t FindIgnoringCase(const std::string& text, const std::string& key, std::size_t from) {
    // Also keeps the subtraction below from wrapping round when the text is shorter than the key.
    if (key.empty() || text.size() < key.size()) return std::string::npos;
    const std::size_t last = text.size() - key.size();
    const char first = key[0];
    // A first character that is not a letter has one form only, so memchr can jump to it instead
    // of comparing byte by byte.
    const bool letter = first >= 'A' && first <= 'Z';
    for (std::size_t at = from; at <= last; ++at) {
        if (!letter) {
            // Searches just the places where the whole key still fits. With 10 bytes of text, a
            // key of 4 and `at` 2, `last` is 6 and the 5 bytes from 2 to 6 are looked at.
            const void* hit = std::memchr(text.data() + at, first, last - at + 1);
            if (hit == nullptr) return std::string::npos;
            at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        } else if (exporttext::UpperCased(text[at]) != first) {
            continue;
        }
        // The first character has matched already, and `at <= last` keeps `at + i` inside the
        // text.
        std::size_t i = 1;
        while (i < key.size() && exporttext::UpperCased(text[at + i]) == key[i]) ++i;
        if (i == key.size()) return at;
    }
    return std::string::npos;
}

// The value of the tag of the (upper-cased) name in the lists, or null.
const std::string* FindTag(const std::string& name, const AStringBlock* names, const AStringBlock* values) {
    if (names == nullptr) return nullptr;
    for (int i = 0; i < names->Count(); ++i) {
        // The first entry of that name decides. A name without a value at its index gives null,
        // just as an unknown name does, and Expand then tries its second pair of lists.
        if (exporttext::UpperCased((*names)[i]) == name)
            return values != nullptr && i < values->Count() ? &(*values)[i] : nullptr;
    }
    return nullptr;
}

// Unlike FindTag, this counts a name as present even when the value list has no entry for it.
bool HasTag(const std::string& name, const AStringBlock* names) {
    if (names == nullptr) return false;
    for (int i = 0; i < names->Count(); ++i)
        if (exporttext::UpperCased((*names)[i]) == name) return true;
    return false;
}

// Copying through memcpy allows an address of any alignment; the caller must make sure that 8
// bytes can be read there.
std::uint64_t Load8(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::uint32_t Load4(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether two texts are equal; a short one, as macro values mostly are, is
// compared without a call to the C library.
bool SameText(const std::string& a, const std::string& b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    if (size > 16) return std::memcmp(x, y, size) == 0;
    // The two words overlap and together cover the whole text: for 11 bytes they are bytes 0 to 7
    // and 3 to 10. The 4-byte case below works alike, with bytes 0 to 3 and 1 to 4 for a size of
    // 5.
    if (size >= 8) return Load8(x) == Load8(y) && Load8(x + size - 8) == Load8(y + size - 8);
    if (size >= 4) return Load4(x) == Load4(y) && Load4(x + size - 4) == Load4(y + size - 4);
    for (std::size_t i = 0; i < size; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Replaces `length` bytes at `at` by the value, keeping the byte marks in
// step (the value's bytes are marked).
void Replace(std::string& text, std::string* fromValue, std::size_t at, std::size_t length, const std::string& value) {
    // Both strings must have the same length on entry and still have it afterwards. Replacing 3
    // bytes at 1 of a 5-byte text by "pq" leaves 4 bytes, with the marks 0, 1, 1, 0.
    text.replace(at, length, value);
    if (fromValue != nullptr) fromValue->replace(at, length, value.size(), '\1');
}

}  // namespace

AExportTemplate::AExportTemplate(std::string text) : fText(std::move(text)) { Parse(); }

// Does nothing unless a run is still open; then it also cuts the link from the layer's chain,
// which would otherwise point at a destroyed template.
AExportTemplate::~AExportTemplate() { EndRun(); }

void AExportTemplate::SetText(std::string text) {
    assert(!fRunning);
    fText = std::move(text);
    Parse();
}

// A run adds to fErrors, for example for a bad expression, so a template that parsed well can
// become invalid by running, until the next Run clears the list.
bool AExportTemplate::IsValid() const { return fErrors.empty() && !fItems.empty() && fParseResult != 0; }

// The parser's callback: `receiver` is the template that Parse passed as an untyped pointer, and
// the list takes ownership of the item.
void AExportTemplate::AddItem(void* receiver, AExportItem* item, std::int32_t) {
    static_cast<AExportTemplate*>(receiver)->fItems.emplace_back(item);
}

// Blocks are linked after the parser has delivered its items, because a link is an index into the
// list and an end is not known when its start is added.
void AExportTemplate::Parse() {
    const std::size_t first = fItems.size();
    std::string messages;
    fParseResult = ParseExportTemplate(fText, this, &AExportTemplate::AddItem, messages);
    LinkBlocks(first);
}

// Gives the former item back to the caller, who then owns it. Both items must be flat ones: block
// items carry indexes set by LinkBlocks, which does not run again here.
std::unique_ptr<AExportItem> AExportTemplate::ReplaceItem(std::int32_t index, std::unique_ptr<AExportItem> item) {
    assert(!fRunning);
    assert(dynamic_cast<AFlatExportItem*>(ItemAt(index)) != nullptr && dynamic_cast<AFlatExportItem*>(item.get()) != nullptr);
    fItems[static_cast<std::size_t>(index)].swap(item);
    return item;
}

// Keeps a stack of the block starts still open, so an end belongs to the innermost one. For loop
// 0, if 1, text 2, else 3, text 4, end-if 5, end-loop 6, the if gets 3 and 5, the else gets 5, the
// loop gets 6 and the end-loop gets 0.
void AExportTemplate::LinkBlocks(std::size_t first) {
    std::vector<std::int32_t> open;
    for (std::size_t i = first; i < fItems.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        AExportItem* item = fItems[i].get();
        switch (item->ItemKind()) {
            case kLoopExportItem:
            case kIfExportItem: open.push_back(index); break;
            case kElseExportItem:
                // An else is linked only if the innermost open block is an if; inside a loop the
                // cast gives null and the else stays unlinked.
                if (auto* start = open.empty() ? nullptr : dynamic_cast<AIfExportItem*>(ItemAt(open.back())))
                    start->SetElseIndex(index);
                break;
            case kEndIfExportItem: {
                if (open.empty()) break;
                if (auto* start = dynamic_cast<AIfExportItem*>(ItemAt(open.back()))) {
                    // The else is expected one place before the item where a false condition
                    // continues. Without an else that place holds something else, which the cast
                    // below turns away.
                    const std::int32_t target = start->FalseTarget();
                    if (target > 0 && target - 1 < CountItems())
                        if (auto* otherwise = dynamic_cast<AElseExportItem*>(ItemAt(target - 1)))
                            otherwise->SetLoopIndex(index);
                    start->SetEndIndex(index);
                }
                // The innermost block is closed even when its kind does not fit this end; in that
                // case no indexes are set.
                open.pop_back();
                break;
            }
            case kEndLoopExportItem: {
                if (open.empty()) break;
                if (auto* start = dynamic_cast<ALoopExportItem*>(ItemAt(open.back()))) {
                    // The static_cast relies on ItemKind: an item that answers kEndLoopExportItem
                    // must be an AEndLoopExportItem.
                    static_cast<AEndLoopExportItem*>(item)->SetLoopIndex(open.back());
                    start->SetEndIndex(index);
                }
                open.pop_back();
                break;
            }
            default: break;
        }
    }
}

// --- The run ---

void AExportTemplate::Run(ALayer* layer, const std::string& exportFilePath, const std::string& delimiter,
                          std::int32_t wrap) {
    assert(layer != nullptr);
    assert(!fRunning);
    // Done on the first run only. EndRun empties the variables but keeps their object, so later
    // runs find the list filled.
    if (CountFunctionContexts() == 0) {
        // The contour-intersection functions join this list once the
        // contour layers offer them.
        fVariables = new AVariableFunCx("Variables", nullptr);
        AddFunctionContext(fVariables);
    }
    // Hangs the template above the topmost parent of the layer's chain, which is how the layer's
    // formulas come to see the template's variables. The place is remembered so that EndRun can
    // cut exactly this link.
    XFunctionAware* last = layer->FunctionAware();
    while (last->GetParent() != nullptr) last = last->GetParent();
    last->SetParent(this);
    fLinkedTo = last;
    fLayerManager = layer->GetLayerManager();
    // EndRun returns at once while this is false, so it must be set before anything that relies on
    // EndRun to clean up.
    fRunning = true;

    fExportFilePath = exportFilePath;
    fDelimiter = delimiter;
    fDelimiterHasFeed = fDelimiter.find('\n') != std::string::npos;
    fDelimiters.clear();
    // Several delimiters in a row can then be copied in one piece; PutBetweenDelimiters may ask
    // for at most kMostDelimiters of them on one side.
    for (int i = 0; i < kMostDelimiters; ++i) fDelimiters += fDelimiter;
    fDelimitersInRun = fDelimiters.size() <= kDelimiterRun;
    // Padded to the full run so that a copy of the fixed size kDelimiterRun never reads past the
    // string; the padding itself is not counted as output.
    if (fDelimitersInRun) fDelimiters.resize(kDelimiterRun, ' ');
    fWrap = wrap;
    fIndex = 0;
    // A new number makes SettleExpanded ask again for answers settled in an earlier run.
    ++fLoopStarts;
    fOutputOpen = 0;
    fColumn = 0;
    fJustWrapped = 0;
    fSteps = 0;
    fErrors.clear();

    // The caller's record is put back only after a normal end. After a break the record stays as
    // the break left it, so that the caller can report it.
    const kit::ErrorRecord before = AErrorState::Record();
    AErrorState::Set(AErrorState::kCritical, kRunErrorCode, kRunErrorMessage);
    try {
        // Errors raised through the kit's frames end in the second lambda, C++ exceptions in the
        // catch below. Should both be passed, the second EndRun finds the run already over and
        // does nothing.
        kit::CatchFrame(
            [&] {
                // The outputs are closed inside the frame as well, since a failing close raises an
                // error that must end the run like one from an item.
                RunItems(layer);
                // Files the template left open are closed as whole; one that
                // cannot be is an error like any other.
                while (!fOutputs.empty()) CloseOutput();
            },
                        [&] {
                            EndRun();
                            return kit::FrameEnd::Propagate;
                        });
    } catch (...) {
        EndRun();
        throw;
    }
    // After a normal end the outputs are all closed by now, so this call has none to abandon.
    EndRun();
    AErrorState::Record() = before;
}

void AExportTemplate::RunItems(ALayer* layer) {
    // These macros lie at the bottom of the stack. Expand works from the newest macro down, so
    // they are replaced last, and also inside the values that newer macros have brought in.
    DefineMacro(kFixedMacros[0], fDelimiter);
    DefineMacro(kFixedMacros[1], "\n");
    DefineMacro(kFixedMacros[2], "\r");
    DefineMacro(kFixedMacros[3], "\t");
    if (fShowsProgress) {
        OpenProgressDialog("Export in progress...", 1, 1);
        // Set only once the dialog has been opened, so that EndRun closes no dialog that never
        // appeared.
        fProgressOpen = true;
    }
    // The bottom entry of the object stack: scopes push a copy of the entry above which they open.
    fCurrentObjects.push_back(layer);
    layer->SetEvaluateContext(&fContext, 1, 0);
    fContext.fKey0 = 0;
    fContext.fKey1 = -1;
    // The items stay as they are while the template runs (SetText and
    // ReplaceItem refuse a running template).
    const std::unique_ptr<AExportItem>* const items = fItems.data();
    const std::int32_t count = CountItems();
    // The index moves on after Execute, so an item that changes fIndex must leave it one short of
    // the item to run next: to continue at 7 it has to be 6.
    while (fIndex < count) {
        if (fForgetPending) {
            fForgetPending = false;
            ForgetExpressions();
        }
        items[fIndex]->Execute(*this);
        ++fIndex;
        StepProgress();
    }
}

void AExportTemplate::StepProgressShown() {
    // The user's Break ends the run between two steps, also inside a
    // loop that would run long.
    const bool broken = fProgressOpen && ::StepProgress(1) != 0;
    // A limit of zero or less means none. With a limit of 3, three steps pass and the fourth
    // raises the silent cancel, which leaves through the frame in Run and so abandons the open
    // outputs.
    if (broken || (fStepLimit > 0 && ++fSteps > fStepLimit))
        AErrorState::Raise(AErrorState::kSilent, AErrorState::kCancelled, 0);
}

// May be called at any time and more than once. The order inside matters: variables and layer
// manager must still be there when the uses of the variables are forgotten.
void AExportTemplate::EndRun() {
    if (!fRunning) return;
    // Tells CloseOutput not to raise a failure while the run is being taken down.
    fEnding = true;
    fForgetPending = false;
    // A run that stopped part-way leaves the files it was writing as they
    // were before it.
    while (!fOutputs.empty()) AbandonOutput();
    fRunning = false;
    fEnding = false;
    fStructures.clear();
    // The slots go together with their names, but fNextStamp keeps counting, so names opened in a
    // later run get stamps that differ from those the items' kept expansions remember.
    fMacros.clear();
    fMacroCount = 0;
    fPendingNumber = {};
    fPlainMacroNames = 0;
    fTags.clear();
    fCurrentObjects.clear();
    fSavedObjects.clear();
    fContextStructures.clear();
    if (fProgressOpen) {
        fProgressOpen = false;
        CloseProgressDialog();
    }
    // The parsed expressions may name the variables about to go.
    ForgetExpressions();
    // The names are listed and their uses forgotten before DeleteAll, because ForgetUsesOfVariable
    // needs the record behind a name to find the formulas that point at it.
    if (fVariables != nullptr) {
        AStringBlock names;
        fVariables->ListNames(names);
        for (int i = 0; i < names.Count(); ++i) ForgetUsesOfVariable(names[i]);
        fVariables->DeleteAll();
    }
    fLayerManager = nullptr;
    // Run had linked the template to an element without a parent, so null restores the chain as it
    // was.
    if (fLinkedTo != nullptr) fLinkedTo->SetParent(nullptr);
    fLinkedTo = nullptr;
}

void AExportTemplate::ForgetExpressions() {
    for (const auto& item : fItems) item->ForgetExpressions();
}

// --- Outputs ---

std::string AExportTemplate::ExportFileName() const {
    // "/a/b.txt" gives "b.txt"; a path without a slash is returned whole.
    const std::size_t slash = fExportFilePath.find_last_of('/');
    return slash == std::string::npos ? fExportFilePath : fExportFilePath.substr(slash + 1);
}

void AExportTemplate::OpenOutput(const std::string& name) {
    std::string expanded = name;
    // One mark for each byte of the name: zero for the template's own text, one for bytes that
    // Replace brings in from a value. The path check can so tell a folder written in the template
    // from one that came out of a macro.
    std::string fromValue(name.size(), '\0');
    Expand(expanded, &fromValue);
    // The folder keeps its closing slash: "/a/b.txt" gives "/a/". Without a slash it is empty.
    const std::size_t slash = fExportFilePath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : fExportFilePath.substr(0, slash + 1);
    std::string path;
    std::unique_ptr<XExportOutput> output;
    if (ResolveExportOutputPath(folder, expanded, fromValue, name, path)) {
        // An opener set from outside goes first; the template's own is made when first needed and
        // kept for later outputs.
        if (fOpener == nullptr && fFileOpener == nullptr) fFileOpener = std::make_unique<AFileExportOutputOpener>();
        output = (fOpener != nullptr ? fOpener : fFileOpener.get())->Open(path);
    } else {
        // A refused name does not stop the run: the error is noted, and the output stays null, so
        // what is written to it is dropped.
        fErrors += "Line " + std::to_string(fIndex + 1) + ":\nOutput file refused: \"" + expanded +
                   "\": a macro's value may not name a folder or leave the export folder.\n";
    }
    // Read while `output` still holds the object, which moves to the stack below.
    const bool failed = output != nullptr && output->Failed();
    const std::string reason = failed ? output->FailureReason() : std::string();
    // A null output is pushed too. The level must exist so that the matching close removes it and
    // not the output around it.
    fOutputs.push_back(std::move(output));
    // fOutput repeats the top of the stack to spare Emit the look-up, so it must be set again
    // after a push or a pop.
    fOutput = CurrentOutput();
    fOutputPaths.push_back(path);
    PushStructure();
    fOutputOpen = 1;
    // Raised last, when the stacks agree again, so that EndRun finds this output and abandons it.
    if (failed) RaiseOutputFailed(path, reason);
}

void AExportTemplate::AbandonOutput() {
    if (fOutputs.empty()) return;
    // The output leaves the stacks before Abandon is called, so the loop in EndRun gets shorter
    // with each call whatever Abandon does.
    std::unique_ptr<XExportOutput> output = std::move(fOutputs.back());
    fOutputs.pop_back();
    fOutput = CurrentOutput();
    fOutputPaths.pop_back();
    if (!fStructures.empty()) fStructures.pop_back();
    fOutputOpen = fOutputs.empty() ? 0 : 1;
    if (output != nullptr) output->Abandon();
}

void AExportTemplate::CloseOutput() {
    if (fOutputs.empty()) return;
    std::unique_ptr<XExportOutput> output = std::move(fOutputs.back());
    // Taken before the pop, as the error message further down still needs the path.
    const std::string path = std::move(fOutputPaths.back());
    fOutputs.pop_back();
    fOutput = CurrentOutput();
    fOutputPaths.pop_back();
    if (!fStructures.empty()) fStructures.pop_back();
    fOutputOpen = fOutputs.empty() ? 0 : 1;
    // The output is off the stack by now, so if the failure is raised, EndRun does not abandon a
    // file that has been closed already.
    if (output != nullptr) {
        output->Close();
        // A file whose bytes did not all reach the disk is an error, unless
        // the run is already ending.
        if (output->Failed() && fRunning && !fEnding) RaiseOutputFailed(path, output->FailureReason());
    }
}

void AExportTemplate::RaiseOutputFailed(const std::string& path, const std::string& reason) {
    AErrorState::Raise(AErrorState::kCritical, kRunErrorCode, kOutputErrorMessage, path, reason);
}

// Null has two meanings: no output is open, or the innermost one was refused. fOutputOpen is 1 in
// the second case.
XExportOutput* AExportTemplate::CurrentOutput() const { return fOutputs.empty() ? nullptr : fOutputs.back().get(); }

// Leaves fColumn alone; the callers keep the column themselves.
void AExportTemplate::Emit(std::string_view bytes) {
    XExportOutput* output = fOutput;
    // Most writes fit the output's room; only a write through the output
    // can make it fail.
    if (output == nullptr || output->PutInRoom(bytes)) return;
    output->Write(bytes);
    // The last path belongs to fOutput, since outputs and paths are pushed and popped together.
    if (output->Failed()) RaiseOutputFailed(fOutputPaths.back(), output->FailureReason());
}

// The quick way for text that is not wrapped: it puts everything straight into the output's room.
// False means that nothing was written and the column is unchanged, so the caller can still write
// the text another way.
bool AExportTemplate::PutBetweenDelimiters(std::string_view text, std::int32_t before, std::int32_t after,
                                           bool mayHoldFeed) {
    XExportOutput* output = fOutput;
    if (output == nullptr) return false;
    const std::size_t delimiter = fDelimiter.size();
    // Neither count may be negative, since the cast would make it huge, nor above kMostDelimiters,
    // since fDelimiters holds no more.
    const std::size_t lead = static_cast<std::size_t>(before) * delimiter;
    const std::size_t trail = static_cast<std::size_t>(after) * delimiter;
    const std::size_t size = lead + text.size() + trail;
    if (size == 0) return false;
    char* const start = output->Room();
    char* at = start;
    // Copies the whole run whatever the count, as a fixed size copies faster. For ",ab," the size
    // is 4: the text overwrites the surplus of the first copy, and that of the second lies beyond
    // the 4 bytes taken. The extra room asked for here holds that surplus.
    if (fDelimitersInRun && size + kDelimiterRun <= output->RoomSize()) {
        std::memcpy(at, fDelimiters.data(), kDelimiterRun);
        at += lead;
        CopyPiece(at, text.data(), text.size());
        at += text.size();
        std::memcpy(at, fDelimiters.data(), kDelimiterRun);
        at += trail;
    } else {
        // Short of room for the surplus, the pieces are copied at their exact lengths; if even
        // those do not fit, nothing has been touched yet.
        if (size > output->RoomSize()) return false;
        CopyPiece(at, fDelimiters.data(), lead);
        at += lead;
        CopyPiece(at, text.data(), text.size());
        at += text.size();
        CopyPiece(at, fDelimiters.data(), trail);
        at += trail;
    }
    // Makes the bytes count as written. They are scanned once more below, so Take must leave them
    // in place.
    output->Take(size);
    // The column after the bytes: from the last line feed among them (the
    // delimiter's own are looked for only when it has one).
    const char* scan = fDelimiterHasFeed ? start : start + lead;
    // `mayHoldFeed` is the caller's word about the text; a feed in a text passed with false would
    // leave the column too high.
    const std::size_t scanned = fDelimiterHasFeed ? size : mayHoldFeed ? text.size() : 0;
    const void* feed = scanned == 0 ? nullptr : memrchr(scan, '\n', scanned);
    // `at` is the end of all the bytes, trailing delimiters included. After "a\nbcd" the feed is
    // at 1 and the end at 5, so the column is 5 - 1 - 1 = 3.
    fColumn = feed == nullptr ? fColumn + static_cast<std::int32_t>(size)
                              : static_cast<std::int32_t>(at - static_cast<const char*>(feed) - 1);
    fJustWrapped = 0;
    return true;
}

// Puts delimiters and text together first, so that wrapping counts them as one piece and can break
// inside a delimiter as well. Negative counts are taken as zero.
void AExportTemplate::WriteTextWrapping(std::string_view text, std::int32_t before, std::int32_t after,
                                        std::int32_t width) {
    std::string_view whole = text;
    // A value between delimiters, as most are, is put together on the
    // stack.
    constexpr std::size_t kLocal = 96;
    char local[kLocal];
    const auto delimiters =
        static_cast<std::size_t>(std::max(before, 0)) + static_cast<std::size_t>(std::max(after, 0));
    // At most four delimiters and 96 bytes in all go to the stack buffer, so `put` needs no check
    // of its own; longer pieces use fScratch.
    if (delimiters > 0 && delimiters <= 4 && text.size() + delimiters * fDelimiter.size() <= kLocal) {
        std::size_t at = 0;
        const auto put = [&](std::string_view piece) {
            if (piece.empty()) return;
            std::memcpy(local + at, piece.data(), piece.size());
            at += piece.size();
        };
        for (std::int32_t i = 0; i < before; ++i) put(fDelimiter);
        put(text);
        for (std::int32_t i = 0; i < after; ++i) put(fDelimiter);
        whole = std::string_view(local, at);
    } else if (before > 0 || after > 0) {
        // `text` must not be a view of fScratch, which is emptied here before the text is copied.
        fScratch.clear();
        for (std::int32_t i = 0; i < before; ++i) fScratch += fDelimiter;
        fScratch.append(text);
        for (std::int32_t i = 0; i < after; ++i) fScratch += fDelimiter;
        whole = fScratch;
    }
    if (whole.empty()) return;
    if (width <= 0) {
        Emit(whole);
        const void* feed = memrchr(whole.data(), '\n', whole.size());
        fColumn = feed == nullptr ? fColumn + static_cast<std::int32_t>(whole.size())
                                  : static_cast<std::int32_t>(whole.data() + whole.size() -
                                                              static_cast<const char*>(feed) - 1);
        fJustWrapped = 0;
        return;
    }
    std::size_t at = 0;
    // Each pass writes up to the width and then breaks the line. With width 5, column 3 and "abcd"
    // it writes "ab" and a feed, then "cd", and ends at column 2. A feed inside the text starts
    // the count anew.
    while (at < whole.size()) {
        const std::size_t start = at;
        while (at < whole.size() && fColumn < width) {
            fColumn = whole[at] == '\n' ? 0 : fColumn + 1;
            ++at;
        }
        Emit(whole.substr(start, at - start));
        // The feed comes as soon as the line is full, even if no text is left. fJustWrapped then
        // tells EndLine that the line has ended.
        if (fColumn >= width) {
            Emit("\n");
            fColumn = 0;
            fJustWrapped = 1;
        } else {
            fJustWrapped = 0;
        }
    }
}

void AExportTemplate::EndLine() {
    // If wrapping has just ended the line, another feed would leave an empty line, so none is
    // written.
    if (fJustWrapped == 0) {
        // Unwrapped, a line feed is one byte in the room and the column 0.
        XExportOutput* output = fOutput;
        if (fWrap <= 0 && output != nullptr && output->RoomSize() != 0) {
            *output->Room() = '\n';
            output->Take(1);
            fColumn = 0;
        } else {
            WriteText("\n", 0, 0, 0);
        }
    }
    // Only the first end of line after a wrap is left out; a second one in a row does write its
    // feed.
    fJustWrapped = 0;
}

// --- Scopes ---

// The scope's opening and closing, the same with and without tags.
[[gnu::always_inline]] inline void AExportTemplate::OpenScope(std::string_view macroName,
                                                             AExportItem* contextStructure) {
    // What is pushed here, CloseScope takes off again, so a call of one must be matched by a call
    // of the other.
    PushStructure();
    // The scope begins with the object of the scope around it. SetCurrentObject changes this copy
    // only, so the outer object is back once the scope closes.
    fCurrentObjects.push_back(CurrentObject());
    fSavedObjects.push_back(fContext.SaveObject());
    // Macro slots are used again and may still hold the text of an earlier scope.
    OpenMacro(macroName).value.clear();
    if (contextStructure != nullptr) fContextStructures.push_back(contextStructure);
}

[[gnu::always_inline]] inline void AExportTemplate::CloseScope() {
    if (fStructures.empty()) return;
    // Compared while the scope's structure is still on its stack; this is how a scope opened
    // without a context structure is told from one that pushed its own.
    if (!fContextStructures.empty() && fContextStructures.back() == CurrentStructure()) fContextStructures.pop_back();
    fStructures.pop_back();
    if (!fCurrentObjects.empty()) fCurrentObjects.pop_back();
    PopMacro();
    // The outer object goes into the context first and the saved state is restored after it, so
    // the state from before the scope has the last word.
    if (ALayer* layer = CurrentObject()) fContext.SetLayer(layer);
    if (!fSavedObjects.empty()) {
        fContext.RestoreObject(fSavedObjects.back());
        fSavedObjects.pop_back();
    }
}

void AExportTemplate::BeginScope(std::string_view macroName, AExportItem* contextStructure) {
    OpenScope(macroName, contextStructure);
}

// Adds one entry to fTags, which only EndScopeWithTags removes; a plain EndScope would leave it
// behind for the outer scope.
void AExportTemplate::BeginScopeWithTags(std::string_view macroName, AExportItem* contextStructure) {
    OpenScope(macroName, contextStructure);
    if (fTags.empty()) {
        fTags.emplace_back();
    } else {
        // The outer scope's first lists stay visible inside, while the second lists start out
        // empty.
        fTags.push_back({fTags.back().names1, fTags.back().values1, nullptr, nullptr});
    }
}

void AExportTemplate::SetMacroValue(std::string value) {
    if (fMacroCount == 0) return;
    // A number still waiting for this slot must be dropped, or it would overwrite the new value at
    // the next reading.
    if (fPendingNumber.slot == fMacroCount - 1) fPendingNumber = {};
    fMacros[fMacroCount - 1].value = std::move(value);
}

// Writes the noted object number into its macro as text. This waits until the macro is read, so a
// pass of a loop that never reads the number pays nothing for it.
void AExportTemplate::SettleNumber() const {
    const PendingNumber pending = fPendingNumber;
    fPendingNumber = {};
    char digits[16];
    const char* const end =
        std::to_chars(digits, digits + sizeof digits, pending.objects->ContextObjectNumber(pending.kind, pending.index))
            .ptr;
    fMacros[pending.slot].value.assign(digits, static_cast<std::size_t>(end - digits));
}

[[gnu::always_inline]] inline const std::string& AExportTemplate::MacroValue(std::size_t slot) const {
    // Values have to be read through here and not from fMacros, where the slot may still hold its
    // text from before the pending number.
    if (fPendingNumber.objects != nullptr && fPendingNumber.slot == slot) SettleNumber();
    return fMacros[slot].value;
}

void AExportTemplate::SetScopeValues(std::string_view value, const AStringBlock* names1,
                                     const AStringBlock* values1, const AStringBlock* names2,
                                     const AStringBlock* values2) {
    if (fMacroCount != 0) {
        // Set in place: the slot's room is used again.
        if (fPendingNumber.slot == fMacroCount - 1) fPendingNumber = {};
        fMacros[fMacroCount - 1].value.assign(value);
    }
    if (fTags.empty()) return;
    // The lists are held by pointer, so they must live as long as the scope or until others
    // replace them. A null `names1` keeps the inherited first lists, while the second lists are
    // always replaced.
    TagLists& tags = fTags.back();
    if (names1 != nullptr) {
        tags.names1 = names1;
        tags.values1 = values1;
    }
    tags.names2 = names2;
    tags.values2 = values2;
}

void AExportTemplate::EndScope() { CloseScope(); }

void AExportTemplate::EndScopeWithTags() {
    CloseScope();
    if (!fTags.empty()) fTags.pop_back();
}

// Pushes and pops nothing; it only points the context at the current object again.
void AExportTemplate::PassOverScope() {
    if (ALayer* layer = CurrentObject()) fContext.SetLayer(layer);
    RefreshContext();
}

// Changes the innermost entry only. A null layer is recorded there, but the context keeps the
// layer it had.
void AExportTemplate::SetCurrentObject(ALayer* layer) {
    if (fCurrentObjects.empty()) return;
    fCurrentObjects.back() = layer;
    if (layer != nullptr) fContext.SetLayer(layer);
}

// --- Macros ---

void AExportTemplate::DefineMacro(std::string_view name, std::string value) {
    // Always adds a macro, even if the name exists already; the newer one hides the older, because
    // Expand replaces it first.
    OpenMacro(name).value = std::move(value);
}

// A stamp stands for a name together with all the names below it. A loop that opens the same scope
// for each pass gets the same stamp back, so texts kept by ExpandKept stay usable. Another name
// gets a new stamp, and so does whatever is then opened above it.
AExportTemplate::Macro& AExportTemplate::OpenMacro(std::string_view name) {
    const std::uint64_t below = MacroNamesStamp();
    // fMacroCount tells how many slots are in use; those above it are spare and wait to be filled
    // again.
    if (fMacroCount == fMacros.size()) fMacros.emplace_back();
    Macro& macro = fMacros[fMacroCount];
    // A slot that held the same name on the same names below keeps its key
    // and its stamp.
    if (macro.stamp == 0 || macro.below != below || macro.name != name) {
        macro.name.assign(name);
        macro.key.assign(name);
        for (char& c : macro.key) c = exporttext::UpperCased(c);
        macro.below = below;
        macro.stamp = fNextStamp++;
    }
    ++fMacroCount;
    // PopMacro makes the same test to count down. If the two ever differed, the count would drift
    // and Expand could pass over texts it has to search.
    if (name.empty() || name[0] != '$') ++fPlainMacroNames;
    return macro;
}

void AExportTemplate::PopMacro() {
    if (fMacroCount == 0) return;
    const std::string& name = fMacros[fMacroCount - 1].name;
    if (name.empty() || name[0] != '$') --fPlainMacroNames;
    if (fPendingNumber.slot == fMacroCount - 1) fPendingNumber = {};
    // Only the count falls: the slot keeps its name, key, stamp and room for the next OpenMacro.
    --fMacroCount;
}

std::string AExportTemplate::ExpandMacros(const std::string& text) const {
    std::string expanded = text;
    Expand(expanded, nullptr);
    return expanded;
}

// Expands the expression's text, or finds an earlier expansion that still holds. The reference
// points into the expression's own store and is good until its next expansion.
const std::string& AExportTemplate::ExpandKept(AItemExpression& expression) {
    AItemExpression::Expansions& kept = expression.KeptExpansions();
    const std::string& text = expression.GetText();
    // Asked once for the expression, as the answer depends on its text alone.
    if (!kept.checked) {
        kept.checked = true;
        kept.namesTags = FindIgnoringCase(text, "$TAG(", 0) != std::string::npos ||
                         FindIgnoringCase(text, "$HASTAG(", 0) != std::string::npos;
    }
    if (kept.namesTags) {
        // The tags' lists change with the structures: expanded every time.
        kept.scratch = text;
        Expand(kept.scratch, nullptr);
        return kept.scratch;
    }
    // The names decide which macros an expansion meets, and the values of
    // those it meets decide the text: a macro not met cannot change it.
    const std::uint64_t names = MacroNamesStamp();
    // The kept expansions name macros by slot number, which means the same macro only while the
    // names are unchanged.
    if (kept.names != names) {
        expression.ForgetExpansionPlaces();
        kept.kept.clear();
        kept.next = 0;
        kept.names = names;
    }
    // An expansion fits if the macros it used have the same values now. For "$A$+1" with "3" in
    // $A$ the text "3+1" is kept, and found again whenever $A$ returns to "3". An expansion that
    // used no macro fits at once.
    for (const AItemExpression::Expansion& expansion : kept.kept) {
        bool same = true;
        for (const auto& [index, value] : expansion.used) {
            if (!SameText(MacroValue(static_cast<std::size_t>(index)), value)) {
                same = false;
                break;
            }
        }
        if (same) return expansion.text;
    }
    constexpr std::size_t kKeptExpansions = 8;
    // A new expansion may move the kept ones or reuse one's text.
    expression.ForgetExpansionPlaces();
    // The first eight expansions fill places 0 to 7; from then on the oldest is overwritten, so
    // the ninth goes to place 0 and the tenth to place 1.
    if (kept.kept.size() < kKeptExpansions) {
        kept.kept.emplace_back();
        kept.next = kept.kept.size() - 1;
    }
    AItemExpression::Expansion& expansion = kept.kept[kept.next];
    kept.next = (kept.next + 1) % kKeptExpansions;
    expansion.used.clear();
    expansion.text = text;
    Expand(expansion.text, nullptr, &expansion.used);
    return expansion.text;
}

void AExportTemplate::Expand(std::string& text, std::string* fromValue,
                             std::vector<std::pair<std::int32_t, std::string>>* used) const {
    // Every reference and every macro name but the odd one begins with "$".
    if (fPlainMacroNames == 0 && text.find('$') == std::string::npos) return;

    // Tags come before macros: a macro named in a tag's value is still expanded, but a tag
    // reference brought in by a macro's value stays as it is.
    if (!fTags.empty() && (fTags.back().names1 != nullptr || fTags.back().names2 != nullptr)) {
        const TagLists& tags = fTags.back();
        static const std::string kTag = "$TAG(";
        static const std::string kHasTag = "$HASTAG(";
        std::size_t at = 0;
        while ((at = FindIgnoringCase(text, kTag, at)) != std::string::npos) {
            const std::size_t close = text.find(")$", at + kTag.size());
            if (close == std::string::npos) {
                ++at;
                continue;
            }
            // In "$TAG(color)$" at 0 the closing pair is at 10, so the name is the 5 bytes from 5
            // and 12 bytes are replaced.
            const std::string name = exporttext::UpperCased(text.substr(at + kTag.size(), close - at - kTag.size()));
            const std::string* value = FindTag(name, tags.names1, tags.values1);
            // The first lists win over the second when both know the name.
            if (value == nullptr) value = FindTag(name, tags.names2, tags.values2);
            // An unknown tag stays in the text as written, and the search goes on behind its first
            // character.
            if (value == nullptr) {
                ++at;
                continue;
            }
            const std::string copy = *value;
            Replace(text, fromValue, at, close + 2 - at, copy);
            // Continuing behind the value keeps a value that contains a tag reference from being
            // expanded again without end.
            at += copy.size();
        }
        at = 0;
        while ((at = FindIgnoringCase(text, kHasTag, at)) != std::string::npos) {
            const std::size_t close = text.find(")$", at + kHasTag.size());
            if (close == std::string::npos) {
                ++at;
                continue;
            }
            const std::string name =
                exporttext::UpperCased(text.substr(at + kHasTag.size(), close - at - kHasTag.size()));
            // Here an unknown name is an answer too, so the reference is always replaced.
            const bool has = HasTag(name, tags.names1) || HasTag(name, tags.names2);
            Replace(text, fromValue, at, close + 2 - at, has ? "1" : "0");
            at += 1;
        }
    }

    // The characters that follow a "$" in the text, upper-cased: a macro
    // "$X..." is searched only when "$X" occurs.  Kept up to date after each
    // replacement.
    std::bitset<256> afterDollar;
    const auto noteDollars = [&] {
        afterDollar.reset();
        for (std::size_t at = text.find('$'); at != std::string::npos && at + 1 < text.size();
             at = text.find('$', at + 1))
            afterDollar.set(static_cast<unsigned char>(exporttext::UpperCased(text[at + 1])));
    };
    noteDollars();
    // From the newest macro to the oldest, so an inner macro hides an outer one of the same name.
    // A value may refer to an older macro: with $A$ "1" defined before $B$ "$A$", the text "$B$"
    // becomes "$A$" and then "1". Defined the other way round, it stays "$A$".
    for (std::size_t i = fMacroCount; i-- > 0;) {
        const std::string& key = fMacros[i].key;
        // Comes before MacroValue, so a pending number is not turned into text for a macro that
        // the text cannot contain. Plain names and very short keys are always searched.
        if (key.size() >= 2 && key[0] == '$' && !afterDollar.test(static_cast<unsigned char>(key[1]))) continue;
        const std::string& value = MacroValue(i);
        bool replaced = false;
        std::size_t at = 0;
        while ((at = FindIgnoringCase(text, key, at)) != std::string::npos) {
            Replace(text, fromValue, at, key.size(), value);
            at += value.size();
            replaced = true;
        }
        if (replaced) {
            // Records the slot and the value that took part, which is what ExpandKept compares
            // later.
            if (used != nullptr) used->emplace_back(static_cast<std::int32_t>(i), value);
            noteDollars();
        }
    }
}

// --- Evaluation ---

void AExportTemplate::EvaluateItemExpression(AItemExpression& expression, GeneralValue& result,
                                             ADataHandler* handler) {
    // No copy is made when no macro can occur. A plain name may stand in any text, so a single one
    // rules this way out.
    if (!expression.MayHoldMacros() && fPlainMacroNames == 0) {
        EvaluateExpanded(expression, expression.GetText(), result, handler);
        return;
    }
    std::string expanded = expression.GetText();
    Expand(expanded, nullptr);
    EvaluateExpanded(expression, expanded, result, handler);
}

[[gnu::always_inline]] inline AExpression& AExportTemplate::SettleExpanded(AItemExpression& expression,
                                                                          std::string_view expanded,
                                                                          ADataHandler* handler, bool& direct,
                                                                          bool* settledDirect) {
    ALayer* owner = CurrentObject();
    bool valid = false;
    const std::string* message = nullptr;
    AExpression& parsed =
        expression.Prepare(expanded, owner != nullptr ? owner->FunctionAware() : nullptr, valid, message, handler);
    // A bad expression is noted but does not stop the run; what Prepare returned goes on to be
    // evaluated.
    if (!valid) AppendBadExpression(expression.GetText(), *message);
    // An item's result is a value of its own, which nothing the evaluation
    // reads can name: evaluated in place where the context evaluates
    // directly.  Whether the overrides hold a table for the item's
    // expression and whether the project updates automatically change only
    // by the user's hand or by reading a project, never within the passes
    // of a loop: the answer is settled once for the loop and the object
    // kind, and asked again when another loop starts.
    AItemExpression::Settled& settled = expression.SettledWay(&parsed);
    XEvaluateServices* services = XEvaluateServices::Installed();
    // Everything the settled answer rests on is compared, so a change of any one of these asks the
    // question again.
    if (settled.loop != fLoopStarts || settled.parsed != &parsed || settled.overrides != fContext.fOverrides ||
        settled.layer != fContext.fLayer || settled.services != services ||
        settled.ignoreOverrides != fContext.fIgnoreOverrides) {
        // The values must stand in the order of the fields of Settled.
        settled = {fLoopStarts,
                   &parsed,
                   fContext.fOverrides,
                   fContext.fLayer,
                   services,
                   fContext.fIgnoreOverrides,
                   !MayUseOverride(parsed) && expr::EvaluatesDirectly(fContext)};
    }
    // Without a settled yes, the override is looked up for the object at hand each time.
    direct = settled.direct || (fContext.UsesOverride(&parsed) == 0 && expr::EvaluatesDirectly(fContext));
    // An invalid expression is never reported as settled, so it does not become a noted direct way
    // and passes the error check again next time.
    if (settledDirect != nullptr) *settledDirect = valid && settled.direct;
    return parsed;
}

void AExportTemplate::EvaluateExpanded(AItemExpression& expression, std::string_view expanded,
                                       GeneralValue& result, ADataHandler* handler) {
    bool direct = false;
    AExpression& parsed = SettleExpanded(expression, expanded, handler, direct);
    if (direct) {
        parsed.Evaluate(fContext, result);
        return;
    }
    fContext.Evaluate(result, &parsed, -1, -1);
}

// The return value tells the caller where the value was left; on the way through the context it is
// always `result`.
AExpression::Written AExportTemplate::SettleAndEvaluateForWriting(AItemExpression& expression,
                                                                  std::string_view expanded, GeneralValue& result,
                                                                  double& number, const GeneralValue*& held) {
    const AItemExpression::DirectKey key = DirectKeyOf(expanded);
    bool direct = false;
    bool settledDirect = false;
    AExpression& parsed = SettleExpanded(expression, expanded, nullptr, direct, &settledDirect);
    // What was settled for the loop holds for its passes while the key
    // stays; an answer asked object by object is not kept.
    if (settledDirect) expression.NoteDirectWay(key, parsed);
    // The item's expressions are made as AExpression itself, whose
    // Evaluate EvaluateForWriting follows.
    if (direct) return parsed.EvaluateForWriting(fContext, result, number, held);
    fContext.Evaluate(result, &parsed, -1, -1);
    return AExpression::Written::kValue;
}

bool AExportTemplate::MayUseOverride(AExpression& parsed) const {
    XEvaluateServices* services = XEvaluateServices::Installed();
    // False means that no override can apply to the expression. True only means that one may, and
    // the caller must then ask for each object.
    if (fContext.fIgnoreOverrides != 0 || fContext.fOverrides == nullptr || services == nullptr) return false;
    // The layer model's overrides hold a value only in a table of the
    // expression; other services are asked object by object.
    return services != LayerEvaluateServices() || fContext.fOverrides->HasTable(&parsed) != 0;
}

void AExportTemplate::AppendBadExpression(const std::string& written, const std::string& message) {
    // Quotes the expression as its callers pass it, before macros were expanded. The number is the
    // item's place in the list, counted from one.
    fErrors += "Line " + std::to_string(fIndex + 1) + ":\nBad expression encountered: \"" + written +
               "\".\nError:\n" + message + "\n";
}

// --- Variables ---

void AExportTemplate::ForgetUsesOfVariable(const std::string& name) {
    // While the template runs, the layers' own formulas see its variables
    // too; a parameter whose formula named one keeps a parse tree that
    // points at the variable, so the tree goes with the variable.
    if (fLayerManager != nullptr && fVariables != nullptr)
        if (AVariableRec* record = fVariables->GetVariable(name)) fLayerManager->InvalidateReferences(name, record, 0);
}

int AExportTemplate::DefineVariable(const std::string& name, std::int32_t typeCode) {
    if (fVariables == nullptr) return 0;
    // Has to come before the variable is replaced, while the old record that the formulas point at
    // can still be found.
    ForgetUsesOfVariable(name);
    const int isNew = fVariables->AddValueVariable(name, typeCode);
    // The old variable is gone: expressions parsed against it are parsed
    // again, from the next item on (this one may be evaluating).
    if (isNew == 0) fForgetPending = true;
    return isNew;
}

// Gives 0 before the first run, when there is no variable list yet.
int AExportTemplate::SetVariable(const std::string& name, const GeneralValue& value) {
    return fVariables != nullptr ? fVariables->SetValue(name, value) : 0;
}

GeneralValue* AExportTemplate::FindVariable(const std::string& name) {
    return fVariables != nullptr ? fVariables->ValueOf(name) : nullptr;
}

std::int32_t AExportTemplate::VariableType(const std::string& name) {
    // Before the first run there is nothing to ask, and the fixed code 48 is the answer.
    return fVariables != nullptr ? fVariables->TypeCode(name) : 48;
}
