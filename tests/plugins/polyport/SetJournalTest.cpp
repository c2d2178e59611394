// A set's journal is a file like any other a set comes with: made by hand,
// sent in an archive, cut short or damaged.  A journal that names anything
// but the set's own members and their own hidden files, or that is not
// whole, or is no file at all, touches nothing and stays; the import and
// the export refuse the set and name the journal and why.
#include "plugins/polyport/SetJournal.h"
#include "plugins/polyport/ShapefileExport.h"
#include "plugins/polyport/ShapefileImport.h"
#include "tests/plugins/polyport/FakeHost.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace polyporttest;
namespace fs = std::filesystem;

constexpr char kImportPrefix[] = "SHP Import PIE (V2.0): ";

// The bytes of a journal: the header of the version, then each field ended
// by a NUL, then (version 2, when asked) the end that counts the entries.
std::string Journal(int version, const std::vector<std::string>& fields, bool withEnd = true) {
    std::string bytes = "polyport set journal " + std::to_string(version) + "\n";
    for (const std::string& field : fields) bytes += field + '\0';
    if (version == 2 && withEnd) bytes += "end " + std::to_string(fields.size() / 4) + '\0';
    return bytes;
}

void WriteText(const fs::path& file, const std::string& bytes) {
    WriteBytes(file, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// The set's folder, the working folder of the program and a folder
// elsewhere, each with files that are no member of the set.
struct Folders {
    fs::path sets;
    fs::path work;
    fs::path outside;
};

// Runs in the working folder and goes back to the one before.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(before_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path before_;
};

struct HostileCase {
    const char* what;
    const char* set;  // the set whose journal it is
    // Makes the journal at the path.
    std::function<void(const Folders&, const fs::path&)> make;
    // Why it is refused.
    std::function<std::string(const Folders&)> why;
};

std::function<void(const Folders&, const fs::path&)> Made(std::function<std::string(const Folders&)> bytes) {
    return [bytes](const Folders& f, const fs::path& journal) { WriteText(journal, bytes(f)); };
}

std::function<std::string(const Folders&)> Fixed(const std::string& why) {
    return [why](const Folders&) { return why; };
}

// A journal as a replacement of the set would write it, with hidden names
// that lie beside its members, cut to half its length.
std::string CutShort() {
    const std::string whole =
        Journal(2, {"Density.shp", ".Density.shp.aB3dE9", ".Density.shp.Zx81Qa", "2049 1311 236",
                    "Density.dbf", ".Density.dbf.p0Lk2M", ".Density.dbf.R7yT2w", "2049 1312 91"});
    return whole.substr(0, whole.size() / 2);
}

// Header and bytes of no meaning, NULs among them.
std::string Garbage() {
    std::mt19937 random(156);
    std::string bytes = "polyport set journal 2\n";
    for (int i = 0; i < 300; ++i) bytes += static_cast<char>(random() % 4 == 0 ? 0 : 'a' + random() % 26);
    return bytes + '\0';
}

// The set's table made a link to the notes beside it.
void LinkTableToNotes(const Folders& f) {
    fs::remove(f.sets / "Density.dbf");
    fs::create_symlink("notes.txt", f.sets / "Density.dbf");
}

const HostileCase kHostile[] = {
    // The 66 bytes of the first version: names in the working folder.
    {"names in the working folder", "Density",
     Made([](const Folders&) { return Journal(1, {"victim-a.txt", "victim-b.txt", "victim-c.txt", "0 0"}); }),
     [](const Folders& f) {
         return "it names \"victim-a.txt\", which is no file of the set \"Density\" in \"" + f.sets.string() + "\"";
     }},
    {"absolute names in another folder", "Density",
     Made([](const Folders& f) {
         return Journal(1, {(f.outside / "victim-a.txt").string(), (f.outside / "victim-b.txt").string(),
                            (f.outside / "victim-c.txt").string(), "0 0"});
     }),
     [](const Folders& f) {
         return "it names \"" + (f.outside / "victim-a.txt").string() +
                "\", which is no file of the set \"Density\" in \"" + f.sets.string() + "\"";
     }},
    {"names up from the working folder", "Density",
     Made([](const Folders&) {
         return Journal(1, {"../outside/victim-a.txt", "../outside/victim-b.txt", "", "0 0"});
     }),
     [](const Folders& f) {
         return "it names \"../outside/victim-a.txt\", which is no file of the set \"Density\" in \"" +
                f.sets.string() + "\"";
     }},
    {"other files of the set's folder, absolute", "Density",
     Made([](const Folders& f) {
         return Journal(1, {(f.sets / "notes.txt").string(), (f.sets / "Other.dbf").string(), "", "0 0"});
     }),
     [](const Folders& f) {
         return "it names \"" + (f.sets / "notes.txt").string() + "\", which is no file of the set \"Density\" in \"" +
                f.sets.string() + "\"";
     }},
    {"a member whose second name is another set's file, absolute", "Density",
     Made([](const Folders& f) {
         return Journal(1, {(f.sets / "Density.shp").string(), (f.sets / "Other.shp").string(), "", "0 0"});
     }),
     Fixed("its second name \"Other.shp\" of \"Density.shp\" is no hidden name of that member")},
    {"names in the working folder, this version", "Density",
     Made([](const Folders&) { return Journal(2, {"victim-a.txt", "victim-b.txt", "victim-c.txt", "0 0 0"}); }),
     Fixed("it names \"victim-a.txt\", which is no file of the set \"Density\"")},
    {"a name up from the folder", "Density",
     Made([](const Folders&) { return Journal(2, {"../outside/victim-a.txt", "", ".victim-a.txt.aaaaaa", "0 0 0"}); }),
     Fixed("it names \"../outside/victim-a.txt\", which is no file of the set \"Density\"")},
    {"another file of the folder", "Density",
     Made([](const Folders&) { return Journal(2, {"notes.txt", ".notes.txt.abcdef", "", "0 0 0"}); }),
     Fixed("it names \"notes.txt\", which is no file of the set \"Density\"")},
    {"another set's member", "Density",
     Made([](const Folders&) { return Journal(2, {"Other.shp", ".Other.shp.abcdef", "", "0 0 0"}); }),
     Fixed("it names \"Other.shp\", which is no file of the set \"Density\"")},
    {"a temporary naming an unrelated file", "Density",
     Made([](const Folders&) { return Journal(2, {"Density.dbf", "", "notes.txt", "0 0 0"}); }),
     Fixed("its temporary \"notes.txt\" of \"Density.dbf\" is no hidden name of that member")},
    {"a second name up from the folder", "Density",
     Made([](const Folders&) { return Journal(2, {"Density.shp", "../outside/victim-a.txt", "", "0 0 0"}); }),
     Fixed("its second name \"../outside/victim-a.txt\" of \"Density.shp\" is no hidden name of that member")},
    {"another member's hidden file as a second name", "Density",
     Made([](const Folders&) { return Journal(2, {"Density.shp", ".Density.dbf.abcdef", "", "0 0 0"}); }),
     Fixed("its second name \".Density.dbf.abcdef\" of \"Density.shp\" is no hidden name of that member")},
    {"garbage after the header", "Density", Made([](const Folders&) { return Garbage(); }), Fixed("it is damaged")},
    {"an end that counts other entries", "Density",
     Made([](const Folders&) {
         return Journal(2, {"Density.shp", ".Density.shp.abcdef", "", "0 0 0"}, false) + "end 2" + '\0';
     }),
     Fixed("it is damaged")},
    {"a journal cut short", "Density", Made([](const Folders&) { return CutShort(); }), Fixed("it is cut short")},
    {"a header cut short", "Density", Made([](const Folders&) { return std::string("polyport set jou"); }),
     Fixed("it is cut short")},
    {"no journal", "Density", Made([](const Folders&) { return std::string("PK\3\4 an archive, not a journal\n"); }),
     Fixed("it is no journal of a shapefile set")},
    {"a journal of 64 MB", "Density",
     [](const Folders&, const fs::path& journal) {
         WriteText(journal, "polyport set journal 2\n");
         fs::resize_file(journal, std::uintmax_t{64} << 20);
     },
     Fixed("it holds 67108864 bytes, more than the journal of a set can (59888)")},
    {"a folder", "Density", [](const Folders&, const fs::path& journal) { fs::create_directory(journal); },
     Fixed("it is a folder")},
    {"a named pipe", "Density",
     [](const Folders&, const fs::path& journal) { ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0); },
     Fixed("it is a named pipe")},
    {"a link to a journal elsewhere", "Density",
     [](const Folders& f, const fs::path& journal) {
         WriteText(f.outside / "journal", Journal(2, {}));
         fs::create_symlink(f.outside / "journal", journal);
     },
     Fixed("it is a symbolic link")},
    // A member that is a link to the person's own file, with a second name
    // beside that file: putting it back would overwrite the file.
    {"a linked member's second name over the file it leads to", "Density",
     [](const Folders& f, const fs::path& journal) {
         LinkTableToNotes(f);
         WriteText(journal, Journal(2, {"Density.dbf", ".notes.txt.abcdef", ".notes.txt.qwerty", "0 0 -1"}));
     },
     [](const Folders& f) {
         return "its second name \".notes.txt.abcdef\" of \"Density.dbf\" would replace \"" +
                (f.sets / "notes.txt").string() + "\", a file that no replacement of the set wrote";
     }},
    {"a linked member's second name over the file it leads to, first version", "Density",
     [](const Folders& f, const fs::path& journal) {
         LinkTableToNotes(f);
         WriteText(journal, Journal(1, {(f.sets / "notes.txt").string(), (f.sets / ".notes.txt.abcdef").string(),
                                        (f.sets / ".notes.txt.qwerty").string(), "0 0"}));
     },
     [](const Folders& f) {
         return "its second name \".notes.txt.abcdef\" of \"Density.dbf\" would replace \"" +
                (f.sets / "notes.txt").string() + "\", a file that no replacement of the set wrote";
     }},
    // The points of a layer are a set of their own, with a journal of its
    // own.
    {"the points set's journal naming the working folder's files", "Density_points",
     Made([](const Folders&) { return Journal(1, {"victim-a.txt", "victim-b.txt", "victim-c.txt", "0 0"}); }),
     [](const Folders& f) {
         return "it names \"victim-a.txt\", which is no file of the set \"Density_points\" in \"" + f.sets.string() +
                "\"";
     }},
};

// An information layer "Density" of two closed contours and a point: its
// sets "Density" and "Density_points".
class HostileJournalTest : public testing::Test {
protected:
    void SetUp() override {
        layer = &host.AddLayer("Density", vlm::kInformationLayer);
        layer->Add(vlm::kContour, {0, 0, 0, 5, 5, 5, 5, 0, 0, 0});
        layer->Add(vlm::kContour, {10, 0, 10, 5, 15, 5, 15, 0, 10, 0});
        layer->Add(vlm::kContour, {3, 3});
    }
    Folders Fresh(const std::string& name) {
        const fs::path root = FreshFolder("hostile-journal-" + name);
        Folders f{root / "sets", root / "work", root / "outside"};
        for (const fs::path& folder : {f.sets, f.work, f.outside}) fs::create_directory(folder);
        Export(f);
        EXPECT_TRUE(host.messages.empty()) << host.messages[0];
        for (const fs::path& folder : {f.work, f.outside}) {
            for (const char* victim : {"victim-a.txt", "victim-b.txt", "victim-c.txt"}) {
                WriteText(folder / victim, std::string("the text of ") + victim);
            }
        }
        WriteText(f.sets / "notes.txt", "notes");
        for (const char* other : {"Other.shp", "Other.dbf", "Other.shx", ".Other.shp.abcdef", ".notes.txt.abcdef",
                                  ".Density.dbf.abcdef"}) {
            WriteText(f.sets / other, std::string("the bytes of ") + other);
        }
        return f;
    }
    void Export(const Folders& f) {
        host.messages.clear();
        host.chosenPath = (f.sets / "project").string();
        RunShapefileExport(&host.context, layer);
    }
    FakeHost host;
    FakeLayer* layer = nullptr;
};

std::map<std::string, std::string> StateOf(const Folders& f) {
    std::map<std::string, std::string> state;
    for (const auto& [label, folder] : {std::pair{"sets/", f.sets}, std::pair{"work/", f.work},
                                        std::pair{"outside/", f.outside}}) {
        for (const auto& [name, what] : FolderState(folder)) state[label + name] = what;
    }
    return state;
}

// Leaves out the files of the set "Density" itself, which an export of the
// layer writes before it comes to its points.
std::map<std::string, std::string> WithoutTheMainSet(std::map<std::string, std::string> state) {
    std::erase_if(state, [](const auto& file) {
        return file.first.starts_with("sets/Density.") || file.first.starts_with("sets/.Density.");
    });
    return state;
}

TEST_F(HostileJournalTest, AJournalNamingAnythingButTheSetTouchesNothingAndTheSetIsRefusedNamingIt) {
    int n = 0;
    for (const HostileCase& c : kHostile) {
        for (const bool import : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (import ? ", then an import" : ", then an export"));
            const Folders f = Fresh(std::to_string(n++));
            const fs::path journal = f.sets / ("." + std::string(c.set) + ".journal");
            c.make(f, journal);
            if (HasFatalFailure()) return;
            const auto before = StateOf(f);
            const std::string refusal = "Couldn't use the journal \"" + journal.string() + "\" of the set \"" + c.set +
                                        "\": " + c.why(f) + ". No file was changed.";
            InFolder working(f.work);
            host.messages.clear();
            if (import) {
                host.chosenPath = (f.sets / (std::string(c.set) + ".shp")).string();
                const std::size_t layers = host.layers.size();
                EXPECT_EQ(ImportShapefileCommand(&host.context), 0);
                EXPECT_EQ(host.layers.size(), layers);
                EXPECT_EQ(host.messages, std::vector<std::string>{kImportPrefix + refusal + " Import aborted."});
                EXPECT_EQ(StateOf(f), before);
                continue;
            }
            Export(f);
            const bool points = std::string(c.set) == "Density_points";
            EXPECT_EQ(host.messages, std::vector<std::string>{"\"" + std::string(points ? "Density points" : "Density") +
                                                              "\" was not exported. " + refusal});
            if (points) {
                EXPECT_EQ(WithoutTheMainSet(StateOf(f)), WithoutTheMainSet(before));
            } else {
                EXPECT_EQ(StateOf(f), before);
            }
        }
        if (HasFailure()) break;
    }
}

// The journal that a replacement writes reads back as the entries it was
// given, its names relative to the set's folder.
TEST(SetJournal, WritesNamesInItsFolderAndReadsThemBack) {
    const fs::path folder = FreshFolder("journal-round-trip");
    std::vector<setjournal::Entry> written(2);
    written[0].name = "zones.shp";
    written[0].path = (folder / "zones.shp").string();
    written[0].aside = (folder / ".zones.shp.Ab12Cd").string();
    written[0].temporary = (folder / ".zones.shp.xY98zW").string();
    written[0].device = 2049;
    written[0].inode = 77;
    written[0].size = 236;
    written[1].name = "zones.PRJ";
    written[1].path = (folder / "zones.PRJ").string();
    written[1].aside = (folder / ".zones.prj.q1W2e3").string();
    {
        SetJournal journal((folder / "zones").string());
        std::string failure;
        ASSERT_TRUE(journal.Take(failure)) << failure;
        ASSERT_TRUE(journal.Write(written));
    }
    const std::vector<std::uint8_t> bytes = Bytes(folder / ".zones.journal");
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text, Journal(2, {"zones.shp", ".zones.shp.Ab12Cd", ".zones.shp.xY98zW", "2049 77 236", "zones.PRJ",
                                ".zones.prj.q1W2e3", "", "0 0 -1"}));
    EXPECT_EQ(text.find(folder.string()), std::string::npos) << "a journal holds no folder";

    // Read in another folder it names that folder's files.
    const fs::path moved = folder.parent_path() / "journal-round-trip-moved";
    fs::remove_all(moved);
    fs::rename(folder, moved);
    SetJournal journal((moved / "zones").string());
    std::string failure;
    ASSERT_TRUE(journal.TakeToRead(failure)) << failure;
    std::vector<setjournal::Entry> read;
    ASSERT_TRUE(journal.Read(read, failure)) << failure;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].path, (moved / "zones.shp").string());
    EXPECT_EQ(read[0].aside, (moved / ".zones.shp.Ab12Cd").string());
    EXPECT_EQ(read[0].temporary, (moved / ".zones.shp.xY98zW").string());
    EXPECT_EQ(read[0].size, 236);
    EXPECT_EQ(read[1].path, (moved / "zones.PRJ").string());
    EXPECT_EQ(read[1].aside, (moved / ".zones.prj.q1W2e3").string());
    EXPECT_TRUE(read[1].temporary.empty());
    EXPECT_EQ(read[1].size, -1);
}

// Member names: the set's name and a member extension in any letter case;
// hidden names: a member's own prefix and six letters or digits.
TEST(SetJournal, TellsTheSetsMembersAndTheirHiddenNames) {
    const struct {
        const char* file;
        bool member;
    } members[] = {{"zones.shp", true}, {"zones.SHX", true}, {"zones.Dbf", true}, {"zones.qpj", true},
                   {"zones.txt", false}, {"zones", false}, {"zones.shp.bak", false}, {"zones2.shp", false},
                   {"Zones.shp", false}, {"../zones.shp", false}, {"zones/.shp", false}};
    for (const auto& m : members) EXPECT_EQ(setjournal::IsMemberName("zones", m.file), m.member) << m.file;
    const struct {
        const char* hidden;
        const char* file;
        bool own;
    } hidden[] = {{".zones.shp.aB3dE9", "zones.shp", true},  {".zones.shx.aB3dE9", "zones.SHX", true},
                  {".zones.shp.aB3dE", "zones.shp", false},  {".zones.shp.aB3dE9x", "zones.shp", false},
                  {".zones.shp.aB/dE9", "zones.shp", false}, {".zones.dbf.aB3dE9", "zones.shp", false},
                  {"zones.shp.aB3dE9", "zones.shp", false},  {".zones.shp.......", "zones.shp", false}};
    for (const auto& h : hidden) EXPECT_EQ(setjournal::IsHiddenNameOf(h.hidden, h.file), h.own) << h.hidden;
}

}  // namespace
