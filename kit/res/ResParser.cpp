// The resource file syntax: tokenizer, the table of keywords and attributes,
// and the parser that turns text into resource nodes.
#include "kit/core/err.h"
#include "kit/core/keys.h"
#include "kit/res/res.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>

namespace kit::res {
namespace {

// ---------------------------------------------------------------- tokens

struct Token {
    // The characters after unquoting, with escapes already resolved. A quoted "" gives an empty
    // text, while a bare word has at least one character.
    std::string text;
    // Kept because quoting changes the meaning: a bare } closes a block and a bare 12 is a number,
    // while the same characters in quotes are plain text.
    bool quoted = false;
};

// Passes the problem on twice, once behind its place, as in "menu.res:12: ...", and once bare.
// Callers rely on it not returning, since the code after a call uses the value that was just
// tested.
[[noreturn]] void Fail(const std::string& file, int line, const std::string& problem) {
    RaiseResourceError(file + ":" + std::to_string(line) + ": " + problem, problem, file);
}

// Splits one line at blanks and tabs. For example, item Open label "Open file" # note gives four
// tokens, the last one quoted. Lines are handled singly, so a quoted text cannot run on to the
// next line. A blank or comment line gives an empty vector.
std::vector<Token> Tokenize(std::string_view line, const std::string& file, int lineNo) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = line.size();
    while (i < n) {
        const char c = line[i];
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        // Tested where a token would begin, so a # inside a word, as in a#b, or inside quotes
        // belongs to the text.
        if (c == '#') break;  // a comment runs to the end of the line
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < n) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    // A backslash as the last character leaves closed false, so the line is
                    // reported as an unclosed text and nothing is read past its end.
                    if (i >= n) break;
                    const char e = line[i++];
                    switch (e) {
                        case '"': token.text += '"'; break;
                        case '\\': token.text += '\\'; break;
                        case 'n': token.text += '\n'; break;
                        case 't': token.text += '\t'; break;
                        default:
                            Fail(file, lineNo, std::string("unknown escape \"\\") + e +
                                                   "\" in a quoted text (use \\\" \\\\ \\n \\t)");
                    }
                    continue;
                }
                token.text += d;
            }
            if (!closed) Fail(file, lineNo, "a quoted text is not closed on its line");
            // Without this test, "a"b or "a""b" would quietly split into two tokens with no blank
            // between them.
            if (i < n && line[i] != ' ' && line[i] != '\t')
                Fail(file, lineNo, "a quoted text must be followed by a blank or the end of the line");
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t') {
                // Catches a forgotten opening quote, as in ab"c, at the place where it happens.
                // The word read so far is named in the message.
                if (line[i] == '"')
                    Fail(file, lineNo, "a quote mark inside the word \"" + token.text +
                                           "\" (quote the whole text)");
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// ---------------------------------------------------------------- schema

// Where a line may stand.
enum class Ctx { Module, Container, MenuBar, Menu, Strings, Toolbar };

// Tells whether a line may end with "{". None refuses it, Optional allows it, Required and Texts
// demand it. Inside a Texts block the lines are quoted texts instead of keyword lines.
enum class Block { None, Optional, Required, Texts };

// Decides how Attribute checks a value: Int against a range, Word against a list, Key by ParseKey.
// Text takes the token as it is, quoted or not.
enum class V { Int, Text, Word, Key };

// Describes one attribute: its name followed by a fixed number of values, or by a run of integers
// if variadic is set.
struct AttrSpec {
    const char* name;
    // The length is also the number of tokens the attribute consumes. With variadic set, this
    // vector is not used for reading.
    std::vector<V> values;       // one entry per value
    // One inclusive range shared by the integer values of the attribute, so a rule for a single
    // value, such as a width that may not be negative, needs its own test in Check.
    std::int64_t lo = 0, hi = 0;  // range of the integer values
    bool variadic = false;        // one or more integers
    const char* words = nullptr;  // allowed words for V::Word, separated by "|"
};

// One row of the grammar. A keyword is looked up together with its context, so the same word can
// have several rows with different attributes, as "menu" does.
struct KindSpec {
    const char* kind;
    Ctx ctx;
    int positional;  // 0: no argument; 1: name; 2: name and text
    Block block;
    Ctx inner;  // context of the block's lines
    std::vector<AttrSpec> attrs;
    // Attribute names that must appear on the line. They are tested after the whole line has been
    // read, so their order on the line is free.
    std::vector<const char*> required;
};

// The bounds are 64 bits wide, as are the parsed numbers, so a value too big for 16 or 32 bits is
// compared before it could be cut short.
constexpr std::int64_t kI16Lo = -32768, kI16Hi = 32767;
constexpr std::int64_t kI32Lo = INT32_MIN, kI32Hi = INT32_MAX;

// The kit's stock cursors are numbered 1 to 10 (see CURS_LoadById).
constexpr std::int64_t kStockCursors = 10;

// The parent's edges a widget follows, in the order l, t, r, b.
constexpr const char* kAnchorWords = "l|t|r|b|lt|lr|lb|tr|tb|rb|ltr|ltb|lrb|trb|ltrb";

// Four numbers in the 16-bit range. Negative values pass here for all four; Check then refuses
// them for the third and fourth, the width and height.
AttrSpec Box() { return {"box", {V::Int, V::Int, V::Int, V::Int}, kI16Lo, kI16Hi}; }
AttrSpec Bool(const char* name) { return {name, {V::Int}, 0, 1}; }
AttrSpec Text(const char* name) { return {name, {V::Text}}; }
AttrSpec IntAttr(const char* name, std::int64_t lo, std::int64_t hi) { return {name, {V::Int}, lo, hi}; }

// The kit's widget classes.  A class listed as a container holds child lines.
const std::vector<std::pair<const char*, bool>>& WidgetClasses() {
    static const std::vector<std::pair<const char*, bool>> classes = {
        {"panel", true},      {"notebook", true},    {"widget", false},   {"textarea", false},
        {"textfield", false}, {"button", false},     {"iconbutton", false}, {"iconarea", false},
        {"combo", false},     {"listbox", false},    {"slider", false},   {"scrollarea", false},
        {"overview", false},  {"palette", false},    {"separator", false}, {"chart", false},
        // The list box in outline form (widgets/olbox.h).
        {"outlinelist", false},
        // Group frames, sunken labels and column titles (widgets/gbox.h).
        {"groupbox", false},
    };
    return classes;
}

std::vector<AttrSpec> WidgetAttrs() {
    return {Box(),
            Text("label"),
            Text("text"),
            IntAttr("value", kI32Lo, kI32Hi),
            IntAttr("style", 0, 0xFFFFFFFFLL),
            IntAttr("flags", 0, 0xFFFFFFFFLL),
            Bool("enabled"),
            Bool("visible"),
            {"anchor", {V::Word}, 0, 0, false, kAnchorWords},
            // A list box's title row: its columns' titles, "|" between two.
            Text("titles")};
}

// Builds the table once, on first use, and leaves it unchanged afterwards. The parser keeps
// pointers to its rows in open frames, so the vector must not grow or be rebuilt later.
const std::vector<KindSpec>& Schema() {
    static const std::vector<KindSpec> schema = [] {
        std::vector<KindSpec> s;
        // The "resizable" range starts at 1, so zero is refused for both of its numbers. The other
        // attributes here are optional except "box", which the rows below require.
        const std::vector<AttrSpec> windowAttrs = {
            Box(),
            Text("label"),
            Text("iconlabel"),
            {"mode", {V::Word}, 0, 0, false, "modal|modeless"},
            Text("menubar"),
            Bool("status"),
            IntAttr("flags", 0, 0xFFFFFFFFLL),
            {"resizable", {V::Int, V::Int}, 1, kI16Hi}};
        for (const char* kind : {"window", "dialog", "alert"})
            s.push_back({kind, Ctx::Module, 1, Block::Optional, Ctx::Container, windowAttrs, {"box"}});
        // The inner context is Container again, so a panel or notebook can hold further panels to
        // any depth.
        for (const auto& [cls, container] : WidgetClasses())
            s.push_back({cls, Ctx::Container, 1, container ? Block::Optional : Block::None,
                         Ctx::Container, WidgetAttrs(), {"box"}});
        // A tool bar holds its buttons: one "tool" line each.
        s.push_back({"toolbar", Ctx::Container, 1, Block::Optional, Ctx::Toolbar, WidgetAttrs(), {"box"}});
        // Tools exist in the Toolbar context alone, so a "tool" line directly in a window is
        // refused, as is a "button" line in a tool bar. No attribute is required.
        s.push_back({"tool", Ctx::Toolbar, 1, Block::None, Ctx::Toolbar,
                     {IntAttr("id", kI32Lo, kI32Hi), IntAttr("type", 0, 3), Text("icon"),
                      {"size", {V::Int, V::Int}, 0, kI16Hi}, Bool("enabled"), Bool("visible"), Bool("selected")},
                     {}});

        s.push_back({"string", Ctx::Module, 2, Block::None, Ctx::Module, {}, {}});
        // Its lines are collected as texts by Line before any keyword lookup, which is why a list
        // entry may read like a keyword.
        s.push_back({"strings", Ctx::Module, 1, Block::Texts, Ctx::Strings, {}, {}});

        // Shared by items and by menus nested in a bar or another menu. A menu at module level has
        // a separate row that accepts nothing but "label".
        const std::vector<AttrSpec> itemAttrs = {
            IntAttr("id", 0, 65535), {"key", {V::Key}}, Bool("checkmode"), Bool("checked"),
            Bool("enabled"),         Bool("visible"),   Text("icon")};
        s.push_back({"menubar", Ctx::Module, 1, Block::Required, Ctx::MenuBar, {}, {}});
        s.push_back({"menu", Ctx::Module, 1, Block::Required, Ctx::Menu, {Text("label")}, {}});
        s.push_back({"menu", Ctx::MenuBar, 1, Block::Required, Ctx::Menu, itemAttrs, {}});
        s.push_back({"menu", Ctx::Menu, 1, Block::Required, Ctx::Menu, itemAttrs, {}});
        s.push_back({"item", Ctx::Menu, 1, Block::None, Ctx::Menu, itemAttrs, {}});
        // The one row without a name. A widget of the same keyword exists in the Container
        // context, where a name and a box are required.
        s.push_back({"separator", Ctx::Menu, 0, Block::None, Ctx::Menu,
                     {IntAttr("style", 0, 65535)}, {}});

        s.push_back({"font", Ctx::Module, 1, Block::None, Ctx::Module,
                     {Text("family"), IntAttr("size", 1, 10000), IntAttr("style", 0, 255)},
                     {"family", "size"}});
        s.push_back({"fontfamily", Ctx::Module, 1, Block::None, Ctx::Module, {Text("face")}, {"face"}});
        s.push_back({"color", Ctx::Module, 1, Block::None, Ctx::Module,
                     {{"rgb", {V::Int, V::Int, V::Int}, 0, 65535}}, {"rgb"}});
        // The dash takes one or more lengths from 1 to 255, so "width 1 dash 4 2" stores the two
        // values 4 and 2.
        s.push_back({"pen", Ctx::Module, 1, Block::None, Ctx::Module,
                     {IntAttr("width", 0, 100), {"dash", {V::Int}, 1, 255, true}}, {"width"}});
        // Exactly eight numbers must follow. A ninth would be taken for the next attribute name
        // and refused.
        s.push_back({"pattern", Ctx::Module, 1, Block::None, Ctx::Module,
                     {{"bits", std::vector<V>(8, V::Int), 0, 255}}, {"bits"}});
        // Nothing is listed as required because the choice between "stock" and "file" cannot be
        // expressed in this table. Check enforces it.
        s.push_back({"cursor", Ctx::Module, 1, Block::None, Ctx::Module,
                     {Text("file"), {"hotspot", {V::Int, V::Int}, 0, 255}, IntAttr("stock", 1, kStockCursors)},
                     {}});
        s.push_back({"icon", Ctx::Module, 1, Block::None, Ctx::Module, {Text("file")}, {"file"}});
        s.push_back({"shortcut", Ctx::Module, 1, Block::None, Ctx::Module, {{"key", {V::Key}}}, {"key"}});
        return s;
    }();
    return schema;
}

const char* CtxName(Ctx ctx) {
    switch (ctx) {
        case Ctx::Module: return "in a module";
        case Ctx::Container: return "inside a window or panel";
        case Ctx::MenuBar: return "inside a menu bar";
        case Ctx::Menu: return "inside a menu";
        case Ctx::Strings: return "inside a string list";
        case Ctx::Toolbar: return "inside a tool bar";
    }
    return "";
}

// Compares both context and keyword, returning a pointer into the static table or null if the
// keyword may not stand there.
const KindSpec* FindKind(Ctx ctx, const std::string& kind) {
    for (const KindSpec& spec : Schema())
        if (spec.ctx == ctx && kind == spec.kind) return &spec;
    return nullptr;
}

// Ignores the context. It serves to choose between two messages: a known word in the wrong place,
// or a word the syntax does not have.
bool KnownAnywhere(const std::string& kind) {
    for (const KindSpec& spec : Schema())
        if (kind == spec.kind) return true;
    return kind == "module";
}

// Accepts an optional sign, then decimal digits or "0x" and hex digits: "-0x10" gives -16. Returns
// nothing for an empty text, a lone sign, "0x" without digits or trailing characters as in "12px".
std::optional<std::int64_t> ParseInt(const std::string& text) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return std::nullopt;
    // Read as unsigned after the sign is removed, so a second sign, as in "--5", is an error and
    // not a number.
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    // The limit of 2^40 lies above every range in the table, the largest being 0xFFFFFFFF, and
    // keeps the cast and the negation below from overflowing.
    if (value > (std::uint64_t{1} << 40)) return std::nullopt;
    const auto v = static_cast<std::int64_t>(value);
    return negative ? -v : v;
}

// ---------------------------------------------------------------- parser

struct Frame {
    // The node under construction. Its children or texts are added while the block is open, and it
    // moves to its parent on "}".
    Node node;
    const KindSpec* spec;
};

// Reads one text in a single pass. Line turns each line into a node; a node with a block waits on
// the stack until its "}", and finished nodes go to their parent or to the result. The first error
// throws, so no partial result is returned.
class Parser {
public:
    // The folder is taken from the file's own path, since icon and cursor files are looked up
    // beside it. For a name without a folder it is empty and the lookup is relative to the current
    // directory.
    Parser(const std::string& file, const std::string& library)
        : file_(std::make_shared<const std::string>(file)),
          library_(library),
          folder_(std::filesystem::path(file).parent_path().string()) {}

    // Usable once per parser, because the results are moved out and the state is not reset.
    std::vector<Resource> Run(const std::string& text) {
        std::size_t pos = 0;
        int lineNo = 0;
        // The <= lets a text ending in a newline produce one last empty line, which does nothing.
        // An empty text goes through the loop once in the same way.
        while (pos <= text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos) end = text.size();
            std::string_view line(text.data() + pos, end - pos);
            // Files with CR LF line ends are accepted; a carriage return left in place would
            // become part of the last word and turn "{" into something else.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNo;
            Line(line, lineNo);
            if (end == text.size()) break;
            pos = end + 1;
        }
        // Reports the line where the innermost open block began, which is more useful than the end
        // of the text.
        if (!stack_.empty()) {
            const Frame& open = stack_.back();
            Fail(*file_, open.node.line,
                 "the block of " + open.node.kind + " \"" + open.node.name +
                     "\" opened here is never closed with \"}\"");
        }
        // A window's menu bar must be a menu bar of the same module.
        for (const Resource& r : resources_) {
            if (!r.node.Has("menubar")) continue;
            const std::string bar = r.node.Text("menubar");
            bool found = false;
            for (const Resource& other : resources_)
                if (other.module == r.module && other.node.name == bar && other.node.kind == "menubar") found = true;
            if (!found)
                Error(r.node.line, "module \"" + r.module + "\" has no menu bar named \"" + bar + "\"");
        }
        return std::move(resources_);
    }

private:
    [[noreturn]] void Error(int line, const std::string& problem) const { Fail(*file_, line, problem); }

    // Handles one line in a fixed order: closing brace, string list entry, module line, then a
    // keyword from the table. A node is attached or pushed only after its checks have passed.
    void Line(std::string_view text, int lineNo) {
        std::vector<Token> tokens = Tokenize(text, *file_, lineNo);
        if (tokens.empty()) return;

        // Must come before the string list test, or a list could not be ended. A quoted "}" does
        // not match and stays an entry.
        if (tokens.size() == 1 && !tokens[0].quoted && tokens[0].text == "}") {
            if (stack_.empty()) Error(lineNo, "\"}\" without an open block");
            Close();
            return;
        }
        // The block's lines bypass the keyword table. Blank and comment lines were dropped above,
        // so an empty entry has to be written as "".
        if (!stack_.empty() && stack_.back().spec->block == Block::Texts) {
            if (tokens.size() != 1 || !tokens[0].quoted)
                Error(lineNo, "a line of the string list \"" + stack_.back().node.name +
                                  "\" must be one quoted text (or \"}\" to end the list)");
            stack_.back().node.texts.push_back(tokens[0].text);
            return;
        }
        if (tokens[0].quoted) Error(lineNo, "a line must begin with a keyword, not a quoted text");
        // A copy, because a line holding nothing but "{" loses its sole token below and the name
        // is still needed for the message.
        const std::string keyword = tokens[0].text;

        bool opens = false;
        if (!tokens.back().quoted && tokens.back().text == "{") {
            opens = true;
            tokens.pop_back();
        }
        // Starts at 1, since the first token is judged as a keyword. Braces in quotes pass as
        // text.
        for (std::size_t i = 1; i < tokens.size(); ++i)
            if (!tokens[i].quoted && (tokens[i].text == "{" || tokens[i].text == "}"))
                Error(lineNo, "\"" + tokens[i].text + "\" must end the line (\"{\") or stand alone (\"}\")");

        // Sets the module for the lines that follow. Refusing it inside a block ensures that a
        // resource is stored under the same module in which its block was opened.
        if (keyword == "module") {
            if (!stack_.empty())
                Error(lineNo, "\"module\" inside the block of " + stack_.back().node.kind + " \"" +
                                  stack_.back().node.name + "\" (line " +
                                  std::to_string(stack_.back().node.line) + "); close it with \"}\" first");
            if (tokens.size() != 2 || opens) Error(lineNo, "\"module\" takes exactly one name");
            module_ = tokens[1].text;
            if (module_.empty()) Error(lineNo, "a module name may not be empty");
            return;
        }

        // An open block's row says what its lines may be; outside blocks the line stands in the
        // module itself.
        const Ctx ctx = stack_.empty() ? Ctx::Module : stack_.back().spec->inner;
        if (stack_.empty() && module_.empty())
            Error(lineNo, "\"" + keyword + "\" before the first \"module\" line");
        const KindSpec* spec = FindKind(ctx, keyword);
        if (!spec) {
            if (KnownAnywhere(keyword))
                Error(lineNo, "\"" + keyword + "\" is not allowed " + CtxName(ctx));
            Error(lineNo, "unknown keyword \"" + keyword + "\"");
        }

        Node node;
        node.kind = keyword;
        // The nodes share one string for the file name, so they do not carry a copy each and it
        // outlives the parser.
        node.file = file_;
        node.line = lineNo;
        std::size_t t = 1;
        if (spec->positional >= 1) {
            if (t >= tokens.size()) Error(lineNo, "\"" + keyword + "\" needs a name");
            node.name = tokens[t++].text;
            if (node.name.empty()) Error(lineNo, "a name may not be empty");
        }
        // Unlike the name, this text may be empty, so string Blank "" is valid.
        if (spec->positional >= 2) {
            if (t >= tokens.size()) Error(lineNo, "\"" + keyword + "\" needs a text after its name");
            node.texts.push_back(tokens[t++].text);
        }
        while (t < tokens.size()) t = Attribute(*spec, tokens, t, node, lineNo);
        for (const char* req : spec->required)
            if (!node.Has(req)) Error(lineNo, "\"" + keyword + "\" needs the attribute \"" + req + "\"");
        Check(node);

        if (opens && spec->block == Block::None) Error(lineNo, "\"" + keyword + "\" takes no block");
        if (!opens && (spec->block == Block::Required || spec->block == Block::Texts))
            Error(lineNo, "\"" + keyword + "\" needs a block: end the line with \"{\"");

        // Names are unique per module across kinds, so a string and an icon cannot both be called
        // "open". Names inside blocks are not compared. The name is taken at the opening line,
        // before the node is finished.
        if (stack_.empty()) {
            auto& names = names_[module_];
            if (!names.insert(node.name).second)
                Error(lineNo, "module \"" + module_ + "\" already holds a resource named \"" + node.name + "\"");
        }
        if (opens) {
            stack_.push_back({std::move(node), spec});
        } else {
            Attach(std::move(node));
        }
    }

    // Reads one attribute starting at token t and returns the index of the next unread token. It
    // moves on by at least one, so the caller's loop ends.
    std::size_t Attribute(const KindSpec& spec, const std::vector<Token>& tokens, std::size_t t,
                          Node& node, int lineNo) const {
        const Token& nameToken = tokens[t];
        if (nameToken.quoted)
            Error(lineNo, "expected an attribute name, found the quoted text \"" + nameToken.text + "\"");
        const AttrSpec* attr = nullptr;
        for (const AttrSpec& a : spec.attrs)
            if (nameToken.text == a.name) attr = &a;
        if (!attr)
            Error(lineNo, std::string("\"") + spec.kind + "\" has no attribute \"" + nameToken.text + "\"");
        // Node::Find returns the first match, so a second value would be ignored if it were let
        // through.
        if (node.Has(attr->name)) Error(lineNo, std::string("attribute \"") + attr->name + "\" given twice");
        ++t;
        Attr out{attr->name, {}};
        // Refuses quoted numbers, then applies the inclusive range: 256 for "bits" fails because
        // its range is 0..255.
        const auto checkInt = [&](const Token& v) {
            auto value = v.quoted ? std::nullopt : ParseInt(v.text);
            if (!value)
                Error(lineNo, std::string("attribute \"") + attr->name + "\" needs a whole number, not \"" +
                                  v.text + "\"");
            if (*value < attr->lo || *value > attr->hi)
                Error(lineNo, std::string("value ") + v.text + " of \"" + attr->name + "\" is outside " +
                                  std::to_string(attr->lo) + ".." + std::to_string(attr->hi));
        };
        if (attr->variadic) {
            // One or more whole numbers, up to the next word that is not one.
            while (t < tokens.size() && !tokens[t].quoted && ParseInt(tokens[t].text)) {
                checkInt(tokens[t]);
                out.values.push_back(tokens[t++].text);
            }
            if (out.values.empty())
                Error(lineNo, std::string("attribute \"") + attr->name + "\" needs at least one whole number");
        }
        // The variadic case is excluded in the loop condition, as its values were read above.
        for (std::size_t k = 0; !attr->variadic && k < attr->values.size(); ++k) {
            if (t >= tokens.size())
                Error(lineNo, std::string("attribute \"") + attr->name + "\" needs " +
                                  std::to_string(attr->values.size()) + " value(s)");
            const Token& v = tokens[t++];
            switch (attr->values[k]) {
                case V::Int:
                    checkInt(v);
                    break;
                case V::Word: {
                    bool ok = false;
                    std::string_view words = attr->words;
                    while (!words.empty()) {
                        const auto bar = words.find('|');
                        // Compares whole entries: for "modal|modeless", the word "mod" matches
                        // neither. An anchor must keep the listed order, so "lt" is accepted and
                        // "tl" is not.
                        if (words.substr(0, bar) == v.text) ok = true;
                        if (bar == std::string_view::npos) break;
                        words.remove_prefix(bar + 1);
                    }
                    if (!ok || v.quoted)
                        Error(lineNo, std::string("attribute \"") + attr->name + "\" is one of " + attr->words +
                                          ", not \"" + v.text + "\"");
                    break;
                }
                case V::Key:
                    if (!ParseKey(v.text))
                        Error(lineNo, "\"" + v.text + "\" is not a key (e.g. \"Ctrl+O\", \"Ctrl+Shift+Z\", \"Escape\")");
                    break;
                case V::Text:
                    break;
            }
            // Stores the text as written, even for numbers. Node::Int converts it on each access,
            // so "0x10" is kept and read as 16.
            out.values.push_back(v.text);
        }
        node.attrs.push_back(std::move(out));
        return t;
    }

    // Checks that concern more than one attribute, or the files named.
    void Check(const Node& node) const {
        if (node.kind == "cursor") {
            const bool stock = node.Has("stock");
            const bool file = node.Has("file");
            // Equal flags mean that both or neither were given, and each case is an error.
            if (stock == file)
                Error(node.line, "a cursor has either \"stock\" or \"file\" with \"hotspot\"");
            if (file && !node.Has("hotspot")) Error(node.line, "a cursor file needs a \"hotspot\"");
        }
        if (node.kind == "icon" || (node.kind == "cursor" && node.Has("file"))) {
            const std::string name = node.Text("file");
            // Confines the name to the icons folder itself: "a/b.png" and "../b.png" are refused.
            // An empty name would point at the folder.
            if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
                Error(node.line, "\"" + name + "\" must be a plain file name in the icons folder");
            const std::filesystem::path path = std::filesystem::path(folder_) / "icons" / name;
            std::error_code ec;
            // The error code overload returns false for a missing or unreadable path instead of
            // throwing a filesystem exception that lacks the line number.
            if (!std::filesystem::is_regular_file(path, ec))
                Error(node.line, "the file \"" + path.string() + "\" does not exist");
        }
        if (node.kind == "window" || node.kind == "dialog" || node.kind == "alert" ||
            FindKind(Ctx::Container, node.kind)) {
            if (node.Int("box", 2) < 0 || node.Int("box", 3) < 0)
                Error(node.line, "the width and height of a box may not be negative");
        }
    }

    // The frame must be popped before Attach runs, otherwise the node would be added to itself
    // instead of its parent. The caller has checked that the stack is not empty.
    void Close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        Attach(std::move(frame.node));
    }

    // With no open block the node becomes a resource of the current module; otherwise it joins the
    // innermost block's children, in file order.
    void Attach(Node node) {
        if (stack_.empty()) {
            resources_.push_back({std::move(node), library_, module_, folder_});
        } else {
            stack_.back().node.children.push_back(std::move(node));
        }
    }

    std::shared_ptr<const std::string> file_;
    std::string library_;
    std::string folder_;
    // Empty until the first "module" line, which is how Line notices a resource placed too early.
    std::string module_;
    std::vector<Frame> stack_;
    std::vector<Resource> resources_;
    // Names used so far, by module. The entries stay when the module changes, so returning to an
    // earlier module in the same text still detects duplicates.
    std::map<std::string, std::set<std::string>> names_;
};

}  // namespace

std::vector<Resource> ParseText(const std::string& text, const std::string& fileName,
                                const std::string& library) {
    return Parser(fileName, library).Run(text);
}

// Reads modifiers up to the last "+", then the key. "Ctrl+Shift+Z" sets two modifiers and leaves
// "Z", stored as 'z'. Unknown modifiers or keys give nothing. Names are case sensitive, so
// "ctrl+O" fails.
std::optional<Key> ParseKey(const std::string& text) {
    if (text.empty()) return std::nullopt;
    Key key;
    std::string_view rest = text;
    // Modifiers end with "+"; the key itself follows the last one.  A "+" as
    // the key is written "Plus".
    while (true) {
        const auto plus = rest.find('+');
        // A "+" at the very end is not a separator. "Ctrl++" leaves "+" as the key, while "Ctrl+"
        // stays whole and is refused below.
        if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
        const std::string_view mod = rest.substr(0, plus);
        if (mod == "Ctrl" || mod == "Control") key.mods |= kModControl;
        else if (mod == "Shift") key.mods |= kModShift;
        else if (mod == "Alt") key.mods |= kModAlt;
        else if (mod == "Super" || mod == "Meta") key.mods |= kModSuper;
        else return std::nullopt;
        rest.remove_prefix(plus + 1);
    }
    // The transparent comparison lets find take the string_view directly. "Alt" alone is found
    // here as a key, since without a "+" it is not read as a modifier.
    static const std::map<std::string, int, std::less<>> named = {
        {"Escape", kKeyEscape}, {"Backspace", kKeyBackspace}, {"Delete", kKeyDelete},
        {"Tab", kKeyTab},       {"Enter", kKeyEnter},         {"Return", kKeyReturn},
        {"Left", kKeyLeft},     {"Right", kKeyRight},         {"Up", kKeyUp},
        {"Down", kKeyDown},     {"Home", kKeyHome},           {"End", kKeyEnd},
        {"PageUp", kKeyPageUp}, {"PageDown", kKeyPageDown}, {"F10", kKeyF10},
        {"Alt", kKeyAlt},
    };
    if (auto it = named.find(rest); it != named.end()) {
        key.code = it->second;
        return key;
    }
    key.code = kKeyChar;
    if (rest == "Space") {
        key.ch = ' ';
    } else if (rest == "Plus") {
        key.ch = '+';
    } else if (rest.size() == 1 && rest[0] > ' ' && rest[0] < 127) {
        key.ch = rest[0];
        // Folds capitals, so "Ctrl+O" and "Ctrl+o" give the same key. Shift has to be written out
        // as a modifier.
        if (key.ch >= 'A' && key.ch <= 'Z') key.ch += 'a' - 'A';
    } else {
        return std::nullopt;
    }
    return key;
}

}  // namespace kit::res
