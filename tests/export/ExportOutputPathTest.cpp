// Where a FILE item's output goes: joined to the export folder, normalised,
// and refused when a macro's value names a folder.
#include "export/ExportOutputPath.h"

#include <gtest/gtest.h>

namespace {

// The name with its value bytes between "<" and ">": "a<b/c>" is "ab/c"
// whose "b/c" came from a value.
bool Resolve(const std::string& folder, const std::string& marked, const std::string& written, std::string& path) {
    std::string name;
    std::string fromValue;
    bool inValue = false;
    for (char c : marked) {
        if (c == '<' || c == '>') {
            inValue = c == '<';
            continue;
        }
        name += c;
        fromValue += inValue ? '\1' : '\0';
    }
    return ResolveExportOutputPath(folder, name, fromValue, written, path);
}

TEST(ExportOutputPath, JoinsNormalisesAndRefuses) {
    struct {
        const char* folder;
        const char* marked;
        const char* written;
        const char* path;  // null: refused
    } cases[] = {
        {"/out/", "<Wells>.txt", "$LAYER$.txt", "/out/Wells.txt"},
        {"/out/", "a/../b", "a/../b", "/out/b"},
        {"/out/", "../b", "../b", "/b"},
        {"/out/", "/tmp/x", "/tmp/x", "/tmp/x"},
        {"", "x", "x", "x"},
        {"", "<Wells>", "$LAYER$", "Wells"},
        {"/out/", "<../x>", "$LAYER$", nullptr},
        {"/out/", "<a/b>", "$LAYER$", nullptr},
        {"/out/", "<..>/x", "$LAYER$/x", nullptr},
        {"/out/", ".<.>/x", ".$A$/x", nullptr},
        {"/out/", "/x", "$LAYER$/x", nullptr},
        {"/out/", "<..x>", "$LAYER$", "/out/..x"},
        {"/out/", "<x..>/y", "$LAYER$/y", "/out/x../y"},
        {"/out/", "<.>", "$LAYER$", "/out/"},
    };
    for (const auto& c : cases) {
        std::string path = "untouched";
        const bool resolved = Resolve(c.folder, c.marked, c.written, path);
        if (c.path == nullptr) {
            EXPECT_FALSE(resolved) << c.marked;
        } else {
            EXPECT_TRUE(resolved) << c.marked;
            EXPECT_EQ(path, c.path) << c.marked;
        }
    }
}

}  // namespace
