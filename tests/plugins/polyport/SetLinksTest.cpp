// Symbolic links among a set's files, as an archive that someone sends or a
// folder that someone shares may hold them.  Putting a set back from its
// journal acts in the set's own folder alone: no file that a link leads to
// is removed or replaced, and no link becomes a member, whatever the
// journal says; a member that is a link is written through by an export,
// and an export never removes a file beside the file a link leads to that
// it did not make.  An export cut short at any step, or whose journal
// fails, leaves the set all old or all new as its folder shows it.
#include "plugins/polyport/SetFiles.h"
#include "plugins/polyport/ShapefileExport.h"
#include "plugins/polyport/ShapefileImport.h"
#include "tests/plugins/polyport/FakeHost.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace polyporttest;
namespace fs = std::filesystem;

constexpr char kImportPrefix[] = "SHP Import PIE (V2.0): ";

void WriteText(const fs::path& file, const std::string& text) {
    WriteBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A journal as the program writes it: the header, each field ended by a
// NUL, and the end that counts the entries.
std::string Journal(const std::vector<std::string>& fields) {
    std::string bytes = "polyport set journal 2\n";
    for (const std::string& field : fields) bytes += field + '\0';
    return bytes + "end " + std::to_string(fields.size() / 4) + '\0';
}

// The device, inode and size of a file as a journal gives them.
std::string IdentityOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return std::to_string(info.st_dev) + " " + std::to_string(info.st_ino) + " " + std::to_string(info.st_size);
}

void Relink(const fs::path& member, const std::string& to) {
    fs::remove(member);
    fs::create_symlink(to, member);
}

// The files of the folder that a reader sees (no hidden ones), read through
// their links; the table's date of writing (bytes 1 to 3) blanked.
std::map<std::string, std::vector<std::uint8_t>> SetAsRead(const fs::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name[0] == '.' || !entry.is_regular_file()) continue;
        std::vector<std::uint8_t> bytes = Bytes(entry.path());
        if (name.ends_with(".dbf") && bytes.size() > 4) std::fill(bytes.begin() + 1, bytes.begin() + 4, 0);
        files[name] = bytes;
    }
    return files;
}

// A data layer "Density" whose set lies in "sets", beside the folders
// "private" (the person's own files) and "V" (files that links lead to).
class SetLinksTest : public testing::Test {
protected:
    void SetUp() override { layer = &host.AddLayer("Density", vlm::kDataLayer); }
    void TearDown() override {
        SetFiles::OnStepForTesting(nullptr);
        SetFiles::FailRenamesAfterForTesting(-1, 0);
    }
    void Points(int n) {
        layer->objects.clear();
        for (int i = 0; i < n; ++i) layer->Add(vlm::kDataPoint, {double(i), double(i % 7)});
    }
    void Export(const fs::path& folder) {
        host.messages.clear();
        host.chosenPath = (folder / "project").string();
        RunShapefileExport(&host.context, layer);
    }
    std::int32_t Import(const fs::path& folder) {
        host.messages.clear();
        host.questions.clear();
        host.chosenPath = (folder / "Density.shp").string();
        return ImportShapefileCommand(&host.context);
    }
    // The folders, the set of 3 points written, the person's files.
    fs::path Fresh(const std::string& name) {
        const fs::path root = FreshFolder("links-" + name);
        for (const char* folder : {"sets", "private", "V"}) fs::create_directory(root / folder);
        Points(3);
        Export(root / "sets");
        EXPECT_TRUE(host.messages.empty()) << host.messages[0];
        for (const char* file : {"private/results.dbf", "private/results.prj", "V/a.txt", "V/real.dbf",
                                 "V/.real.dbf.abc123", "V/results.dbf", "V/.results.dbf.backup"}) {
            WriteText(root / file, std::string("the bytes of ") + file);
        }
        return root;
    }
    FakeHost host;
    FakeLayer* layer = nullptr;
};

struct Attack {
    const char* what;
    // Lays out the links and the journal beside the set.
    std::function<void(const fs::path& sets)> make;
    // Why the journal is refused.
    std::function<std::string(const fs::path& sets)> why;
};

const Attack kAttacks[] = {
    // The identity of the file the link leads to, which anyone who can
    // list its folder reads, makes that file the replacement's new one.
    {"a journal giving a linked member the identity of the file it leads to",
     [](const fs::path& sets) {
         Relink(sets / "Density.dbf", "../private/results.dbf");
         WriteText(sets / ".Density.journal",
                   Journal({"Density.dbf", "", ".results.dbf.abc123", IdentityOf(sets / "../private/results.dbf")}));
     },
     [](const fs::path& sets) {
         return "its member \"Density.dbf\" is a link to \"" + (sets / "../private/results.dbf").string() +
                "\", and no file that a link leads to is put back or removed";
     }},
    // The same with a second name beside that file, the journal's own.
    {"a second name beside the file a linked member leads to",
     [](const fs::path& sets) {
         Relink(sets / "Density.dbf", "../V/real.dbf");
         WriteText(sets / ".Density.journal", Journal({"Density.dbf", ".real.dbf.abc123", ".real.dbf.qwerty",
                                                       IdentityOf(sets / "../V/real.dbf")}));
     },
     [](const fs::path& sets) {
         return "its member \"Density.dbf\" is a link to \"" + (sets / "../V/real.dbf").string() +
                "\", and no file that a link leads to is put back or removed (the old file is \"" +
                (sets / "../V/.real.dbf.abc123").string() + "\")";
     }},
    // A temporary beside the file a linked member leads to.
    {"a temporary beside the file a linked member leads to",
     [](const fs::path& sets) {
         Relink(sets / "Density.dbf", "../V/real.dbf");
         WriteText(sets / ".Density.journal", Journal({"Density.dbf", "", ".real.dbf.abc123", "0 0 -1"}));
     },
     [](const fs::path& sets) {
         return "its member \"Density.dbf\" is a link to \"" + (sets / "../V/real.dbf").string() +
                "\", and no file that a link leads to is put back or removed";
     }},
    // A second name that is a link out of the folder would become the
    // member, and the next export would write through it.
    {"a second name that is a link out of the folder",
     [](const fs::path& sets) {
         fs::create_symlink("../V/a.txt", sets / ".Density.shp.abc123");
         WriteText(sets / ".Density.journal", Journal({"Density.shp", ".Density.shp.abc123", "", "0 0 -1"}));
     },
     [](const fs::path&) {
         return std::string("its second name \".Density.shp.abc123\" of \"Density.shp\" is a symbolic link, which "
                            "no replacement of the set makes");
     }},
    {"a second name that is a link out of the folder, for a member written",
     [](const fs::path& sets) {
         fs::create_symlink("../V/a.txt", sets / ".Density.shp.abc123");
         WriteText(sets / ".Density.journal",
                   Journal({"Density.shp", ".Density.shp.abc123", ".Density.shp.qwerty", "0 0 -1"}));
     },
     [](const fs::path&) {
         return std::string("its second name \".Density.shp.abc123\" of \"Density.shp\" is a symbolic link, which "
                            "no replacement of the set makes");
     }},
};

// Each journal by an import and by an export: refused with its reason, and
// no file anywhere changed, no name gone or new.
TEST_F(SetLinksTest, AJournalActsOnNoFileALinkLeadsToAndMakesNoLinkAMember) {
    int n = 0;
    for (const Attack& attack : kAttacks) {
        for (const bool import : {true, false}) {
            SCOPED_TRACE(std::string(attack.what) + (import ? ", then an import" : ", then an export"));
            const fs::path root = Fresh(std::to_string(n++));
            const fs::path sets = root / "sets";
            attack.make(sets);
            const auto before = FolderState(root);
            const std::string refusal = "Couldn't use the journal \"" + (sets / ".Density.journal").string() +
                                        "\" of the set \"Density\": " + attack.why(sets) + ". No file was changed.";
            if (import) {
                EXPECT_EQ(Import(sets), 0);
                EXPECT_EQ(host.messages, std::vector<std::string>{kImportPrefix + refusal + " Import aborted."});
            } else {
                Points(5);
                Export(sets);
                EXPECT_EQ(host.messages, std::vector<std::string>{"\"Density\" was not exported. " + refusal});
            }
            EXPECT_EQ(FolderState(root), before);
        }
        if (HasFailure()) break;
    }
}

// A journal of this release for a member written through its link, with
// the identity of the file the link leads to: the link's place is the most
// it can take; that file stays.
TEST_F(SetLinksTest, AMemberWrittenThroughItsLinkIsPutBackInTheSetsFolderOnly) {
    const fs::path root = Fresh("marked");
    const fs::path sets = root / "sets";
    Relink(sets / "Density.dbf", "../private/results.dbf");
    WriteText(sets / ".Density.journal",
              Journal({"Density.dbf", "", "", IdentityOf(root / "private/results.dbf") + " 1"}));
    auto before = FolderState(root);
    host.yesNo = {true};
    EXPECT_NE(Import(sets), 0) << testing::PrintToString(host.messages);
    const auto after = FolderState(root);
    before.erase("sets/Density.dbf");
    before.erase("sets/.Density.journal");
    EXPECT_EQ(after, before);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{std::string(kImportPrefix) +
                                       "The set \"Density\" was put back as it was before an export that was cut "
                                       "short: \"Density.dbf\", a link to \"../private/results.dbf\", which led to "
                                       "no file before, was removed; that file keeps what the export wrote."});
}

// An export with no journal at all removes nothing beside the file that a
// linked member leads to, whatever its name; that file takes the new
// table, and the link stays.
TEST_F(SetLinksTest, AnExportRemovesNothingBesideTheFileALinkLeadsTo) {
    const fs::path root = Fresh("beside");
    const fs::path sets = root / "sets";
    Relink(sets / "Density.dbf", "../V/results.dbf");
    auto before = FolderState(root);
    Points(5);
    Export(sets);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    auto after = FolderState(root);
    const std::vector<std::uint8_t> table = Bytes(root / "V/results.dbf");
    ASSERT_GT(table.size(), 8u);
    EXPECT_EQ(LittleEndian32(table, 4), 5) << "the table of the new set";
    for (const char* written : {"sets/Density.shp", "sets/Density.shx", "V/results.dbf"}) {
        before.erase(written);
        after.erase(written);
    }
    EXPECT_EQ(after, before);
}

// Links of every kind for the table: those that lead to a file, or to a
// file's place, are written through and stay; the others are refused with
// the reason, and nothing changes.
TEST_F(SetLinksTest, LinksOfEveryKindAreWrittenThroughOrRefusedWithTheirReason) {
    const struct {
        const char* what;
        std::function<std::string(const fs::path& root)> link;  // what Density.dbf becomes a link to
        const char* written;  // the file that takes the table, from the root; null when refused
        std::function<std::string(const fs::path& sets)> failure;
    } cases[] = {
        {"relative", [](const fs::path&) { return std::string("../V/real.dbf"); }, "V/real.dbf", nullptr},
        {"absolute", [](const fs::path& root) { return (root / "V/real.dbf").string(); }, "V/real.dbf", nullptr},
        {"through a link of a link",
         [](const fs::path& root) {
             fs::create_symlink("real.dbf", root / "V/chain");
             return std::string("../V/chain");
         },
         "V/real.dbf", nullptr},
        {"to no file yet", [](const fs::path&) { return std::string("../V/new.dbf"); }, "V/new.dbf", nullptr},
        {"to a folder", [](const fs::path&) { return std::string("../V"); }, nullptr,
         [](const fs::path& sets) {
             return "Couldn't replace \"" + (sets / "../V").string() + "\": Is a directory.";
         }},
        {"in a loop",
         [](const fs::path& root) {
             fs::create_symlink("Density.dbf", root / "sets/loop");
             return std::string("loop");
         },
         nullptr,
         [](const fs::path& sets) {
             return "Couldn't write \"" + (sets / "Density.dbf").string() + "\": Too many levels of symbolic links.";
         }},
        {"into no folder", [](const fs::path&) { return std::string("../nowhere/x.dbf"); }, nullptr,
         [](const fs::path& sets) {
             return "Couldn't write \"" + (sets / "Density.dbf").string() + "\": No such file or directory.";
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = Fresh("kinds-" + std::to_string(n++));
        const fs::path sets = root / "sets";
        Relink(sets / "Density.dbf", c.link(root));
        auto before = FolderState(root);
        Points(5);
        Export(sets);
        auto after = FolderState(root);
        if (c.written == nullptr) {
            EXPECT_EQ(host.messages, std::vector<std::string>{"\"Density\" was not exported. " + c.failure(sets) +
                                                              " The old set \"Density\" is on disk as it was."});
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_TRUE(host.messages.empty()) << host.messages[0];
        const std::vector<std::uint8_t> table = Bytes(root / c.written);
        ASSERT_GT(table.size(), 8u);
        EXPECT_EQ(LittleEndian32(table, 4), 5) << "the table of the new set";
        for (const std::string written : {"sets/Density.shp", "sets/Density.shx", c.written}) {
            before.erase(written);
            after.erase(written);
        }
        EXPECT_EQ(after, before);
    }
}

// A linked file that may not be replaced (immutable, not even by root):
// the export says so, and nothing changes, there or beside the set.
TEST_F(SetLinksTest, ALinkedFileThatCannotBeReplacedLeavesEverythingAsItWas) {
    const fs::path root = Fresh("immutable");
    const fs::path sets = root / "sets";
    Relink(sets / "Density.dbf", "../V/real.dbf");
    if (!SetImmutable(root / "V/real.dbf", true)) GTEST_SKIP() << "no file can be made immutable here";
    struct Mutable {
        fs::path file;
        ~Mutable() { SetImmutable(file, false); }
    } again{root / "V/real.dbf"};
    const auto before = FolderState(root);
    Points(5);
    Export(sets);
    EXPECT_EQ(host.messages, std::vector<std::string>{"\"Density\" was not exported. Couldn't replace \"" +
                                                      (sets / "../V/real.dbf").string() +
                                                      "\": Operation not permitted. The old set \"Density\" is on "
                                                      "disk as it was."});
    EXPECT_EQ(FolderState(root), before);
}

// A member linked to the set's own journal would have the table written
// over it: the export refuses, naming the two, and the set stays readable.
TEST_F(SetLinksTest, AMemberLinkedToTheJournalIsRefusedNamingBoth) {
    const fs::path root = Fresh("journal-member");
    const fs::path sets = root / "sets";
    Relink(sets / "Density.dbf", ".Density.journal");
    const auto before = FolderState(root);
    Points(5);
    Export(sets);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"\"Density\" was not exported. Couldn't write \"" +
                                       (sets / "Density.dbf").string() + "\": it and \"" +
                                       (sets / ".Density.journal").string() + "\" lead to one file, \"" +
                                       (sets / ".Density.journal").string() +
                                       "\". The old set \"Density\" is on disk as it was."});
    EXPECT_EQ(FolderState(root), before);
    // The journal is none the worse: the set's shapes come in, without
    // their table.
    host.yesNo = {true};
    EXPECT_NE(Import(sets), 0) << testing::PrintToString(host.messages);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.layers.back()->objects.size(), 3u);
    EXPECT_EQ(FolderState(root), before);
}

// A folder link that another process keeps swapping between a folder of
// its own and the person's: a journal's member linked through it never
// gets the person's file removed, over many tries.
TEST_F(SetLinksTest, AFolderLinkSwappedWhileTheSetIsPutBackNeverReachesAFileOutside) {
    const fs::path root = Fresh("swapped");
    const fs::path sets = root / "sets";
    fs::create_directory(root / "mine");
    fs::create_symlink("../mine", sets / "d");
    const std::string swap = (sets / "d.swap").string();
    const std::string link = (sets / "d").string();
    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        for (bool toPrivate = true;; toPrivate = !toPrivate) {
            ::unlink(swap.c_str());
            if (::symlink(toPrivate ? "../private" : "../mine", swap.c_str()) != 0 ||
                ::rename(swap.c_str(), link.c_str()) != 0) {
                std::_Exit(1);
            }
        }
    }
    const std::string victim = FolderState(root / "private")["results.prj"];
    for (int attempt = 0; attempt < 150; ++attempt) {
        SCOPED_TRACE(attempt);
        // The other one's file, whose identity the journal gives, of this
        // version and the earlier release.
        if (!fs::exists(root / "mine/results.prj")) WriteText(root / "mine/results.prj", "the other one's file");
        const std::string mine = IdentityOf(root / "mine/results.prj");
        WriteText(sets / ".Density.journal", attempt % 2 == 0
                                                 ? Journal({"Density.prj", "", ".results.prj.abc123", mine})
                                                 : Journal({"Density.prj", "", "", mine + " 1"}));
        if (!fs::is_symlink(sets / "Density.prj")) Relink(sets / "Density.prj", "d/results.prj");
        std::string failure;
        SetFiles::Recover((sets / "Density").string(), failure);
        const auto state = FolderState(root / "private");
        ASSERT_EQ(state.count("results.prj"), 1u) << "the person's file went";
        ASSERT_EQ(state.at("results.prj"), victim);
    }
    ::kill(swapper, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(swapper, &status, 0), swapper);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the swapping stopped";
}

int gKillAtStep = -1;

void KillAtStep(int step) {
    if (step == gKillAtStep) std::raise(SIGKILL);
}

// A small file system of its own where the test can mount one (as root):
// renames and links between it and the set's folder cross file systems.
class Mounted {
public:
    explicit Mounted(const fs::path& at) : at_(at) {
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=4m") == 0;
    }
    ~Mounted() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    bool IsMounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

// An old set (3 points) whose table and index are links to files in
// "shared", with a spatial index that is a link too, which the new set (5
// points) no longer has.
class LinkedSetTest : public SetLinksTest {
protected:
    fs::path sets, shared;
    void Layout(const std::string& name, bool sharedOnItsOwnDisk) {
        const fs::path root = FreshFolder("linked-" + name);
        sets = root / "sets";
        shared = root / "shared";
        fs::create_directory(sets);
        fs::create_directory(shared);
        if (sharedOnItsOwnDisk) {
            disk = std::make_unique<Mounted>(shared);
            if (!disk->IsMounted()) GTEST_SKIP() << "no file system can be mounted here (not root)";
        }
        Points(3);
        Export(sets);
        for (const char* member : {"Density.dbf", "Density.shx"}) {
            fs::copy_file(sets / member, shared / member);
            Relink(sets / member, "../shared/" + std::string(member));
        }
        WriteText(shared / "Density.qix", "a spatial index");
        WriteText(shared / "notes.txt", "notes");
        fs::create_symlink("../shared/Density.qix", sets / "Density.qix");
        oldSet = SetAsRead(sets);
        sharedBefore = FolderState(shared);
        othersBefore = Shared();
        Points(5);
    }
    // What the folder that links lead to holds, but for the files the set's
    // table and index take and the temporaries an export killed left
    // beside them.
    std::map<std::string, std::string> Shared() const {
        auto state = FolderState(shared);
        std::erase_if(state, [](const auto& file) {
            return file.first == "Density.dbf" || file.first == "Density.shx" ||
                   file.first.starts_with(".Density.dbf.") || file.first.starts_with(".Density.shx.");
        });
        return state;
    }
    std::unique_ptr<Mounted> disk;
    std::map<std::string, std::vector<std::uint8_t>> oldSet;
    std::map<std::string, std::string> sharedBefore;
    std::map<std::string, std::string> othersBefore;  // Shared() then
};

// The names in a folder.
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Runs the export in a child process killed at the step of its replacement;
// false, with the child ended, when the export passed its last step.
bool KilledAt(int step, const std::function<void()>& exportSet) {
    gKillAtStep = step;
    const pid_t child = ::fork();
    if (child == 0) {
        SetFiles::OnStepForTesting(&KillAtStep);
        exportSet();
        std::_Exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return WIFSIGNALED(status);
}

// After a kill at each step of the export, on one disk (second links of
// the old files) and with the linked files on a disk of their own (copies
// of them): the next import (after every other step; the next export after
// the rest) reads the set all old or all new through its folder, saying
// when a link gave way to its old file, and touches nothing else where the
// links lead; the next export writes the new set whole.
TEST_F(LinkedSetTest, AnExportKilledAtAnyStepLeavesTheSetWholeAsItsFolderShowsIt) {
    const std::string putBack = "The set \"Density\" was put back as it was before an export that was cut short: ";
    for (const bool ownDisk : {false, true}) {
        SCOPED_TRACE(ownDisk ? "the linked files on a disk of their own" : "one disk");
        const fs::path fresh = FreshFolder("linked-new");
        Points(5);
        Export(fresh);
        const auto newSet = SetAsRead(fresh);
        int relinked = 0;  // kills after which a link gave way
        int step = 0;
        for (;; ++step) {
            ASSERT_LT(step, 80);
            SCOPED_TRACE(step);
            const bool nextIsImport = step % 2 == 0;
            Layout("killed", ownDisk);
            if (IsSkipped()) return;
            if (!KilledAt(step, [&] { Export(sets); })) {
                EXPECT_EQ(SetAsRead(sets), newSet);
                EXPECT_EQ(NamesIn(sets),
                          (std::set<std::string>{"Density.shp", "Density.shx", "Density.dbf", "Density.cpg"}));
                EXPECT_TRUE(fs::is_symlink(sets / "Density.dbf") && fs::is_symlink(sets / "Density.shx"));
                EXPECT_EQ(Shared(), othersBefore);
                disk.reset();
                break;
            }
            if (nextIsImport) {
                EXPECT_NE(Import(sets), 0) << testing::PrintToString(host.messages);
                const auto read = SetAsRead(sets);
                EXPECT_TRUE(read == oldSet || read == newSet) << "a mixed set";
                EXPECT_EQ(host.layers.back()->objects.size(), read == oldSet ? 3u : 5u);
                for (const std::string& message : host.messages) {
                    EXPECT_TRUE(message.starts_with(kImportPrefix + putBack)) << message;
                }
                relinked += !host.messages.empty();
                EXPECT_EQ(Shared(), othersBefore);
            }
            Export(sets);
            for (const std::string& message : host.messages) {
                EXPECT_NE(message.find(putBack), std::string::npos) << message;
            }
            relinked += !host.messages.empty();
            EXPECT_EQ(SetAsRead(sets), newSet);
            EXPECT_EQ(NamesIn(sets),
                      (std::set<std::string>{"Density.shp", "Density.shx", "Density.dbf", "Density.cpg"}));
            EXPECT_EQ(Shared(), othersBefore);
            disk.reset();
            if (HasFailure()) return;
        }
        EXPECT_GT(step, 8);
        EXPECT_GT(relinked, 0) << "no kill fell between the files that links lead to";
    }
}

// A replacement that fails at any of its steps puts every old file back
// where it was, where the links lead too, and the links stay.
TEST_F(LinkedSetTest, AReplacementThatFailsAtAnyStepPutsTheOldFilesBackWhereTheLinksLead) {
    for (const bool ownDisk : {false, true}) {
        SCOPED_TRACE(ownDisk ? "the linked files on a disk of their own" : "one disk");
        int step = 0;
        for (;; ++step) {
            ASSERT_LT(step, 40);
            SCOPED_TRACE(step);
            Layout("failing", ownDisk);
            if (IsSkipped()) return;
            const auto before = FolderState(sets);
            SetFiles::FailRenamesAfterForTesting(step, EIO);
            Export(sets);
            SetFiles::FailRenamesAfterForTesting(-1, 0);
            const auto sharedAfter = FolderState(shared);
            disk.reset();
            if (host.messages.empty()) break;
            EXPECT_EQ(FolderState(sets), before);
            EXPECT_EQ(sharedAfter, sharedBefore);
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_NE(host.messages[0].find(": Input/output error. The old set \"Density\" is on disk as it was."),
                      std::string::npos)
                << host.messages[0];
        }
        EXPECT_GT(step, 5);
    }
}

fs::path gJournal;
int gFreezeAtStep = -1;
bool gFrozen = false;

void FreezeJournalAtStep(int step) {
    if (step == gFreezeAtStep) gFrozen = SetImmutable(gJournal, true);
}

// The journal stops taking writes (made immutable) from one step of the
// export on, at each step in turn, over an old set that lacks the code page
// the new one has and has a projection the new one lacks: an export that
// says it wrote the set leaves it all new, one that says it failed leaves
// it all old, and the next import reads it whole without a word.
TEST_F(SetLinksTest, AJournalThatCannotBeWrittenFromAnyStepOnNeverLosesTheSet) {
    const fs::path fresh = FreshFolder("frozen-new");
    Points(5);
    Export(fresh);
    const auto newSet = SetAsRead(fresh);
    for (int step = 0;; ++step) {
        ASSERT_LT(step, 60);
        SCOPED_TRACE(step);
        const fs::path sets = Fresh("frozen") / "sets";
        fs::remove(sets / "Density.cpg");
        WriteText(sets / "Density.prj", "GEOGCS");
        if (!SetImmutable(sets / "Density.prj", true)) GTEST_SKIP() << "no file can be made immutable here";
        SetImmutable(sets / "Density.prj", false);
        const auto oldSet = SetAsRead(sets);
        gJournal = sets / ".Density.journal";
        struct Thawed {
            ~Thawed() {
                SetImmutable(gJournal, false);
                SetFiles::OnStepForTesting(nullptr);
            }
        } thawed;
        gFreezeAtStep = step;
        gFrozen = false;
        SetFiles::OnStepForTesting(&FreezeJournalAtStep);
        Points(5);
        Export(sets);
        SetFiles::OnStepForTesting(nullptr);
        SetImmutable(gJournal, false);
        if (!gFrozen) break;
        const bool written = host.messages.empty();
        EXPECT_EQ(SetAsRead(sets), written ? newSet : oldSet) << testing::PrintToString(host.messages);
        EXPECT_NE(Import(sets), 0) << testing::PrintToString(host.messages);
        EXPECT_TRUE(host.messages.empty()) << host.messages[0];
        EXPECT_EQ(SetAsRead(sets), written ? newSet : oldSet);
        EXPECT_EQ(host.layers.back()->objects.size(), written ? 5u : 3u);
        if (HasFailure()) return;
    }
}

}  // namespace
