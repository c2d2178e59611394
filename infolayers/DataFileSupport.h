// What the data container's readers and store share: the phases of the
// import's progress display, its break, and the two ways a data file is
// refused.
#pragma once

#include <cstdint>
#include <string>

class XProgress;
struct ARealPoint;

namespace datafiles {

// The import error of every data file, and its messages.
inline constexpr std::int32_t kImportError = 2001;
inline constexpr std::int32_t kUnreadable = 2001;
inline constexpr std::int32_t kEmptyCount = 2009;
inline constexpr std::int32_t kLinesNotRead = 2027;
inline constexpr std::int32_t kFarOut = 2028;

// Starts a phase of the display (none: nothing) with its title.
void Phase(XProgress* progress, double minimum, double maximum, double share, const std::string& title = {});
void Step(XProgress* progress);
// Ends the work quietly (severity 0, code -998) when the user asked to
// break it off.
void CheckBreak(XProgress* progress);
// A failed read: severity 3, code 2001, message 2001, passed on.
[[noreturn]] void RaiseUnreadable();
// A point that lies farther out than a project keeps coordinates
// (geo::IsStorableCoordinate): severity 3, code 2001, message 2028, "@1"
// what it is ("Point 3 of the import file"), "@2" where it lies; passed on.
[[noreturn]] void RaiseFarOut(const std::string& what, const ARealPoint& point);
// An empty count: reported at once (severity 3, code 2001, message 2009,
// "@1" what was read, "@2" what was missing) and cleared.
void ReportEmptyCount(const std::string& read, const std::string& missing);
// Lines that follow the data the file's counts cover: a warning (severity
// 2, code 2001, message 2027, "@1" the lines, "@2" the count of "@3" read)
// once what was read is stored; cleared.
void ReportLinesNotRead(std::int64_t lines, std::int64_t counted, const std::string& what);

}  // namespace datafiles
