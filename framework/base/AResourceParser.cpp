/*
 * Reads keyword text into a target object by handing each key and value to a handler looked up in
 * the dispatch map. The reader keeps its own copy of the text and one read position, which the
 * reading steps share and move forward. ParseStream gathers a stream into a string for ParseText,
 * which alternates between a key and the value that its first character calls for. Handlers are
 * given the reader itself, so they can move the same position. EscapeText and UnescapeText convert
 * quoted values, which the reader passes on with their escapes untouched.
 */
#include "framework/base/AResourceParser.h"

#include <istream>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsKeyEnd(char c) { return c == ':' || c == '{' || c == '}' || c == '"' || c == '\n'; }

bool IsWordEnd(char c) { return IsBlank(c) || c == '{' || c == '}'; }

}  // namespace

std::string UpperCaseKeyword(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // A plain range test, unlike toupper, does not depend on the C locale.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

AResourceParser::AResourceParser(ATokenParser& parser)
    : parser_(&parser), slot_(parser.DispatchMapSlot()), outerMap_(*slot_) {
    // A reader of the same class may still be reading further out; its map
    // stays aside until this reader is done with its own.
    *slot_ = nullptr;
    map_ = parser.GetDispatchMap();
}

AResourceParser::~AResourceParser() {
    // Deletes whatever the slot holds now, so nested readers of one class must end in the reverse
    // order of their making.
    delete *slot_;
    *slot_ = outerMap_;
}

// The text must not point into text_ (as RemainingText does), because text_ is cleared before the
// copy.
void AResourceParser::SetText(std::string_view text) {
    text_.clear();
    text_.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CR LF line ends read as LF.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        text_.push_back(text[i]);
    }
    pos_ = 0;
}

void AResourceParser::SkipBlanks(bool comments) {
    for (;;) {
        // A "#" counts only after this round has moved over a blank: in "Yes#1" it stays part of
        // the word. A dropped comment stops at its line feed, itself a blank, so the next round
        // goes on.
        std::size_t start = pos_;
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
        if (pos_ == start) return;
        if (!comments || AtEnd() || text_[pos_] != '#') return;
        std::size_t newline = text_.find('\n', pos_);
        pos_ = newline == std::string::npos ? text_.size() : newline;
    }
}

std::string AResourceParser::ReadKey() {
    std::size_t end = pos_;
    while (end < text_.size() && !IsKeyEnd(text_[end])) ++end;
    std::string key = text_.substr(pos_, end - pos_);
    // Stepping over the delimiter moves the reader on even when the key is empty, as at a stray
    // "}", so the loop in ParseText always ends.
    pos_ = end < text_.size() ? end + 1 : text_.size();
    return key;
}

std::string AResourceParser::ReadBlock() {
    if (AtEnd()) return {};
    std::size_t start = pos_ + 1;  // after the "{"
    // Set early, so that the return on a broken quoted text leaves the reader here.
    pos_ = start;
    int depth = 0;
    bool quoted = false;
    bool comment = false;
    for (std::size_t i = start; i < text_.size(); ++i) {
        char c = text_[i];
        if (quoted) {
            if (c == '\n') return {};  // a broken quoted text: read on after the "{"
            if (c == '\\' && i + 1 < text_.size() && text_[i + 1] != '\n') {
                ++i;  // the escaped character never ends the text
            } else if (c == '"') {
                quoted = false;
            }
        } else if (comment) {
            if (c == '\n') comment = false;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // The opening brace is not counted, so the matching one takes depth below 0: for
            // "{a{b}c}" depth goes 1, 0, -1 and the result is "a{b}c".
            if (--depth < 0) {
                pos_ = i + 1;
                return text_.substr(start, i - start);
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#') {
            // Braces and quotes inside a comment do not count; here the "#" needs no blank before
            // it.
            comment = true;
        }
    }
    // Never closed: the block is the rest of the text.
    pos_ = text_.size();
    return text_.substr(start);
}

std::string AResourceParser::ReadQuoted() {
    if (AtEnd()) return {};
    std::size_t start = pos_ + 1;  // after the opening quote
    pos_ = start;
    for (std::size_t i = start; i < text_.size(); ++i) {
        char c = text_[i];
        if (c == '\n') return {};
        if (c == '\\' && i + 1 < text_.size() && text_[i + 1] != '\n') {
            ++i;
        } else if (c == '"') {
            pos_ = i + 1;
            return text_.substr(start, i - start);
        }
    }
    pos_ = text_.size();
    return text_.substr(start);
}

std::string AResourceParser::ReadWord() {
    std::size_t end = pos_;
    while (end < text_.size() && !IsWordEnd(text_[end])) ++end;
    std::string word = text_.substr(pos_, end - pos_);
    pos_ = end;
    return word;
}

int AResourceParser::ParseText(const std::string& text, void* target) {
    SetText(text);
    parser_->BeginBlock(target);
    while (!AtEnd()) {
        SkipBlanks();
        // Blanks or a comment may have been all that was left; without this an empty key would be
        // looked up.
        if (AtEnd()) break;
        std::string key = UpperCaseKeyword(ReadKey());
        SkipBlanks();
        std::string value;
        switch (PeekChar()) {
            case '{':
                value = ReadBlock();
                break;
            case '"':
                value = ReadQuoted();
                break;
            default:
                // A key with nothing after it also comes here and gets an empty value; its handler
                // is still called.
                value = UpperCaseKeyword(ReadWord());
                break;
        }
        const AParserDispatchInfo* entry = map_ != nullptr ? map_->Get(key) : nullptr;
        // The handler runs on the parser named in the entry, not on parser_.
        if (entry != nullptr && entry->parser != nullptr && entry->handler != nullptr) {
            (entry->parser->*(entry->handler))(key, value, target, *this);
        }
    }
    parser_->EndBlock(target);
    return 1;
}

int AResourceParser::ParseStream(std::istream& in, void* target) {
    std::string text;
    char piece[1024];
    for (;;) {
        in.read(piece, sizeof piece);
        std::streamsize got = in.gcount();
        if (got <= 0) break;
        // A short last read sets the fail state but still delivers bytes, so they are added before
        // the state is tested: 1500 bytes arrive as 1024 and 476.
        text.append(piece, static_cast<std::size_t>(got));
        if (!in) break;
    }
    return ParseText(text, target);
}

std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\t':
                out += "\\t";
                break;
            case '\n':
                // A raw line feed would make ReadQuoted give up on the value.
                out += "\\n";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                out.push_back(c);
                break;
        }
    }
    return out;
}

std::string UnescapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            char next = text[i + 1];
            char replaced = '\0';
            switch (next) {
                case '"':
                    replaced = '"';
                    break;
                case 'n':
                case 'N':
                    replaced = '\n';
                    break;
                case 't':
                case 'T':
                    replaced = '\t';
                    break;
                case '\\':
                    replaced = '\\';
                    break;
                default:
                    break;
            }
            if (replaced != '\0') {
                out.push_back(replaced);
                // Skips the second character of the pair, so an escaped backslash followed by "n"
                // gives a backslash and "n", not a line feed.
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}
