// A set exported over an older set of its name: the new set takes the old
// one's place whole (its members in another letter case and the members it
// no longer has go), or, when the disk fills or the folder cannot be
// written, the old set stays as it was and the person is told which file
// failed and why.
#include "plugins/polyport/ArcProjectFiles.h"
#include "plugins/polyport/SetFiles.h"
#include "plugins/polyport/SetJournal.h"
#include "plugins/polyport/ShapefileExport.h"
#include "plugins/polyport/ShapefileImport.h"
#include "plugins/polyport/ShapeStream.h"
#include "tests/plugins/polyport/FakeHost.h"
#include "tests/plugins/polyport/PolyportTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace polyporttest;

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// Each file's bytes; a folder as its name followed by "/".
std::map<std::string, std::vector<std::uint8_t>> Snapshot(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            files[name + "/"] = {};
        } else {
            files[name] = Bytes(entry.path());
        }
    }
    return files;
}

// A data layer "zones" of n points, exported alone into the folder.
class SetReplacementTest : public testing::Test {
protected:
    void SetUp() override { layer = &host.AddLayer("zones", vlm::kDataLayer); }
    void TearDown() override {
        ShapeStream::FailWritesAfterForTesting(-1, 0);
        SetFiles::FailRenamesAfterForTesting(-1, 0);
        SetFiles::OnStepForTesting(nullptr);
        SetJournal::FailWritesAfterForTesting(-1, 0);
    }
    void Points(int n) {
        layer->objects.clear();
        for (int i = 0; i < n; ++i) layer->Add(vlm::kDataPoint, {double(i), double(i % 7)});
    }
    void Export(const std::filesystem::path& folder) {
        host.chosenPath = (folder / "project").string();
        RunShapefileExport(&host.context, layer);
    }
    // An old set of 3 points with a projection and an index in upper case,
    // which a new set does not write.
    void OldSetWithOtherMembers(const std::filesystem::path& folder) {
        Points(3);
        Export(folder);
        WriteBytes(folder / "zones.prj", {'G', 'E', 'O', 'G', 'C', 'S'});
        std::filesystem::rename(folder / "zones.shx", folder / "zones.SHX");
    }
    // A second export over the set whose member cannot be replaced for the
    // reason: the folder is as it was, and the message says so.
    void ExpectOldSetKept(const std::filesystem::path& folder, const std::filesystem::path& member,
                          const std::string& reason) {
        const auto before = Snapshot(folder);
        host.messages.clear();
        Points(5);
        Export(folder);
        EXPECT_EQ(Snapshot(folder), before);
        EXPECT_EQ(host.messages, std::vector<std::string>{"\"zones\" was not exported. Couldn't replace \"" +
                                                          member.string() + "\": " + reason +
                                                          ". The old set \"zones\" is on disk as it was."});
    }
    FakeHost host;
    FakeLayer* layer = nullptr;
};

TEST_F(SetReplacementTest, AnOlderSetOfTheNameInAnyCaseIsReplacedWhole) {
    const auto folder = FreshFolder("replace");
    Points(3);
    Export(folder);
    // The older set as another program left it: upper-case extensions, a
    // projection and a spatial index of its own.
    for (const auto& [lower, upper] : {std::pair{"zones.shp", "zones.SHP"}, std::pair{"zones.dbf", "zones.DBF"},
                                       std::pair{"zones.shx", "zones.SHX"}}) {
        std::filesystem::rename(folder / lower, folder / upper);
    }
    WriteBytes(folder / "zones.prj", {'G', 'E', 'O', 'G', 'C', 'S'});
    WriteBytes(folder / "zones.qix", {1, 2, 3});
    WriteBytes(folder / "zones_other.shp", {9});
    std::filesystem::remove(folder / "zones.cpg");

    Points(5);
    Export(folder);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"zones.shp", "zones.dbf", "zones.shx", "zones.cpg",
                                                      "zones_other.shp"}));
    if (!HaveCommand("ogrinfo")) VELMO_SKIP_WITHOUT_TOOL() << "ogrinfo (gdal-bin) is not installed";
    int status = 0;
    const std::string info = RunCommand("ogrinfo -ro -al -so " + Quoted(folder / "zones.shp"), &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Feature Count: 5"), std::string::npos) << info;
}

// The disk fills while the set is written, at any point of it: the seam
// of the file layer fails every write past so many bytes.
TEST_F(SetReplacementTest, ADiskThatFillsLeavesTheOldSetAndSaysWhichFileFailed) {
    const auto folder = FreshFolder("full");
    Points(3);
    Export(folder);
    const auto before = Snapshot(folder);
    Points(400);
    // Before and inside the main file (11 300 bytes), at the start and
    // inside the table (1 266), inside the index (3 300), at the code page.
    for (const std::int64_t room : {0, 5000, 11300, 12000, 14000, 15866}) {
        SCOPED_TRACE(room);
        host.messages.clear();
        ShapeStream::FailWritesAfterForTesting(room, ENOSPC);
        Export(folder);
        ShapeStream::FailWritesAfterForTesting(-1, 0);
        EXPECT_EQ(Snapshot(folder), before) << "the old set is whole and nothing else is left";
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("\"zones\" was not exported. Couldn't write \"" + folder.string() + "/zones."),
                  std::string::npos)
            << host.messages[0];
        EXPECT_NE(host.messages[0].find("No space left on device"), std::string::npos) << host.messages[0];
    }
}

// A member that cannot be replaced (a folder of its name: no file takes
// its place, whoever runs the test, root too), whether it comes first, in
// the middle or last: the old set stays whole, and the message says so.
TEST_F(SetReplacementTest, AMemberThatCannotBeReplacedLeavesTheOldSetWhole) {
    for (const char* member : {"zones.shp", "zones.dbf", "zones.cpg"}) {
        SCOPED_TRACE(member);
        const auto folder = FreshFolder("unreplaceable");
        Points(3);
        Export(folder);
        std::filesystem::remove(folder / member);
        std::filesystem::create_directory(folder / member);
        WriteBytes(folder / member / "kept", {1});
        ExpectOldSetKept(folder, folder / member, "Is a directory");
    }
}

// A member made immutable (chattr +i) cannot be replaced, not even by root.
TEST_F(SetReplacementTest, AnImmutableMemberLeavesTheOldSetWhole) {
    const auto folder = FreshFolder("immutable");
    Points(3);
    Export(folder);
    const auto member = folder / "zones.dbf";
    if (!SetImmutable(member, true)) {
        GTEST_SKIP() << "no file can be made immutable here (not root, or a file system without the flag)";
    }
    struct Mutable {
        std::filesystem::path file;
        ~Mutable() { SetImmutable(file, false); }
    } again{member};
    ExpectOldSetKept(folder, member, "Operation not permitted");
}

// The replacement failing at each of its steps in turn (keeping an old
// member aside, removing one this set does not have, putting a new one in
// place) puts the whole old set back; past the last step the new set is
// in place and the old set's other members are gone.
TEST_F(SetReplacementTest, AReplacementThatFailsAtAnyStepPutsTheOldSetBack) {
    const auto folder = FreshFolder("every-step");
    OldSetWithOtherMembers(folder);
    const auto before = Snapshot(folder);
    Points(5);
    int steps = 0;
    for (;; ++steps) {
        ASSERT_LT(steps, 40);
        SCOPED_TRACE(steps);
        host.messages.clear();
        SetFiles::FailRenamesAfterForTesting(steps, EIO);
        Export(folder);
        SetFiles::FailRenamesAfterForTesting(-1, 0);
        if (host.messages.empty()) break;
        EXPECT_EQ(Snapshot(folder), before);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find(": Input/output error. The old set \"zones\" is on disk as it was."),
                  std::string::npos)
            << host.messages[0];
    }
    // Failures after new members had taken their places were among them.
    EXPECT_GT(steps, 5);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"zones.shp", "zones.dbf", "zones.shx", "zones.cpg"}));
}

// An export killed while it writes leaves its hidden temporaries; the next
// export of the set removes them, but never the temporary of an export
// still running (it holds its files).
TEST_F(SetReplacementTest, TheLeftoversOfAKilledExportGoWithTheNextExportOfTheSet) {
    const auto folder = FreshFolder("killed");
    Points(3);
    Export(folder);
    const std::string set = (folder / "zones").string();
    auto running = std::make_unique<SetFiles>(set);
    ASSERT_NE(running->Open(".shx"), nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SetFiles files(set);
        const std::vector<std::uint8_t> bytes(100000, 7);
        for (const char* member : {".shp", ".dbf"}) {
            if (ShapeStream* stream = files.Open(member)) stream->WriteBytes(bytes.data(), bytes.size());
        }
        std::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::set<std::string> hidden;
    for (const std::string& name : FilesIn(folder)) {
        if (name[0] == '.') hidden.insert(name.substr(0, 11));
    }
    ASSERT_EQ(hidden, (std::set<std::string>{".zones.shp.", ".zones.dbf.", ".zones.shx."}));

    Points(5);
    Export(folder);
    EXPECT_TRUE(host.messages.empty());
    std::set<std::string> left = FilesIn(folder);
    ASSERT_EQ(left.size(), 5u);
    EXPECT_EQ(left.begin()->substr(0, 11), ".zones.shx.") << "the running export's temporary stays";
    running.reset();
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"zones.shp", "zones.dbf", "zones.shx", "zones.cpg"}));
}

// The files of the folder that a reader sees (no hidden ones), with their
// bytes; the table's date of writing (bytes 1 to 3) blanked, so that sets
// written on two days compare.
std::map<std::string, std::vector<std::uint8_t>> VisibleSet(const std::filesystem::path& folder) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (auto& [name, bytes] : Snapshot(folder)) {
        if (name[0] == '.') continue;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".dbf" && bytes.size() > 4) {
            std::fill(bytes.begin() + 1, bytes.begin() + 4, std::uint8_t{0});
        }
        files[name] = bytes;
    }
    return files;
}

using VisibleFiles = std::map<std::string, std::vector<std::uint8_t>>;

// The next import of the folder's set, into a new information layer,
// geometry and table, reads it all old (3 points) or all new (5), never a
// mix, without a word.
void ExpectImportReadsItWhole(FakeHost& host, const std::filesystem::path& folder, const VisibleFiles& oldSet,
                              const VisibleFiles& newSet) {
    host.messages.clear();
    host.chosenPath = (folder / "zones.shp").string();
    const std::size_t layers = host.layers.size();
    EXPECT_NE(ImportShapefileCommand(&host.context), 0) << testing::PrintToString(host.messages);
    const auto now = VisibleSet(folder);
    EXPECT_TRUE(now == oldSet || now == newSet) << "a mixed set";
    ASSERT_EQ(host.layers.size(), layers + 1);
    EXPECT_EQ(host.layers.back()->objects.size(), now == oldSet ? 3u : 5u);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
}

// An export wrote the new set, and nothing hidden is left beside it.
void ExpectTheNewSetAlone(const FakeHost& host, const std::filesystem::path& folder, const VisibleFiles& newSet) {
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(VisibleSet(folder), newSet);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"zones.shp", "zones.dbf", "zones.shx", "zones.cpg"}));
}

int gKillAtStep = -1;

void KillAtStep(int step) {
    if (step == gKillAtStep) std::raise(SIGKILL);
}

// An export killed at each step of the replacement in turn (a child
// process, killed from inside the step): whatever the moment, the next
// import of the set reads the old set or the new one whole, never a mix,
// and the next export writes its set and leaves nothing hidden behind.
TEST_F(SetReplacementTest, AnExportKilledAtAnyStepLeavesASetTheNextImportOrExportMakesWhole) {
    Points(5);
    const auto fresh = FreshFolder("killed-new");
    Export(fresh);
    const auto newSet = VisibleSet(fresh);
    int step = 0;
    for (bool finished = false; !finished; ++step) {
        ASSERT_LT(step, 80);
        SCOPED_TRACE(step);
        for (const bool nextIsImport : {true, false}) {
            SCOPED_TRACE(nextIsImport ? "then an import" : "then an export");
            const auto folder = FreshFolder("killed-replacing");
            OldSetWithOtherMembers(folder);
            const auto oldSet = VisibleSet(folder);
            Points(5);
            gKillAtStep = step;
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                SetFiles::OnStepForTesting(&KillAtStep);
                Export(folder);
                std::_Exit(host.messages.empty() ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (WIFEXITED(status)) {
                // The export passed its last step.
                EXPECT_EQ(WEXITSTATUS(status), 0);
                EXPECT_EQ(VisibleSet(folder), newSet);
                EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"zones.shp", "zones.dbf", "zones.shx", "zones.cpg"}));
                finished = true;
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status));
            if (nextIsImport) ExpectImportReadsItWhole(host, folder, oldSet, newSet);
            host.messages.clear();
            Export(folder);
            ExpectTheNewSetAlone(host, folder, newSet);
        }
        if (testing::Test::HasFailure()) break;
    }
    // Kills fell between the renames of the members.
    EXPECT_GT(step, 10);
}

// Runs the export in a child process killed at the step of its replacement;
// false, with the child ended, when the export passed its last step.
bool KilledAt(int step, const std::function<bool()>& exportSet) {
    gKillAtStep = step;
    const pid_t child = ::fork();
    if (child == 0) {
        SetFiles::OnStepForTesting(&KillAtStep);
        std::_Exit(exportSet() ? 0 : 1);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        return false;
    }
    EXPECT_TRUE(WIFSIGNALED(status));
    return true;
}

// An export killed at each step, then its folder copied (as cp -r copies:
// hidden files too, each link of a file a file of its own) and moved: the
// next import of the set in either place reads it all old or all new, and
// the next export there writes its set and leaves nothing hidden.
TEST_F(SetReplacementTest, AnExportKilledAtAnyStepIsMadeWholeWhereverItsFolderWent) {
    Points(5);
    const auto fresh = FreshFolder("wandering-new");
    Export(fresh);
    const auto newSet = VisibleSet(fresh);
    int step = 0;
    for (;; ++step) {
        ASSERT_LT(step, 80);
        SCOPED_TRACE(step);
        const auto folder = FreshFolder("wandering");
        OldSetWithOtherMembers(folder);
        const auto oldSet = VisibleSet(folder);
        Points(5);
        if (!KilledAt(step, [&] {
                Export(folder);
                return host.messages.empty();
            })) {
            break;
        }
        const auto copy = FreshFolder("wandering-copy");
        std::filesystem::remove(copy);
        std::filesystem::copy(folder, copy,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
        const auto moved = folder.parent_path() / "polyport-wandering-moved";
        std::filesystem::remove_all(moved);
        std::filesystem::rename(folder, moved);
        for (const auto& place : {moved, copy}) {
            SCOPED_TRACE(place == moved ? "moved" : "copied");
            ExpectImportReadsItWhole(host, place, oldSet, newSet);
            host.messages.clear();
            Export(place);
            ExpectTheNewSetAlone(host, place, newSet);
        }
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_GT(step, 10);
}

// An export killed where the set on disk is mixed: the folder, the old and
// the new set, and the journal the kill left.
struct MixedSet {
    std::map<std::string, std::vector<std::uint8_t>> oldSet;
    std::string journal;  // its bytes
};

// The same journal written as the first version of the program wrote it:
// every name a path from the folder given.
std::string FirstVersionOf(const std::string& journal, const std::filesystem::path& folder) {
    const std::string header = "polyport set journal 2\n";
    EXPECT_EQ(journal.substr(0, header.size()), header);
    std::vector<std::string> fields;
    for (std::size_t at = header.size(); at < journal.size();) {
        const std::size_t end = journal.find('\0', at);
        fields.push_back(journal.substr(at, end - at));
        at = end + 1;
    }
    fields.pop_back();  // the end
    std::string bytes = "polyport set journal 1\n";
    for (std::size_t i = 0; i + 4 <= fields.size(); i += 4) {
        for (std::size_t k = 0; k < 3; ++k) bytes += (fields[i + k].empty() ? "" : (folder / fields[i + k]).string()) + '\0';
        bytes += fields[i + 3].substr(0, fields[i + 3].rfind(' ')) + '\0';
    }
    return bytes;
}

class MixedSetTest : public SetReplacementTest {
protected:
    // The folder's set, old (3 points, other members), mixed with the new
    // one (5 points) by a kill.
    MixedSet Mixed(const std::filesystem::path& folder) { return KilledWhere(folder, true); }
    // The same where the kill left a journal but the old set is whole.
    MixedSet OldWithJournal(const std::filesystem::path& folder) { return KilledWhere(folder, false); }
    MixedSet KilledWhere(const std::filesystem::path& folder, bool mixed) {
        Points(5);
        const auto fresh = FreshFolder("mixed-new");
        Export(fresh);
        const auto newSet = VisibleSet(fresh);
        const auto journal = folder / ".zones.journal";
        for (int step = 0; step < 80; ++step) {
            // The folder itself may be a file system's mount point.
            for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry);
            OldSetWithOtherMembers(folder);
            MixedSet found{VisibleSet(folder), {}};
            Points(5);
            if (!KilledAt(step, [&] {
                    Export(folder);
                    return host.messages.empty();
                })) {
                break;
            }
            const auto now = VisibleSet(folder);
            const bool journalled = std::filesystem::exists(journal) && std::filesystem::file_size(journal) > 0;
            if (!journalled || now == newSet || (now == found.oldSet) == mixed) continue;
            const auto bytes = Bytes(journal);
            found.journal.assign(bytes.begin(), bytes.end());
            return found;
        }
        ADD_FAILURE() << "no kill left such a set";
        return {};
    }
    // The import of the folder's set: nonzero when it read it.
    std::int32_t Import(const std::filesystem::path& folder) {
        host.messages.clear();
        host.chosenPath = (folder / "zones.shp").string();
        return ImportShapefileCommand(&host.context);
    }
};

// A journal cut short (a disk that lost its end, or a hand that cut it)
// tells of part of the replacement only: nothing is put back and no hidden
// old member goes, by an import or an export, until the journal is whole
// again; then the old set comes back whole.
TEST_F(MixedSetTest, AJournalCutShortLeavesTheFolderAsItIsUntilItIsWhole) {
    const auto folder = FreshFolder("cut-journal");
    const MixedSet mixed = Mixed(folder);
    ASSERT_FALSE(mixed.journal.empty());
    const auto journal = folder / ".zones.journal";
    const std::string refusal =
        "Couldn't use the journal \"" + journal.string() + "\" of the set \"zones\": it is cut short. No file was changed.";
    for (const std::size_t length : {mixed.journal.size() / 2, mixed.journal.size() - 1, mixed.journal.size() - 7}) {
        SCOPED_TRACE(length);
        WriteBytes(journal, std::vector<std::uint8_t>(mixed.journal.begin(), mixed.journal.begin() + length));
        const auto before = FolderState(folder);
        EXPECT_EQ(Import(folder), 0);
        EXPECT_EQ(host.messages, std::vector<std::string>{"SHP Import PIE (V2.0): " + refusal + " Import aborted."});
        EXPECT_EQ(FolderState(folder), before);
        host.messages.clear();
        Points(5);
        Export(folder);
        EXPECT_EQ(host.messages, std::vector<std::string>{"\"zones\" was not exported. " + refusal});
        EXPECT_EQ(FolderState(folder), before);
    }
    WriteBytes(journal, std::vector<std::uint8_t>(mixed.journal.begin(), mixed.journal.end()));
    EXPECT_NE(Import(folder), 0) << testing::PrintToString(host.messages);
    EXPECT_EQ(VisibleSet(folder), mixed.oldSet);
    EXPECT_EQ(host.layers.back()->objects.size(), 3u);
}

// The journals of the program's first version name paths: such a journal
// puts the set back in its own folder; in any other folder (the folder
// moved or copied since) it touches nothing and is named.
TEST_F(MixedSetTest, AJournalOfTheFirstVersionIsUsedInItsOwnFolderOnly) {
    const auto folder = FreshFolder("first-version");
    const MixedSet mixed = Mixed(folder);
    ASSERT_FALSE(mixed.journal.empty());
    const auto copy = FreshFolder("first-version-copy");
    std::filesystem::remove(copy);
    std::filesystem::copy(folder, copy, std::filesystem::copy_options::recursive);
    const std::string first = FirstVersionOf(mixed.journal, folder);
    for (const auto& place : {folder, copy}) {
        const auto bytes = std::vector<std::uint8_t>(first.begin(), first.end());
        WriteBytes(place / ".zones.journal", bytes);
    }

    EXPECT_NE(Import(folder), 0) << testing::PrintToString(host.messages);
    EXPECT_EQ(VisibleSet(folder), mixed.oldSet);
    EXPECT_FALSE(std::filesystem::exists(folder / ".zones.journal"));

    const auto before = FolderState(copy);
    EXPECT_EQ(Import(copy), 0);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("Couldn't use the journal \"" + (copy / ".zones.journal").string() +
                                    "\" of the set \"zones\": it names \"" + folder.string() + "/zones."),
              std::string::npos)
        << host.messages[0];
    EXPECT_NE(host.messages[0].find("\", which is no file of the set \"zones\" in \"" + copy.string() + "\""),
              std::string::npos)
        << host.messages[0];
    EXPECT_EQ(FolderState(copy), before);
}

// The journal's writes fail from one of them on (a disk that gives out
// under it), from each in turn, over an old set that lacks the code page the
// new one has: an export that cannot say in its journal that the new set
// is whole leaves the old set and says why; one that can says nothing and
// leaves the new set, even when the journal cannot be emptied after; the
// next import reads the set whole without a word, and the next export
// writes the new set alone.
TEST_F(MixedSetTest, AJournalThatCannotBeWrittenNeverLosesTheSet) {
    Points(5);
    const auto fresh = FreshFolder("journal-fails-new");
    Export(fresh);
    const auto newSet = VisibleSet(fresh);
    for (int writes = 0;; ++writes) {
        ASSERT_LT(writes, 20);
        SCOPED_TRACE(writes);
        const auto folder = FreshFolder("journal-fails");
        OldSetWithOtherMembers(folder);
        std::filesystem::remove(folder / "zones.cpg");
        const auto oldSet = VisibleSet(folder);
        const auto journal = folder / ".zones.journal";
        host.messages.clear();
        Points(5);
        SetJournal::FailWritesAfterForTesting(writes, EIO);
        Export(folder);
        SetJournal::FailWritesAfterForTesting(-1, 0);
        const bool written = host.messages.empty();
        if (written && !std::filesystem::exists(journal)) break;
        if (!written) {
            ASSERT_EQ(host.messages.size(), 1u);
            EXPECT_EQ(host.messages[0], "\"zones\" was not exported. Couldn't write \"" + journal.string() +
                                            "\": Input/output error. The old set \"zones\" is on disk as it was.");
        }
        EXPECT_EQ(VisibleSet(folder), written ? newSet : oldSet);
        EXPECT_NE(Import(folder), 0) << testing::PrintToString(host.messages);
        EXPECT_TRUE(host.messages.empty()) << host.messages[0];
        EXPECT_EQ(VisibleSet(folder), written ? newSet : oldSet);
        EXPECT_EQ(host.layers.back()->objects.size(), written ? 5u : 3u);
        host.messages.clear();
        Export(folder);
        ExpectTheNewSetAlone(host, folder, newSet);
        if (HasFailure()) return;
    }
}

// Members keep their permissions through an export, those reached through
// links too; the links stay.
TEST_F(SetReplacementTest, MembersKeepTheirPermissionsThroughAnExport) {
    const auto folder = FreshFolder("modes");
    const auto shared = FreshFolder("modes-shared");
    Points(3);
    Export(folder);
    const struct {
        const char* member;
        mode_t mode;
        bool linked;
    } cases[] = {{"zones.dbf", 0600, false}, {"zones.shp", 0640, false}, {"zones.shx", 0444, true},
                 {"zones.cpg", 0604, true}};
    for (const auto& c : cases) {
        std::filesystem::path file = folder / c.member;
        if (c.linked) {
            std::filesystem::rename(file, shared / c.member);
            std::filesystem::create_symlink(std::filesystem::path("..") / shared.filename() / c.member, file);
            file = shared / c.member;
        }
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    }
    Points(5);
    Export(folder);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(std::filesystem::is_symlink(folder / c.member), c.linked);
        struct stat info {};
        ASSERT_EQ(::stat((folder / c.member).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
    }
    EXPECT_EQ(BigEndian32(Bytes(folder / "zones.shx"), 24), 50 + 4 * 5) << "the index of the new set";
    EXPECT_EQ(FilesIn(shared), (std::set<std::string>{"zones.shx", "zones.cpg"}));
}

// Two members that lead to one file would leave it holding the last one
// written: the set is refused, naming the two, and nothing changes.
TEST_F(SetReplacementTest, TwoMembersLinkedToOneFileAreRefusedNamingBoth) {
    const struct {
        const char* what;
        const char* shp;  // where zones.shp leads, from the folder
        const char* shx;
        const char* one;  // the one file, from the folder
    } cases[] = {{"both to one file elsewhere", "../polyport-one-file-shared/one", "../polyport-one-file-shared/one",
                  "../polyport-one-file-shared/one"},
                 {"the index to the main file", nullptr, "zones.shp", "zones.shp"},
                 {"through a link of a link", "../polyport-one-file-shared/one", "../polyport-one-file-shared/two",
                  "../polyport-one-file-shared/one"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto folder = FreshFolder("one-file");
        const auto shared = FreshFolder("one-file-shared");
        Points(3);
        Export(folder);
        WriteBytes(shared / "one", {'o', 'n', 'e'});
        std::filesystem::create_symlink("one", shared / "two");
        for (const auto& [member, to] : {std::pair{"zones.shp", c.shp}, std::pair{"zones.shx", c.shx}}) {
            if (to == nullptr) continue;
            std::filesystem::remove(folder / member);
            std::filesystem::create_symlink(to, folder / member);
        }
        const auto before = FolderState(folder);
        const auto sharedBefore = FolderState(shared);
        host.messages.clear();
        Points(5);
        Export(folder);
        EXPECT_EQ(host.messages,
                  std::vector<std::string>{"\"zones\" was not exported. Couldn't write \"" + (folder / "zones.shx").string() +
                                           "\": it and \"" + (folder / "zones.shp").string() + "\" lead to one file, \"" +
                                           (folder / c.one).string() + "\". The old set \"zones\" is on disk as it was."});
        EXPECT_EQ(FolderState(folder), before);
        EXPECT_EQ(FolderState(shared), sharedBefore);
    }
}

// A member linked to a member that the new set no longer has (an old
// projection) would be written into that file and then removed with it,
// leaving the table under the projection's name: the set is refused,
// naming the two, and nothing changes.
TEST_F(SetReplacementTest, AMemberLinkedToAMemberTheNewSetDropsIsRefused) {
    const auto folder = FreshFolder("member-on-dropped");
    Points(3);
    Export(folder);
    WriteBytes(folder / "zones.prj", {'G', 'E', 'O', 'G', 'C', 'S'});
    std::filesystem::remove(folder / "zones.dbf");
    std::filesystem::create_symlink("zones.prj", folder / "zones.dbf");
    const auto before = FolderState(folder);
    host.messages.clear();
    Points(5);
    Export(folder);
    EXPECT_EQ(host.messages,
              std::vector<std::string>{"\"zones\" was not exported. Couldn't write \"" + (folder / "zones.dbf").string() +
                                       "\": it and \"" + (folder / "zones.prj").string() + "\" lead to one file, \"" +
                                       (folder / "zones.prj").string() + "\". The old set \"zones\" is on disk as it was."});
    EXPECT_EQ(FolderState(folder), before);
}

// A set whose members are symbolic links to the files of one copy kept in
// another folder: the export writes the new set into those files, and the
// links stay links to them.
TEST_F(SetReplacementTest, MembersThatAreLinksStayLinksAndTheirFilesTakeTheNewSet) {
    const auto shared = FreshFolder("links-shared");
    const auto folder = FreshFolder("links");
    Points(3);
    Export(shared);
    const std::set<std::string> members{"zones.shp", "zones.dbf", "zones.shx", "zones.cpg"};
    for (const std::string& member : members) {
        std::filesystem::create_symlink(std::filesystem::path("..") / shared.filename() / member, folder / member);
    }
    Points(5);
    Export(folder);
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(FilesIn(folder), members);
    EXPECT_EQ(FilesIn(shared), members) << "a temporary or an old member is left";
    for (const std::string& member : members) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder / member)) << member;
    }
    const auto direct = FreshFolder("links-direct");
    Export(direct);
    EXPECT_EQ(VisibleSet(shared), VisibleSet(direct));
}

// A small file system of its own, mounted where the test can (as root);
// null elsewhere.
class Mounted {
public:
    Mounted(const std::filesystem::path& at, const char* options) : at_(at) {
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options) == 0;
    }
    ~Mounted() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    bool IsMounted() const { return mounted_; }
    bool ReadOnly() { return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

// The same on a disk that really fills: a file system of 64 KB.
TEST_F(SetReplacementTest, ARealDiskThatFillsLeavesTheOldSet) {
    const auto folder = FreshFolder("tmpfs-full");
    Mounted disk(folder, "size=64k");
    if (!disk.IsMounted()) GTEST_SKIP() << "no small file system can be mounted here (not root)";
    Points(3);
    Export(folder);
    const auto before = Snapshot(folder);
    Points(5000);  // 140 KB of main file
    Export(folder);
    EXPECT_EQ(Snapshot(folder), before);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("No space left on device"), std::string::npos) << host.messages[0];
}

// The project files beside the sets are written whole or not at all: on a
// disk that has no room left the old project file stays as it was.
TEST_F(SetReplacementTest, AProjectFileThatFindsNoRoomLeavesTheOldOne) {
    const auto folder = FreshFolder("tmpfs-project");
    Mounted disk(folder, "size=64k");
    if (!disk.IsMounted()) GTEST_SKIP() << "no small file system can be mounted here (not root)";
    const std::string date = "Thu Dec 17 02:40:00 2026";
    std::vector<LayerExportItem> items(1);
    items[0].label = "zones";
    items[0].shapeType = 1;
    items[0].state = SelectionState::kAll;
    ASSERT_TRUE(arcproject::WriteArcViewProject((folder / "project").string(), items, &date));
    const auto before = Bytes(folder / "project.apr");
    ASSERT_GT(before.size(), 4096u);
    {
        // Fill the disk.
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::vector<char> block(4096, 'x');
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), block.size());
    }
    // A larger project than the old one: more than the old file's room.
    items.resize(40, items[0]);
    for (std::size_t i = 0; i < items.size(); ++i) items[i].label = "zones " + std::to_string(i);
    EXPECT_FALSE(arcproject::WriteArcViewProject((folder / "project").string(), items, &date));
    EXPECT_EQ(Bytes(folder / "project.apr"), before);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"filler", "project.apr"}));
}

// Project files named through symbolic links: the files the links name take
// the new project, and the links stay.
TEST_F(SetReplacementTest, ProjectFilesThatAreLinksStayLinksAndTheirFilesTakeTheNewProject) {
    const auto shared = FreshFolder("project-links-shared");
    const auto folder = FreshFolder("project-links");
    for (const char* file : {"project.apr", "project.aep"}) {
        WriteBytes(shared / file, {'o', 'l', 'd'});
        std::filesystem::create_symlink(std::filesystem::path("..") / shared.filename() / file, folder / file);
    }
    Points(3);
    host.chosenPath = (folder / "project").string();
    RunShapefileExport(&host.context, layer, [](APIEHostContext*, ExportSettings& settings) {
        MarkEverything(settings.items);
        settings.createApr = settings.createAep = true;
        settings.runArcView = settings.runArcExplorer = false;
        return true;
    });
    EXPECT_TRUE(host.messages.empty()) << host.messages[0];
    EXPECT_EQ(FilesIn(shared), (std::set<std::string>{"project.apr", "project.aep"})) << "a temporary is left";
    for (const char* file : {"project.apr", "project.aep"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(folder / file)) << file;
        EXPECT_GT(Bytes(shared / file).size(), 100u) << file;
    }
}

TEST_F(SetReplacementTest, AFolderThatCannotBeWrittenLeavesTheOldSetAndSaysWhy) {
    const auto folder = FreshFolder("read-only");
    Points(3);
    if (::geteuid() != 0) {
        Export(folder);
        const auto before = Snapshot(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        Points(5);
        Export(folder);
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        EXPECT_EQ(Snapshot(folder), before);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_NE(host.messages[0].find("Permission denied"), std::string::npos) << host.messages[0];
        return;
    }
    // Root writes anywhere a permission forbids it: a file system mounted
    // read-only stands for the folder.
    Mounted disk(folder, "size=1m");
    if (!disk.IsMounted()) GTEST_SKIP() << "no file system can be mounted read-only here";
    Export(folder);
    const auto before = Snapshot(folder);
    ASSERT_TRUE(disk.ReadOnly());
    Points(5);
    Export(folder);
    EXPECT_EQ(Snapshot(folder), before);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].find("Couldn't write \"" + folder.string() + "/zones.shp\": Read-only file system."),
              std::string::npos)
        << host.messages[0];
}

// What stops an export inside is named; running out of memory is told in
// the program's own words.
TEST(ExportFailures, WhatStopsAnExportIsNamed) {
    FakeHost host;
    host.AddLayer("Data", vlm::kDataLayer).Add(vlm::kDataPoint, {1, 1});
    const struct Case {
        std::function<void()> fault;
        std::string message;
    } cases[] = {
        {[] { throw std::runtime_error("the folder went away"); },
         "The project was not exported: the folder went away"},
        {[] { throw std::bad_alloc(); }, "Not enough memory to export the project."},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        RunShapefileExportReporting(&host.context, nullptr, "project", [&](APIEHostContext*, ExportSettings&) {
            c.fault();
            return false;
        });
        EXPECT_EQ(host.messages, std::vector<std::string>{c.message});
    }
}

// The members of a written set may be read as any new file of the person's
// may: their permissions follow the umask, as those of the project files
// written beside them do.
TEST_F(SetReplacementTest, TheWrittenMembersTakeThePermissionsOfNewFiles) {
    Points(3);
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE(mask);
        const auto folder = FreshFolder("permissions");
        const mode_t before = ::umask(mask);
        Export(folder);
        ::umask(before);
        EXPECT_TRUE(host.messages.empty());
        for (const char* member : {"zones.shp", "zones.shx", "zones.dbf"}) {
            struct stat info {};
            ASSERT_EQ(::stat((folder / member).c_str(), &info), 0) << member;
            EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << member;
        }
    }
}

// A journal beside a set in a folder that cannot be written.  When it tells
// of nothing to put back, the import reads the set without a write; when it
// does, the import refuses, saying what is mixed and why, and changes
// nothing.
TEST_F(MixedSetTest, AJournalInAFolderThatCannotBeWrittenIsReadWithoutAWrite) {
    for (const bool mixed : {false, true}) {
        SCOPED_TRACE(mixed ? "a mixed set" : "the old set whole");
        const auto folder = FreshFolder("read-only-journal");
        std::unique_ptr<Mounted> disk;
        if (::geteuid() == 0) {
            // Root writes anywhere a permission forbids it: a file system
            // mounted read-only stands for the folder.
            disk = std::make_unique<Mounted>(folder, "size=4m");
            if (!disk->IsMounted()) GTEST_SKIP() << "no file system can be mounted read-only here";
        }
        const MixedSet state = mixed ? Mixed(folder) : OldWithJournal(folder);
        ASSERT_FALSE(state.journal.empty());
        if (disk != nullptr) {
            ASSERT_TRUE(disk->ReadOnly());
        } else {
            std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        }
        const auto before = FolderState(folder);
        const std::int32_t read = Import(folder);
        EXPECT_EQ(FolderState(folder), before);
        if (disk == nullptr) std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        if (!mixed) {
            EXPECT_NE(read, 0) << testing::PrintToString(host.messages);
            EXPECT_TRUE(host.messages.empty());
            EXPECT_EQ(host.layers.back()->objects.size(), 3u);
            continue;
        }
        EXPECT_EQ(read, 0);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_TRUE(host.messages[0].starts_with("SHP Import PIE (V2.0): The set \"zones\" on disk is mixed: "))
            << host.messages[0];
        EXPECT_NE(host.messages[0].find(disk != nullptr ? "(Read-only file system)" : "(Permission denied)"),
                  std::string::npos)
            << host.messages[0];
    }
}

}  // namespace
