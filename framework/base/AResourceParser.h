// The keyword text reader.
//
// A text is a sequence of entries, each a key and a value:
//     Layer:
//     {
//         Name: "Domain Outline"
//         Visible: Yes
//     }
// The key runs up to the first ":", "{", "}", double quote or line end (which
// is consumed with it) and is upper-cased.  The value is a brace block (its
// inner text, nesting counted), a quoted text (kept as written, escapes
// included) or a word up to a blank or a brace (upper-cased).  Blanks are
// space, tab and line feed; a carriage return right before a line feed counts
// as part of the line end, so texts written on Windows read the same.  A "#"
// right after skipped blanks starts a comment that runs to the line end.
//
// Every entry goes to the handler that the token parser's class registered
// for the key; unknown keys are skipped.  The reader reports nothing: a bad
// value is for the handler to judge.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

#include "framework/base/AObject.h"
#include "framework/base/ATokenParser.h"

class AResourceParser : public AObject {
public:
    // Builds the dispatch map of the parser's class (see ATokenParser).
    explicit AResourceParser(ATokenParser& parser);
    AResourceParser(const AResourceParser&) = delete;
    AResourceParser& operator=(const AResourceParser&) = delete;
    // Deletes the class's dispatch map and clears its slot.
    ~AResourceParser() override;

    // Reads every entry of the text into the target, between the parser's
    // BeginBlock and EndBlock.  Returns 1.
    int ParseText(const std::string& text, void* target);
    // Reads the rest of the stream as text, then ParseText.
    int ParseStream(std::istream& in, void* target);

    // --- Steps of ParseText, for handlers that read on by themselves ---
    // Skips blanks; with comments, a "#" right after skipped blanks drops the
    // rest of its line (the line end stays to be skipped).
    void SkipBlanks(bool comments = true);
    bool AtEnd() const { return pos_ >= text_.size(); }
    // The next character, '\0' at the end.
    char PeekChar() const { return AtEnd() ? '\0' : text_[pos_]; }
    // The text up to the first ":", "{", "}", double quote or line feed, not
    // trimmed; the delimiter is consumed.
    std::string ReadKey();
    // At a "{": the text up to the matching "}", which is consumed.  A quoted
    // text that runs into a line end gives an empty value and leaves the
    // reader just after the "{"; a block never closed takes the whole rest.
    std::string ReadBlock();
    // At a double quote: the text up to the closing quote, escapes kept.  A
    // line end before the closing quote gives an empty value and leaves the
    // reader just after the opening quote.
    std::string ReadQuoted();
    // The text up to the first blank or brace, which stays.
    std::string ReadWord();

    std::string_view RemainingText() const {
        return std::string_view(text_).substr(std::min(pos_, text_.size()));
    }
    // Replaces the remaining text (line ends normalised as ParseText does).
    void SetText(std::string_view text);

    ATokenParser& TokenParser() const { return *parser_; }
    ParserDispatchMap* DispatchMap() const { return map_; }

private:
    ParserDispatchMap* map_ = nullptr;
    ATokenParser* parser_;
    std::string text_;
    std::size_t pos_ = 0;
    // The class's slot and what it held before this reader built its map.
    ParserDispatchMap** slot_;
    ParserDispatchMap* outerMap_;
};

// The escapes of quoted values: tab, line feed, double quote and backslash
// become a backslash followed by "t", "n", the quote or the backslash.
std::string EscapeText(std::string_view text);
// The reverse; "N" and "T" are taken as "n" and "t".  A backslash before any
// other character (or at the end) stays.
std::string UnescapeText(std::string_view text);

// ASCII letters "a" to "z" upper-cased, every other byte kept.
std::string UpperCaseKeyword(std::string_view text);

// Reads a whole keyword text into the target with a fresh parser of the
// class (a block's value, or a file of entries for that parser).
template <class Parser, class Target>
void ParseKeywordText(const std::string& text, Target& target) {
    Parser parser;
    AResourceParser reader(parser);
    reader.ParseText(text, &target);
}
