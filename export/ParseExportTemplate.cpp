/*
 * Cuts a template's text into lines, turns the recognised ones into export items and hands these
 * one at a time to the caller's function. Control runs from Parse through ParseLine, which splits
 * keyword from argument, to Act, which picks the item class and passes the item to Open, Flat or
 * Close. Those three share a stack of open blocks, which gives the delivered depth and pairs each
 * block's end with its start. Faults become messages in the caller's string and add to a count,
 * and parsing goes on after a fault until the count passes its limit or a block nests too deep.
 */
#include "export/ParseExportTemplate.h"

#include "export/AEvalExportItem.h"
#include "export/ADefVarExportItem.h"
#include "export/AFileExportItem.h"
#include "export/AFormattedExportItem.h"
#include "export/AIfExportItem.h"
#include "export/ALoopExportItem.h"
#include "export/ExportText.h"

#include <iterator>
#include <memory>
#include <vector>

namespace {

// Parsing stops when the count of errors passes this.
constexpr int kMaxErrors = 6;

enum class Keyword {
    kFile, kEndFile, kLoop, kEndLoop, kLine, kEndLine, kIf, kElse, kEndIf,
    kExpr, kMatrix, kComment, kEval, kAlert, kExec, kDefine, kSet,
};

struct KeywordEntry {
    const char* text;
    Keyword keyword;
};

// In the order in which a command is compared with them.
constexpr KeywordEntry kKeywords[] = {
    {"FILE", Keyword::kFile},
    {"REDIRECT OUTPUT TO", Keyword::kFile},
    {"END FILE", Keyword::kEndFile},
    {"LOOP", Keyword::kLoop},
    {"LOOP FOR", Keyword::kLoop},
    {"END LOOP", Keyword::kEndLoop},
    {"LINE", Keyword::kLine},
    {"START A NEW LINE", Keyword::kLine},
    {"END LINE", Keyword::kEndLine},
    {"IF", Keyword::kIf},
    {"ELSE", Keyword::kElse},
    {"END IF", Keyword::kEndIf},
    {"EXPR", Keyword::kExpr},
    {"EXPORT EXPRESSION", Keyword::kExpr},
    {"MATRIX", Keyword::kMatrix},
    {"EXPORT MATRIX", Keyword::kMatrix},
    {"#", Keyword::kComment},
    {"COMMENT", Keyword::kComment},
    {"EVAL", Keyword::kEval},
    {"EVALUATE EXPRESSION", Keyword::kEval},
    {"ALERT", Keyword::kAlert},
    {"EXEC", Keyword::kExec},
    {"EXECUTE EXTERNAL CODE", Keyword::kExec},
    {"DEFINE", Keyword::kDefine},
    {"DEFINE VARIABLE", Keyword::kDefine},
    {"SET", Keyword::kSet},
    {"SET VARIABLE", Keyword::kSet},
};

// The words of a block in its messages: "'End file' missing 'File'".
struct BlockWords {
    // Both words stand in messages only; matching of blocks goes by the item kind.
    const char* end;
    const char* start;
};

// Takes the kind of a block's opening item, also when the message is about its end. The default
// serves IF, the one block kind without a case of its own.
BlockWords WordsOf(std::int32_t block) {
    switch (block) {
        case kFileExportItem: return {"End file", "File"};
        case kLoopExportItem: return {"End loop", "Loop"};
        case kLineExportItem: return {"End line", "Line"};
        default: return {"End if", "If"};
    }
}

// Holds the state of one parse. The error string is the caller's and is held by reference, so it
// must outlive the parser.
class TemplateParser {
public:
    TemplateParser(void* receiver, ExportItemDeliver deliver, std::string& errors)
        : fReceiver(receiver), fDeliver(deliver), fErrors(errors) {}

    int Parse(const std::string& text) {
        fErrors.clear();
        std::size_t at = 0;
        while (at < text.size()) {
            ++fLine;
            // Scans to the next line end without taking it into the line. For "IF: a\nELSE" the
            // first line is characters 0 to 4, and the next scan starts at 6.
            std::size_t end = at;
            while (end < text.size() && text[end] != '\n' && text[end] != '\r' && text[end] != '\0') ++end;
            std::string line = text.substr(at, end - at);
            // Steps over the line end. After a last line without one this passes the text's size
            // and ends the loop, and a final line feed starts no further line.
            at = end + 1;
            // A stop leaves at once, so blocks still open at that point are not reported as
            // missing their ends.
            if (!ParseLine(line)) return 0;
        }
        if (!fKinds.empty()) {
            // Goes from the innermost block outwards, with one message for each open block.
            for (std::size_t i = fKinds.size(); i-- > 0;) {
                const BlockWords words = WordsOf(fKinds[i]);
                fErrors += std::string("* Missing '") + words.end + "' command for '" + words.start +
                           "' command on line " + std::to_string(fLines[i]) + ".\n";
            }
            fErrors += "    Template might NOT execute!\n";
            // However many blocks are left open, they count as one error together.
            ++fErrorCount;
        }
        return fErrorCount == 0 ? 1 : 0;
    }

private:
    // False when parsing must stop.
    bool ParseLine(std::string& line) {
        exporttext::TrimLeadingBlanksAndTabs(line);
        exporttext::TrimTrailingBlanksAndTabs(line);
        std::string command;
        std::string argument;
        if (!line.empty() && line[0] == '#') {
            command = "#";
            // One blank after the sign is dropped, so "# note" and "#note" both give the argument
            // "note". A lone "#" gives an empty one.
            if (line.size() > 1) argument = line.substr(line[1] == ' ' ? 2 : 1);
        } else {
            // The first colon splits the line, so later ones stay in the argument: "EXPR: a:b"
            // gives "a:b". The command is not trimmed before the colon, and "EXPR : a" is
            // therefore looked up with its blank and found unknown.
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                command = line.substr(0, colon);
                argument = line.substr(colon + 1);
                exporttext::TrimLeadingBlanksAndTabs(argument);
            } else {
                command = line;
                // Without a colon the whole line serves as the argument too, in its own letter
                // case.
                argument = line;
            }
        }
        command = exporttext::UpperCased(command);
        // Blank lines end here, but they were already counted in fLine, which keeps the line
        // numbers of messages right.
        if (command.empty()) return true;
        for (const KeywordEntry& entry : kKeywords) {
            // The whole command must be equal, so "LOOP" does not catch "LOOP FOR", though it
            // stands before it in the table.
            if (command == entry.text) return Act(entry.keyword, argument);
        }
        fErrors += "* unknown command: " + command + " at line " + std::to_string(fLine) +
                   ".\n    command was skipped.\n";
        return CountError();
    }

    bool Act(Keyword keyword, const std::string& argument) {
        switch (keyword) {
            case Keyword::kFile: return Open(std::make_unique<AFileExportItem>(), argument);
            case Keyword::kLoop:
                if (ParseLoopArgument(argument, nullptr) == 0) {
                    fErrors += "* Loop item: '" + argument + "' is unknown at line " + std::to_string(fLine) +
                               ".\n    Template will NOT execute!\n";
                    // A loop with an unknown argument is still opened while the limit allows.
                    // Otherwise its END LOOP would find no partner and raise a second error for
                    // the same fault.
                    if (!CountError()) return false;
                }
                return Open(std::make_unique<ALoopExportItem>(), argument);
            // The argument is left empty on purpose, because ParseLine passes the keyword itself
            // as argument when the line has no colon.
            case Keyword::kLine: return Open(std::make_unique<ALineExportItem>(), {});
            case Keyword::kIf: return Open(std::make_unique<AIfExportItem>(), argument);
            case Keyword::kEndFile: return Close(std::make_unique<AEndFileExportItem>(), kFileExportItem);
            case Keyword::kEndLoop: return Close(std::make_unique<AEndLoopExportItem>(), kLoopExportItem);
            case Keyword::kEndLine: return Close(std::make_unique<AEndLineExportItem>(), kLineExportItem);
            case Keyword::kEndIf: return Close(std::make_unique<AEndIfExportItem>(), kIfExportItem);
            // ELSE neither opens nor closes a block here. It is delivered at the depth of the rows
            // around it, and its place within an IF is not checked.
            case Keyword::kElse: return Flat(std::make_unique<AElseExportItem>(), {});
            case Keyword::kExpr: return Flat(std::make_unique<AExpressionExportItem>(), argument);
            case Keyword::kMatrix: return Flat(std::make_unique<AMatrixExportItem>(), argument);
            case Keyword::kComment: return Flat(std::make_unique<ACommentExportItem>(), argument);
            case Keyword::kEval: return Flat(std::make_unique<AEvalExportItem>(), argument);
            case Keyword::kAlert: return Flat(std::make_unique<AAlertExportItem>(), argument);
            case Keyword::kExec: return Flat(std::make_unique<AExecExportItem>(), argument);
            case Keyword::kDefine: return Flat(std::make_unique<ADefVarExportItem>(), argument);
            case Keyword::kSet: return Flat(std::make_unique<ASetVarExportItem>(), argument);
        }
        return true;
    }

    bool Open(std::unique_ptr<AExportItem> item, const std::string& argument) {
        // Blocks nest to a bound: deeper ones end the parsing, before the
        // item is made.
        if (fKinds.size() >= static_cast<std::size_t>(kMaxTemplateNesting)) {
            // With a limit of 100, the hundredth nested block is still opened and the next one
            // ends up here.
            fErrors += std::string("* '") + WordsOf(item->ItemKind()).start + "' command at line " +
                       std::to_string(fLine) + " opens a block nested more than " +
                       std::to_string(kMaxTemplateNesting) + " deep.\n    Template will NOT execute!\n";
            // Counted directly and not through CountError, since parsing stops here whatever the
            // count is.
            ++fErrorCount;
            return false;
        }
        item->ParseArgument(argument);
        // Read before the delivery, because the item is moved away by it.
        const std::int32_t kind = item->ItemKind();
        Deliver(std::move(item));
        // Pushed after the delivery, so that a block's start carries the depth outside it: 0 for
        // an outermost FILE, 1 for a LOOP within it.
        fKinds.push_back(kind);
        fLines.push_back(fLine);
        return true;
    }

    bool Flat(std::unique_ptr<AExportItem> item, const std::string& argument) {
        item->ParseArgument(argument);
        Deliver(std::move(item));
        return true;
    }

    bool Close(std::unique_ptr<AExportItem> item, std::int32_t block) {
        // Only the innermost open block can be closed. With FILE and LOOP open, an END FILE is an
        // error although a FILE is open further out.
        if (fKinds.empty() || fKinds.back() != block) {
            const BlockWords words = WordsOf(block);
            fErrors += std::string("* '") + words.end + "' missing '" + words.start + "' command at line " +
                       std::to_string(fLine) + ".\n    Template might NOT execute!\n";
            if (!CountError()) return false;
        }
        // The innermost block is popped even when its kind did not match. In the example of FILE,
        // LOOP, END FILE the LOOP goes, and FILE is left to be reported at the end of the text.
        if (!fKinds.empty()) {
            fKinds.pop_back();
            fLines.pop_back();
        }
        Deliver(std::move(item));
        return true;
    }

    void Deliver(std::unique_ptr<AExportItem> item) {
        // Ownership passes to the receiver with the release. The depth is the stack's size at this
        // moment, which is why Open delivers before its push and Close after its pop.
        fDeliver(fReceiver, item.release(), static_cast<std::int32_t>(fKinds.size()));
    }

    // False once the count passes the limit.
    bool CountError() { return ++fErrorCount <= kMaxErrors; }

    void* fReceiver;
    ExportItemDeliver fDeliver;
    std::string& fErrors;
    std::int32_t fLine = 0;
    int fErrorCount = 0;
    // The kinds and start lines of the open blocks, innermost last. The two vectors grow and
    // shrink together, so one index serves both.
    std::vector<std::int32_t> fKinds;
    std::vector<std::int32_t> fLines;
};

}  // namespace

int ParseExportTemplate(const std::string& text, void* receiver, ExportItemDeliver deliver, std::string& errorText) {
    TemplateParser parser(receiver, deliver, errorText);
    return parser.Parse(text);
}
