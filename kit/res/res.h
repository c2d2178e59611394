// The resource file reader and the resource registry.
//
// A resource file is a line-based text file (its syntax is documented at the
// head of resources/Velmo.dat).  Opening one under a library name parses it
// completely; a syntax error raises kit::Failure naming the file and the line,
// and nothing of the file is registered.  Resources are looked up by module
// name and resource name across every open library, in the order in which the
// libraries were opened; a missing resource answers none.
#pragma once

#include "kit/core/err.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit::res {

// One attribute of a resource line: its name and its values as written.
struct Attr {
    std::string name;
    std::vector<std::string> values;
};

// One line of the resource file with the block that it opens.  "kind" is the
// line's keyword ("window", "button", "item", "string" ...), "name" its first
// argument (the resource name, a child's "Name*Class", a menu label).
struct Node {
    std::string kind;
    std::string name;
    std::vector<Attr> attrs;
    std::vector<Node> children;    // nested lines of a block
    std::vector<std::string> texts;  // the entries of a "strings" block, and the text of a "string"
    std::shared_ptr<const std::string> file;  // the file the line comes from
    int line = 0;

    const Attr* Find(const std::string& attr) const;
    bool Has(const std::string& attr) const { return Find(attr) != nullptr; }
    // The value at `index` of an attribute as an integer; `fallback` when the
    // attribute is absent.  The reader has checked every integer already.
    std::int64_t Int(const std::string& attr, std::size_t index = 0, std::int64_t fallback = 0) const;
    // The first value of an attribute as text; `fallback` when absent.
    std::string Text(const std::string& attr, const std::string& fallback = {}) const;
    // "file:line", for messages.
    std::string Where() const;
};

// The failure raised for a resource file that cannot be found, read or
// parsed: a kit::Failure (the pending error is filled) whose first argument
// is the one-line report "file:line: problem".
class ResourceError : public Failure {
public:
    using Failure::Failure;
};
// Fills the pending error (severity 4, code -996, message 0, @1 report,
// @2 problem, @3 file) and throws ResourceError.
[[noreturn]] void RaiseResourceError(const std::string& report, const std::string& problem,
                                     const std::string& file);

// A top-level resource and where it was found.
struct Resource {
    Node node;
    std::string library;
    std::string module;
    std::string folder;  // folder of the resource file (icons lie in folder + "/icons")
};

// Parses resource text.  Throws ResourceError on any syntax error.
// Answers the resources in file order.
std::vector<Resource> ParseText(const std::string& text, const std::string& fileName,
                                const std::string& library);

// The folders searched for a resource file, in order: every entry of ND_PATH
// (separated by ";" or ":"), the program's folder, the install data folder.
std::vector<std::string> SearchPath();

// Finds a file along the search path.  A name holding a "/" is used as given.
// Answers the full path, or none.
std::optional<std::string> FindFile(const std::string& fileName);

// Opens a resource file under a library name; reopening a library replaces
// it.  Throws ResourceError when the file cannot be found or read, or on a
// syntax error.
void OpenLibrary(const std::string& library, const std::string& fileName);
// Registers already parsed text under a library name (tests and plug-ins).
void OpenLibraryText(const std::string& library, const std::string& text,
                     const std::string& fileName);
void CloseLibrary(const std::string& library);
void CloseAllLibraries();
bool IsLibraryOpen(const std::string& library);
// Full path of the file an open library was read from ("" when none).
std::string LibraryPath(const std::string& library);

// Looks a resource up by module and name; none when missing.
const Resource* Find(const std::string& module, const std::string& name);
// Every resource of a module in file order (across libraries).
std::vector<const Resource*> Enumerate(const std::string& module);

// The text of a "string" resource; none when missing or not a string.
std::optional<std::string> String(const std::string& module, const std::string& name);
// Entry `index` (counted from 1) of a "strings" list; none when missing.
std::optional<std::string> StringListEntry(const std::string& module, const std::string& name,
                                           int index);
// Number of entries of a string list (0 when missing).
int StringListCount(const std::string& module, const std::string& name);

// A key equivalent: toolkit key code, character (0 unless the key code is 1)
// and modifier word (0x08 Shift, 0x10 Control, 0x20 Alt, 0x40 Super).
struct Key {
    int code = 0;
    int ch = 0;
    int mods = 0;
    bool operator==(const Key&) const = default;
};
// Parses a key text such as "Ctrl+O", "Ctrl+Shift+Z", "Escape", "Ctrl+0".
std::optional<Key> ParseKey(const std::string& text);
// The key of a "shortcut" resource; none when missing.
std::optional<Key> Shortcut(const std::string& module, const std::string& name);

}  // namespace kit::res

// The text of a string resource of a module; "" when there is none.  The third
// argument is kept for the callers' form and must be 0.
std::string STR_ResLoad(const std::string& module, const std::string& name, int reserved);
