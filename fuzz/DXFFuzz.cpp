// Fuzz target of the DXF reader: arbitrary bytes converted as a drawing in
// both modes, with limits of replayed groups and inserted memory small
// enough that drawings whose blocks insert each other many times end
// quickly.  The target checks:
// - an insertion refused for its size is named;
// - the sectioned text ends with the EOF sections, and each section that
//   begins ends before the next begins, under the same name;
// - the plain text ends with a line feed and holds no number that is not
//   finite (outside the names of the drawing's layers);
// - a drawing complete in the sectioned mode is complete in the plain one
//   (which passes over texts unread), with the same number of objects less
//   its texts.
#include "infolayers/dxf/ADXFConverter.h"
#include "fuzz/FuzzSupport.h"

#include <cstdint>
#include <sstream>
#include <string>

using fuzzsupport::Check;

namespace {

constexpr std::size_t kMaxDrawing = 65536;
constexpr std::uint64_t kReplayLimit = std::uint64_t{1} << 18;
// The memory of some thousands of inserted objects.
constexpr std::uint64_t kInsertedMemory = std::uint64_t{1} << 23;

struct Result {
    std::string text;
    std::int32_t objects = 0;
    bool complete = false;
};

Result Convert(const std::string& drawing, bool sectioned) {
    std::istringstream in(drawing);
    ADXFConverter converter(in, sectioned, 18.0);
    converter.Reader().SetReplayLimit(kReplayLimit);
    converter.Reader().SetInsertedMemoryLimit(kInsertedMemory);
    converter.Convert();
    Check(converter.Reader().OverLimit() == !converter.Reader().OverLimitText().empty(),
          "a refused insertion was not named, or one was named without a refusal");
    return {converter.Text(), converter.ObjectCount(), converter.Complete()};
}

// Checks the sections and answers how many TEXT sections there are (a
// text's own line is not read as a marker).
std::int32_t CheckSections(const std::string& text) {
    const std::string tail = "\n%%BEGIN EOF\n\n%%END EOF\n";
    Check(text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0,
          "the sectioned text does not end with the EOF sections");
    std::istringstream lines(text);
    std::string line;
    std::string open;
    std::int32_t texts = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("%%BEGIN ", 0) == 0) {
            Check(open.empty(), "a section began inside another");
            open = line.substr(8);
            if (open == "TEXT") {
                ++texts;
                std::getline(lines, line);
            }
        } else if (line.rfind("%%END ", 0) == 0) {
            Check(line.substr(6) == open, "a section ended under another name");
            open.clear();
        }
    }
    Check(open.empty(), "a section did not end");
    return texts;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxDrawing) return 0;
    const std::string drawing(reinterpret_cast<const char*>(data), size);
    const Result sectioned = Convert(drawing, true);
    const Result plain = Convert(drawing, false);
    const std::int32_t texts = CheckSections(sectioned.text);
    Check(!plain.text.empty() && plain.text.back() == '\n', "the plain text does not end with a line feed");
    std::istringstream lines(plain.text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## Name:", 0) == 0) continue;
        Check(line.find("nan") == std::string::npos && line.find("inf") == std::string::npos,
              "the plain text holds a number that is not finite");
    }
    // The plain text passes over texts unread, so a text's bad value can
    // end only the sectioned reading.
    if (!sectioned.complete) return 0;
    Check(plain.complete, "a drawing complete sectioned was incomplete plain");
    Check(sectioned.objects - texts == plain.objects, "the two modes converted different objects");
    return 0;
}
