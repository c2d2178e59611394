/*
 * Checks an expanded file name one step between slashes at a time, refusing slashes and ".." steps
 * that came from values, then joins it to the folder and normalises it as text, without looking at
 * the disk.
 */
#include "export/ExportOutputPath.h"

#include <cassert>
#include <filesystem>

bool ResolveExportOutputPath(const std::string& folder, const std::string& name, const std::string& fromValue,
                             const std::string& written, std::string& path) {
    assert(fromValue.size() == name.size());
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (end < name.size() && fromValue[end] != 0) return false;
        bool byValue = false;
        // One byte from a value is enough: a template's "." followed by a value's "." makes ".."
        // and is refused.
        for (std::size_t i = start; i < end; ++i) byValue = byValue || fromValue[i] != 0;
        if (byValue && name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    const bool absolute = !name.empty() && name[0] == '/';
    if (absolute && (written.empty() || written[0] != '/')) return false;

    std::filesystem::path joined(name);
    if (!absolute && !folder.empty()) joined = std::filesystem::path(folder) / name;
    path = joined.lexically_normal().string();
    return true;
}
