// The resource registry: open libraries, lookup by module and name, the
// resource search path.
#include "kit/res/res.h"

#include "kit/core/env.h"
#include "kit/core/err.h"
#include "kit/platform/folders.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef KIT_DATA_DIR
// With the empty default, SearchPath leaves this folder out.
#define KIT_DATA_DIR ""
#endif

namespace kit::res {
namespace {

struct Library {
    std::string name;
    std::string path;
    std::vector<Resource> resources;
};

// One list for the whole process, created on first use. Its order decides which library wins when
// two hold the same module and name.
std::vector<Library>& Libraries() {
    static std::vector<Library> libraries;
    return libraries;
}

// The value of ND_PATH as the kit sees it (through the translation procedures).
std::string NdPath() { return ENV_Translate("ND_PATH").value_or(std::string()); }

// Opening a name again replaces that library in place and keeps its position in the lookup order.
// Pointers to the old library's resources become invalid.
void Register(Library library) {
    auto& libraries = Libraries();
    for (auto& existing : libraries) {
        if (existing.name == library.name) {
            existing = std::move(library);
            return;
        }
    }
    libraries.push_back(std::move(library));
}

}  // namespace

// Raises the kit's ordinary failure first and rethrows its record as a ResourceError, so callers
// can catch resource problems by type without losing the record.
void RaiseResourceError(const std::string& report, const std::string& problem, const std::string& file) {
    try {
        Raise(4, -996, 0, report, problem, file);
    } catch (const Failure& failure) {
        throw ResourceError(failure.Record());
    }
}

const Attr* Node::Find(const std::string& attr) const {
    for (const Attr& a : attrs)
        if (a.name == attr) return &a;
    return nullptr;
}

// Converts the stored text on each call. The fallback covers a missing attribute, an index past
// its values and a text with a character that is no digit in its base.
std::int64_t Node::Int(const std::string& attr, std::size_t index, std::int64_t fallback) const {
    const Attr* a = Find(attr);
    if (!a || index >= a->values.size()) return fallback;
    const std::string& text = a->values[index];
    // The reader accepted the text as a decimal or "0x" number already.
    std::size_t pos = 0;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    int base = 10;
    if (text.size() > pos + 2 && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
        base = 16;
        pos += 2;
    }
    std::uint64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        // The 99 is larger than either base, so a character that is no digit fails the test below
        // together with digits too big for the base, such as "a" in a decimal number.
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : 99;
        if (digit >= base) return fallback;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    const auto v = static_cast<std::int64_t>(value);
    return negative ? -v : v;
}

// Gives the first value. An attribute that is present but empty returns its empty text, not the
// fallback.
std::string Node::Text(const std::string& attr, const std::string& fallback) const {
    const Attr* a = Find(attr);
    if (!a || a->values.empty()) return fallback;
    return a->values.front();
}

std::string Node::Where() const { return (file ? *file : std::string("?")) + ":" + std::to_string(line); }

// ND_PATH folders come first, then the program's folder, then the data folder. The list is built
// anew on each call, so a changed ND_PATH takes effect at the next lookup.
std::vector<std::string> SearchPath() {
    std::vector<std::string> folders;
    const std::string nd = NdPath();
    std::string entry;
    // The added ";" flushes the last entry, so no extra step is needed after the loop. "/a:/b;;/c"
    // gives three folders, since empty entries are dropped.
    for (char c : nd + ";") {
        if (c == ';' || c == ':') {
            if (!entry.empty()) folders.push_back(entry);
            entry.clear();
        } else {
            entry += c;
        }
    }
    if (std::string program = kit::ProgramFolder(); !program.empty()) folders.push_back(program);
    if (std::string data = KIT_DATA_DIR; !data.empty()) folders.push_back(data);
    return folders;
}

// A name with a "/" is used as given and is not searched for. Otherwise the first folder that
// holds a regular file of this name wins.
std::optional<std::string> FindFile(const std::string& fileName) {
    std::error_code ec;
    if (fileName.find('/') != std::string::npos) {
        if (std::filesystem::is_regular_file(fileName, ec)) return fileName;
        return std::nullopt;
    }
    for (const std::string& folder : SearchPath()) {
        const auto path = std::filesystem::path(folder) / fileName;
        if (std::filesystem::is_regular_file(path, ec)) return path.string();
    }
    return std::nullopt;
}

void OpenLibrary(const std::string& library, const std::string& fileName) {
    const auto path = FindFile(fileName);
    if (!path) {
        std::string folders;
        for (const std::string& f : SearchPath()) folders += (folders.empty() ? "" : ";") + f;
        const std::string problem = "the resource file \"" + fileName +
                                    "\" is not in any folder of the resource path (" + folders + ")";
        RaiseResourceError(problem, problem, fileName);
    }
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Tests the input, not the string stream: inserting an empty file sets the fail bit on "text"
    // alone, and such a file is a valid library without resources.
    if (!in.good() && !in.eof()) {
        const std::string problem = "the resource file \"" + *path + "\" cannot be read";
        RaiseResourceError(problem, problem, *path);
    }
    // Parsing finishes before Register is called, so an error in the text leaves an already open
    // library of this name untouched.
    Register({library, *path, ParseText(text.str(), *path, library)});
}

// Nothing is read from fileName itself. It appears in messages, and its folder is where icon and
// cursor files are expected.
void OpenLibraryText(const std::string& library, const std::string& text, const std::string& fileName) {
    Register({library, fileName, ParseText(text, fileName, library)});
}

// Destroys the library's resources, so pointers from Find and Enumerate into it must no longer be
// used. An unknown name changes nothing.
void CloseLibrary(const std::string& library) {
    auto& libraries = Libraries();
    std::erase_if(libraries, [&](const Library& l) { return l.name == library; });
}

void CloseAllLibraries() { Libraries().clear(); }

bool IsLibraryOpen(const std::string& library) {
    for (const Library& l : Libraries())
        if (l.name == library) return true;
    return false;
}

std::string LibraryPath(const std::string& library) {
    for (const Library& l : Libraries())
        if (l.name == library) return l.path;
    return {};
}

// Searches libraries in registration order and returns the first match, whatever its kind. The
// pointer belongs to the registry and lasts until that library is closed or replaced.
const Resource* Find(const std::string& module, const std::string& name) {
    for (const Library& l : Libraries())
        for (const Resource& r : l.resources)
            if (r.module == module && r.node.name == name) return &r;
    return nullptr;
}

std::vector<const Resource*> Enumerate(const std::string& module) {
    std::vector<const Resource*> out;
    for (const Library& l : Libraries())
        for (const Resource& r : l.resources)
            if (r.module == module) out.push_back(&r);
    return out;
}

// Find does not look at the kind, so a resource of another kind under this name gives no value,
// even if a later library has a matching string.
std::optional<std::string> String(const std::string& module, const std::string& name) {
    const Resource* r = Find(module, name);
    if (!r || r->node.kind != "string" || r->node.texts.empty()) return std::nullopt;
    return r->node.texts.front();
}

// The index counts from 1: in a list of three, 1 gives the first text, 3 the last, and 0 or 4
// nothing. The test for less than 1 comes first, because a negative number cast to size_t would be
// huge.
std::optional<std::string> StringListEntry(const std::string& module, const std::string& name, int index) {
    const Resource* r = Find(module, name);
    if (!r || r->node.kind != "strings") return std::nullopt;
    if (index < 1 || static_cast<std::size_t>(index) > r->node.texts.size()) return std::nullopt;
    return r->node.texts[static_cast<std::size_t>(index) - 1];
}

// Zero stands for an empty list as well as for a missing one or another kind.
int StringListCount(const std::string& module, const std::string& name) {
    const Resource* r = Find(module, name);
    if (!r || r->node.kind != "strings") return 0;
    return static_cast<int>(r->node.texts.size());
}

std::optional<Key> Shortcut(const std::string& module, const std::string& name) {
    const Resource* r = Find(module, name);
    if (!r || r->node.kind != "shortcut") return std::nullopt;
    // The text is parsed again on each call; the reader accepted it through the same ParseKey.
    return ParseKey(r->node.Text("key"));
}

}  // namespace kit::res

// A missing string comes back empty, so callers cannot tell it from a string that is empty. The
// last argument is ignored.
std::string STR_ResLoad(const std::string& module, const std::string& name, int) {
    return kit::res::String(module, name).value_or(std::string());
}
