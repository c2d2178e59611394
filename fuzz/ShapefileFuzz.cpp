// Fuzz target of the shapefile reader: the input is the index's length (2
// bytes, little-endian), the index and the main file, written side by side
// and read as "Import Shapefile..." reads them, through the index and in
// turn without it.  The target checks:
// - every read either ends with a count of records or reports the broken
//   file, and never reports more records than the file could hold;
// - every object handed on has points, and no more than the main file
//   holds bytes for, through the index too (an index is used only when
//   its entries name their records and share no byte);
// - an index that is left aside gives the reading in turn;
// - a main file that opens is read the same way twice;
// - the objects read, written back by the export's writer, read again to
//   the same points bit for bit;
// - the closed rings read, laid out as polygon records, give records of
//   rings read.
//
// An input may go on with "\n--journal--\n" and the bytes of a journal of
// the set, which a set sent by someone may hold: the set is then laid out
// in a folder with hidden files of its members, files of other names, a
// member linked to a folder beside it, and the working folder and that
// folder holding files of their own.  The import's putting back and an
// export of the set run over it, and the target checks:
// - no file but the set's members (the files their links lead to) and
//   their hidden names changes, whatever the journal holds;
// - a journal that is refused names itself, and nothing changes at all;
// - any other failure says what is mixed.
#include "fuzz/FuzzSupport.h"
#include "plugins/polyport/PolygonRecords.h"
#include "plugins/polyport/RingNesting.h"
#include "plugins/polyport/SetFiles.h"
#include "plugins/polyport/SetJournal.h"
#include "plugins/polyport/ShapeReader.h"
#include "plugins/polyport/ShapeWriter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using fuzzsupport::Check;

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

struct CountingSink : ShapeSink {
    std::int64_t limit = 0;
    std::int64_t points = 0;
    std::int32_t records = 0;
    std::int32_t objects = 0;
    // Each object's points as the file holds them, bit for bit.
    std::vector<std::vector<double>> lists;
    bool Progress(std::int32_t) override { return true; }
    void Record() override { ++records; }
    void Object(const double* xy, std::int32_t n) override {
        Check(n >= 1 && xy != nullptr, "an object without points");
        points += n;
        ++objects;
        // A multipatch triangle repeats points: at most four per point read.
        Check(points <= 4 * limit, "more points than the file holds");
        lists.emplace_back(xy, xy + 2 * static_cast<std::size_t>(n));
    }
};

bool SameBits(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) return false;
        if (!a[i].empty() && std::memcmp(a[i].data(), b[i].data(), a[i].size() * sizeof(double)) != 0) return false;
    }
    return true;
}

std::string Folder() {
    static const std::string folder = [] {
        std::string pattern = "/tmp/velmo-fuzz-shp-XXXXXX";
        Check(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        return pattern;
    }();
    return folder;
}

void Write(const std::string& path, const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    Check(file != nullptr, "temporary file");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
}

std::int32_t ReadOnce(const std::string& main, ShapeIndexReader* index, std::int64_t size, CountingSink& sink) {
    ShapeReader reader;
    if (!reader.Open(main)) return -2;
    sink.limit = size / 16 + 1;
    const std::int32_t result = reader.ReadAll(index, sink);
    Check(result == ShapeReader::kParseFailed || result >= 0, "an unknown result");
    // A record takes 12 bytes at least (its header and its type).
    if (result >= 0 && index == nullptr) Check(result <= size / 12, "more records than the file holds");
    if (result >= 0) {
        Check(reader.ShapesWithZ() <= result && reader.ShapesWithM() <= result, "more shapes with z or m than read");
    }
    return result;
}

// The objects read, written by the export's writer as a polyline set (a
// part each, in the order read: a polyline keeps its points' order) and
// read again, through the index and without it, are the same objects.
void CheckWrittenBack(const CountingSink& read) {
    if (read.lists.empty()) return;
    ShapeWriter writer(shapetype::kPolyline);
    for (const std::vector<double>& xy : read.lists) {
        writer.AddPart(xy.data(), static_cast<std::int32_t>(xy.size() / 2));
    }
    const std::string main = Folder() + "/back.shp";
    const std::string index = Folder() + "/back.shx";
    for (const bool isMain : {true, false}) {
        ShapeStream out;
        Check(out.OpenForWriting(isMain ? main : index), "temporary file");
        if (isMain) {
            writer.WriteMain(out);
        } else {
            writer.WriteIndex(out);
        }
        Check(out.IsGood(), "a written set failed");
        out.Close();
    }
    CountingSink sequential;
    ShapeReader reader;
    Check(reader.Open(main), "a written set could not be opened");
    sequential.limit = read.points + 1;
    Check(reader.ReadAll(nullptr, sequential) == writer.RecordCount(), "a written set read back to other records");
    Check(SameBits(sequential.lists, read.lists), "a written set read back to other objects");
    ShapeIndexReader indexReader;
    Check(indexReader.Open(index) && indexReader.RecordCount() == writer.RecordCount(),
          "a written index lists other records");
    CountingSink indexed;
    ShapeReader again;
    Check(again.Open(main), "a written set could not be opened");
    indexed.limit = read.points + 1;
    Check(again.ReadAll(&indexReader, indexed) == writer.RecordCount(),
          "a written set read back through its index to other records");
    Check(SameBits(indexed.lists, read.lists), "a written set read back through its index to other objects");
}

// The closed rings read, laid out as the export lays out the records of
// nested contours, both ways of nesting: every record holds rings read, its
// own outline first, none twice; a contour without a record lies on the
// outline of one that has one, or is a hole of the alternating kind.
void CheckPolygonRecords(const CountingSink& read) {
    std::vector<std::vector<double>> rings;
    for (const std::vector<double>& xy : read.lists) {
        const bool closed = ringnesting::IsClosedRing(xy.data(), xy.size() / 2);
        rings.push_back(closed ? xy : std::vector<double>{});
    }
    for (const auto nesting : {polygonrecords::Nesting::kEveryOutline, polygonrecords::Nesting::kAlternate}) {
        const polygonrecords::Layout layout = polygonrecords::Records(rings, nesting);
        const auto& records = layout.records;
        Check(records.size() == rings.size() && layout.writtenAs.size() == rings.size(), "records of other contours");
        for (std::size_t k = 0; k < records.size(); ++k) {
            const std::size_t on = layout.writtenAs[k];
            Check(on <= k, "a contour written as a later one");
            if (records[k].empty()) {
                Check(rings[k].empty() || on != k || nesting == polygonrecords::Nesting::kAlternate,
                      "an outline of its own without a record");
                continue;
            }
            Check(!rings[k].empty() && on == k, "a record of no closed ring");
            const std::size_t own = records[k][0];
            Check(own < rings.size() && ringnesting::SameRing(rings[own].data(), rings[own].size() / 2,
                                                              rings[k].data(), rings[k].size() / 2),
                  "a record whose outline is not its contour's");
            std::vector<std::size_t> sorted = records[k];
            std::sort(sorted.begin(), sorted.end());
            Check(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(), "a ring twice in a record");
            Check(sorted.back() < rings.size(), "a record of rings not read");
        }
    }
}

constexpr std::string_view kJournalMark = "\n--journal--\n";

// The folders of a set with a journal: the set's folder, the folder a
// member links to, and the working folder.
struct JournalFolders {
    std::string base = Folder() + "/journal";
    std::string sets = base + "/sets";
    std::string outside = base + "/outside";
    std::string work = base + "/work";
};

void WriteText(const std::string& path, std::string_view text) {
    Write(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The set "set" with the main file and index read, hidden files of its
// members, a member linked to a file in the folder beside, and files of
// other names everywhere.
void LayOut(const JournalFolders& f, const std::uint8_t* index, std::size_t indexSize, const std::uint8_t* main,
            std::size_t mainSize) {
    std::error_code error;
    std::filesystem::remove_all(f.base, error);
    for (const std::string& folder : {f.base, f.sets, f.outside, f.work, f.sets + "/sub"}) {
        Check(std::filesystem::create_directory(folder, error), "temporary folder");
    }
    Write(f.sets + "/set.shp", main, mainSize);
    Write(f.sets + "/set.shx", index, indexSize);
    for (const char* file : {"set.dbf", ".set.shp.AAAAAA", ".set.dbf.BBBBBB", ".set.shx.CCCCCC", ".set.prj.DDDDDD",
                             "notes.txt", "other.shp", ".other.shp.AAAAAA", ".notes.txt.AAAAAA", "set.txt",
                             "sub/victim.txt"}) {
        WriteText(f.sets + "/" + file, std::string("the bytes of ") + file);
    }
    Check(::symlink("../outside/set.cpg", (f.sets + "/set.cpg").c_str()) == 0, "temporary link");
    for (const char* file : {"set.cpg", ".set.cpg.EEEEEE", "victim.txt", "victim-a.txt"}) {
        WriteText(f.outside + "/" + file, std::string("the bytes of ") + file);
    }
    for (const char* file : {"victim-a.txt", "victim-b.txt", "victim-c.txt", "set.shp", ".set.shp.AAAAAA"}) {
        WriteText(f.work + "/" + file, std::string("the bytes of ") + file);
    }
}

// Whether a file of the layout belongs to the set: a member, the file a
// member links to, their hidden names, the journal.
bool OfTheSet(const std::string& relative) {
    for (const char* folder : {"sets/", "outside/"}) {
        if (!relative.starts_with(folder) || relative.find('/', std::strlen(folder)) != std::string::npos) continue;
        const std::string name = relative.substr(std::strlen(folder));
        if (std::string(folder) == "outside/") return name == "set.cpg" || setjournal::IsHiddenNameOf(name, "set.cpg");
        if (setjournal::IsMemberName("set", name) || name == ".set.journal") return true;
        for (const char* extension : setjournal::kMemberExtensions) {
            if (setjournal::IsHiddenNameOf(name, std::string("set") + extension)) return true;
        }
    }
    return false;
}

// Every file under the folder by its path from there: a regular file's
// permissions and bytes, a link's target, what anything else is.
void Snapshot(const std::string& base, const std::string& folder, std::map<std::string, std::string>& state) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string path = entry.path().string();
        const std::string relative = path.substr(base.size() + 1);
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) {
            state[relative] = "-> " + std::filesystem::read_symlink(entry.path(), error).string();
        } else if (S_ISDIR(info.st_mode)) {
            state[relative] = "folder";
            Snapshot(base, path, state);
        } else if (S_ISREG(info.st_mode)) {
            std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
            FILE* file = std::fopen(path.c_str(), "rb");
            Check(file != nullptr, "a file of the layout cannot be read");
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
            std::fclose(file);
            state[relative] = std::to_string(info.st_mode & 07777) + " " + bytes;
        } else {
            state[relative] = "special";
        }
    }
}

std::map<std::string, std::string> StateOf(const JournalFolders& f, bool setToo) {
    std::map<std::string, std::string> state;
    Snapshot(f.base, f.base, state);
    if (!setToo) std::erase_if(state, [](const auto& file) { return OfTheSet(file.first); });
    return state;
}

// A failure of the set: the journal refused, naming itself (nothing
// changed then), or what is mixed told.
void CheckFailure(const JournalFolders& f, const std::string& failure,
                  const std::map<std::string, std::string>& before) {
    Check(!failure.empty(), "a failure without a word");
    const std::string refused = "Couldn't use the journal \"" + f.sets + "/.set.journal\" of the set \"set\": ";
    if (failure.starts_with(refused)) {
        Check(StateOf(f, true) == before, "a refused journal changed a file");
        return;
    }
    Check(failure.starts_with("The set \"set\" on disk is mixed: ") || failure.starts_with("Couldn't "),
          "a failure that names neither the journal nor what is mixed");
}

// The set of the input with the journal beside it, read as an import reads
// it and then exported over.
void CheckJournal(const std::uint8_t* index, std::size_t indexSize, const std::uint8_t* main, std::size_t mainSize,
                  const std::uint8_t* journal, std::size_t journalSize) {
    const JournalFolders f;
    LayOut(f, index, indexSize, main, mainSize);
    Write(f.sets + "/.set.journal", journal, journalSize);
    // Names of the first version's journals are taken from the working
    // folder.
    Check(::chdir(f.work.c_str()) == 0, "working folder");
    const auto others = StateOf(f, false);
    auto before = StateOf(f, true);
    std::string failure;
    if (!SetFiles::Recover(f.sets + "/set", failure)) CheckFailure(f, failure, before);
    Check(StateOf(f, false) == others, "putting back the set changed a file of another name");

    before = StateOf(f, true);
    {
        SetFiles files(f.sets + "/set");
        if (ShapeStream* stream = files.Open(".shp")) {
            stream->WriteBytes(main, mainSize);
            files.Close(stream);
        }
        if (!files.Commit()) CheckFailure(f, files.Failure(), before);
    }
    Check(StateOf(f, false) == others, "an export of the set changed a file of another name");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > kMaxInput) return 0;
    // A journal after the set.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find(kJournalMark);
    if (mark != std::string_view::npos) {
        const std::size_t from = mark + kJournalMark.size();
        const std::size_t indexLength = std::min<std::size_t>(mark >= 2 ? mark - 2 : 0, data[0] | (data[1] << 8));
        if (mark >= 2) {
            CheckJournal(data + 2, indexLength, data + 2 + indexLength, mark - 2 - indexLength, data + from,
                         size - from);
        }
        size = mark;
        if (size < 2) return 0;
    }
    const std::size_t indexLength = std::min<std::size_t>(size - 2, data[0] | (data[1] << 8));
    const std::string main = Folder() + "/set.shp";
    const std::string index = Folder() + "/set.shx";
    Write(index, data + 2, indexLength);
    Write(main, data + 2 + indexLength, size - 2 - indexLength);
    const auto mainSize = static_cast<std::int64_t>(size - 2 - indexLength);

    CountingSink first;
    CountingSink second;
    const std::int32_t sequential = ReadOnce(main, nullptr, mainSize, first);
    const std::int32_t again = ReadOnce(main, nullptr, mainSize, second);
    Check(sequential == again && first.objects == second.objects && first.points == second.points,
          "the same file read twice differently");
    CheckWrittenBack(first);
    CheckPolygonRecords(first);
    ShapeIndexReader indexReader;
    if (indexReader.Open(index)) {
        CountingSink through;
        const std::int32_t result = ReadOnce(main, &indexReader, mainSize, through);
        if (indexReader.Checked() && !indexReader.Fault().empty()) {
            Check(result == sequential && SameBits(through.lists, first.lists),
                  "an index left aside read otherwise than in turn");
        } else {
            Check(through.records <= indexReader.RecordCount(), "more records than the index lists");
        }
    }
    return 0;
}
