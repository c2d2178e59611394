// The project document: the default project, its file body (a stored golden
// file, older versions, truncations, a missing document type) and its main
// window.
#include "document/project/AMeshDocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/layers/ALayer.h"
#include "document/layers/ALayerManager.h"
#include "document/layers/ALoomwrightFile.h"
#include "document/layers/AScaleManager.h"
#include "document/project/ALoomwrightWindow.h"
#include "document/functions/AVariableFunCx.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/GeneralValue.h"
#include "pluginapi/PlugInInterface.h"
#include "expression/ATimeRecord.h"
#include "framework/AIcon.h"
#include "framework/base/AErrorState.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AMemoryFile.h"
#include "document/project/AShowLayersWindowCommand.h"
#include "kit/core/err.h"
#include "kit/objects/wgt.h"
#include "kit/objects/win.h"
#include "kit/testing/Capture.h"
#include "kit/testing/testing.h"
#include "kit/widgets/sarea.h"
#include "framework/AScroller.h"
#include "tests/support/StoredSnapshots.h"
#include "tests/document/ProjectTestSupport.h"
#include "tests/framework/WindowsTestSupport.h"

namespace {

using projecttest::ProjectTest;

// Joins the names in the manager's index order, so one comparison checks the number of layers,
// their names and their order. No layers give an empty string.
std::string Names(const ALayerManager& manager) {
    std::string names;
    for (std::int32_t i = 0; i < manager.CountLayers(); ++i) {
        names += (i == 0 ? "" : "|") + manager.GetLayer(i)->GetName();
    }
    return names;
}

// Counts newline characters, so a last line without one is not counted.
std::size_t LineCount(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST_F(ProjectTest, NewProjectHasTheSevenDefaultLayers) {
    AMeshDocument* document = NewProject();
    ALayerManager& manager = *document->GetLayerManager();
    EXPECT_EQ(Names(manager), "Domain Outline|Density|TriMesh|QuadMesh|Grid|Data|Maps");
    for (std::int32_t i = 0; i < manager.CountLayers(); ++i) EXPECT_EQ(manager.GetLayer(i)->IsVisible(), 1);
    EXPECT_EQ(manager.GetCurrentLayer(), manager.FindLayerByName("Domain Outline"));
    // The line counts pin the size of each built-in template; the searches further down check that
    // tabs, blank lines and trailing spaces came through.
    const struct {
        const char* name;
        std::size_t lines;
    } meshes[] = {{"TriMesh", 33}, {"QuadMesh", 34}, {"Grid", 66}};
    for (const auto& mesh : meshes) {
        const ALayerInfo& info = manager.FindLayerByName(mesh.name)->GetLayerInfoConst();
        // The links are compared as pointers: a mesh layer must refer to this project's own
        // outline and density layers, not to others of the same name.
        EXPECT_EQ(info.GetDomainLayer(), manager.FindLayerByName("Domain Outline")) << mesh.name;
        EXPECT_EQ(info.GetDensityLayer(), manager.FindLayerByName("Density")) << mesh.name;
        EXPECT_EQ(LineCount(info.GetTemplateText()), mesh.lines) << mesh.name;
    }
    const std::string& tri = manager.FindLayerByName("TriMesh")->GetLayerInfoConst().GetTemplateText();
    EXPECT_NE(tri.find("\n\tEnd file\n\n"), std::string::npos);
    EXPECT_NE(tri.find("\nLoop: Elements\n"), std::string::npos);
    EXPECT_EQ(manager.FindLayerByName("Grid")->GetLayerInfoConst().GetTemplateText().substr(0, 3), "# \n");
}

TEST_F(ProjectTest, DefaultProjectReadsBackToTheSameBytes) {
    // The stored default project is compared where every layer kind is
    // linked (the information layers' tests).
    AMeshDocument* document = NewProject();
    const std::vector<char> bytes = Save(*document);
    // The tail: no global variables (int 0), no document type (one empty
    // string), the layers window not open yet (its command waits in the
    // queue) with no frame, no page record, the drawing option on.
    const std::string tail(bytes.end() - 19, bytes.end());
    // The 19 bytes are 4 for the variable count, 4 for the length of the type name, one F, 8 for a
    // frame of four shorts, then F and T. The explicit length is needed because the literal
    // contains zero bytes. Later tests patch the file at offsets 19 and 15 from the end, so a new
    // field in the tail moves those too.
    EXPECT_EQ(tail, std::string("\0\0\0\0\0\0\0\0F\0\0\0\0\0\0\0\0FT", 19));
    AMeshDocument* reopened = Open(bytes);
    ASSERT_NE(reopened, nullptr) << AErrorState::Code();
    EXPECT_EQ(Names(*reopened->GetLayerManager()), "Domain Outline|Density|TriMesh|QuadMesh|Grid|Data|Maps");
    // Saving what was just read must give identical bytes, which catches a field that is read but
    // dropped, or written in another order.
    EXPECT_EQ(Save(*reopened), bytes);
}


// --- Older files ---

// What an older file holds of the project: the fields its version has, in
// the sub-mode it was written in.  The managers are left out (none), so the
// project is completed as a new one.
struct OldBody {
    // Picks the fields that get written, and also text or binary form: WriteOldProject switches to
    // binary from 78 on.
    std::int16_t version;
    // Reaches the file from version 53 on. In an older body the value set here is ignored and the
    // reader's own default shows.
    bool automaticUpdate = false;
    bool largeIcons = true;
    AShortRect mainFrame{{10, 20}, {300, 200}};
    // Written only from version 59 on; the value form before version 74.
    bool globals = false;
};

// The preferences' fields of the version at their defaults.
void WriteOldPreferences(AStream& s, int v) {
    // The order of these writes is the file format, and the stream marks no field by name, so a
    // wrong condition shifts everything after it. Version 46, for example, gets the maximum angle
    // (from 42) but not the diagonal flag (from 48).
    const APreferences p;
    s.WriteDouble(p.minAngle);
    if (v >= 42) s.WriteDouble(p.maxAngle);
    if (v >= 28) s.WriteString(p.exportDelimiter);
    if (v >= 48) s.WriteBool(p.includeDiagonal);
    if (v >= 75) s.WriteBool(p.changeLayerLock);
    if (v >= 12) s.WriteString(p.copyDelimiter);
    if (v >= 28) s.WriteDouble(p.arcSpliceAngle).WriteBool(true).WriteBool(true);
    if (v >= 48) s.WriteBool(true);
    s.WriteShort(1).WriteShort(1);
    // The one field here that was dropped rather than added: it is written for versions below 22.
    if (v < 22) s.WriteDouble(0.0);
    // Ten shorts in a row, written whatever the version.
    for (int i = 0; i < 10; ++i) s.WriteShort(3);
    if (v >= 43) s.WriteShort(1).WriteShort(0);
    if (v >= 54) s.WriteBool(true);
    if (v >= 48) s.WriteShort(0);
    if (v >= 62) s.WriteBool(true).WriteDouble(0.0);
    if (v >= 19) s.WriteBool(false);
    if (v >= 20) s.WriteString(" ").WriteBool(false).WriteBool(true).WriteString("E").WriteString("N");
    if (v >= 15) s.WriteString(" ").WriteInt(0);
}

// The stream's header names the version; the rest is the body.
std::vector<char> WriteOldProject(const OldBody& body) {
    AMemoryFile file;
    {
        // The inner scope ends the stream before the file's bytes are taken, so nothing is still
        // held in it.
        AFileStream s(file, AStream::kWriteMode);
        const int v = body.version;
        if (v >= 78) s.SetBinary(1);
        // From 46 on one more reference stands in front of the two that follow. All are null, so
        // the reader finds no managers.
        if (v >= 46) WriteObjectRef(s, nullptr);
        WriteObjectRef(s, nullptr);
        WriteObjectRef(s, nullptr);
        s.WriteIntPoint({0, 0});
        s.WriteBool(true);
        if (v >= 53) s.WriteBool(body.automaticUpdate);
        if (v >= 26) s.WriteBool(body.largeIcons);
        if (v >= 5) s.WriteShortRect(body.mainFrame);
        if (v >= 7) WriteOldPreferences(s, v);
        if (v >= 59) {
            // The count comes before the variables, so a body without globals still writes a zero
            // from version 59 on.
            s.WriteLong(body.globals ? 1 : 0);
            if (body.globals) {
                s.WriteString("Depth").WriteInt(32);
                // The same value, 12, is stored as text from 74 on and as an integer before that.
                // The layer name joins it at 75, so version 74 has a text value but no layer.
                if (v >= 74) {
                    s.WriteString("12");
                    if (v >= 75) s.WriteString("Density");
                } else {
                    s.WriteInt(12);
                }
            }
        }
        // An empty string stands for no document type.
        if (v >= 47) s.WriteString("");
        // Closed, with a frame that the cases can recognise. Before 58 neither is in the file, and
        // the reader has to fall back on its defaults.
        if (v >= 58) s.WriteBool(false).WriteShortRect(AShortRect{{1, 2}, {3, 4}});
        if (v >= 69) s.WriteBool(false);
        if (v >= 70) s.WriteBool(true);
        s.Flush();
    }
    std::vector<char> bytes = file.Bytes();
    // The header begins with the version as a text field.
    const std::string digits = std::to_string(body.version);
    // The stream wrote its own version number, and the digits are laid over it without moving
    // anything. That works for the two-digit versions used here; a longer number would overwrite
    // what follows.
    std::copy(digits.begin(), digits.end(), bytes.begin());
    return bytes;
}

TEST_F(ProjectTest, OlderVersionsReadWithTheDefaultsOfWhatTheyLack) {
    // The versions sit around the points where the format changed. 77 has everything, 74 lacks the
    // variable's layer, 73 stores the value as an integer, 57 lacks the layers window and so reads
    // as having it open, and 46 also lacks automatic update, which then reads as 1 although the
    // body says false.
    const struct Case {
        OldBody body;
        std::int32_t automaticUpdate;
        std::int32_t largeIcons;
        std::int32_t layersWindow;
        AWindowFrame layersFrame;
        const char* depthText;  // null: no variable
        const char* depthLayer;
    } cases[] = {
        {{77, false, true, {{10, 20}, {300, 200}}, true}, 0, 1, 0, {1, 2, 3, 4}, "12", "Density"},
        {{74, false, true, {{10, 20}, {300, 200}}, true}, 0, 1, 0, {1, 2, 3, 4}, "12", ""},
        {{73, false, true, {{10, 20}, {300, 200}}, true}, 0, 1, 0, {1, 2, 3, 4}, "12", ""},
        {{57, false, true, {{10, 20}, {300, 200}}, false}, 0, 1, 1, {}, nullptr, nullptr},
        {{46, false, true, {{10, 20}, {300, 200}}, false}, 1, 1, 1, {}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.version);
        AMeshDocument* document = Open(WriteOldProject(c.body));
        ASSERT_NE(document, nullptr) << AErrorState::Code() << " " << AErrorState::MessageId();
        EXPECT_EQ(document->GetAutomaticUpdate(), c.automaticUpdate);
        EXPECT_EQ(document->GetLargeIcons(), c.largeIcons);
        EXPECT_EQ(document->GetMainWindowFrame(), (AWindowFrame{10, 20, 300, 200}));
        // A project that had its layers window open asks for it again: the
        // command that opens it waits in the queue.
        bool asked = false;
        // Emptying the queue does two jobs: it finds the command, and it keeps one case's command
        // from being counted in the next. The unique_ptr frees each event taken out.
        while (!application->QueueIsEmpty()) {
            std::unique_ptr<AEvent> event(application->NextEvent());
            asked = asked || dynamic_cast<AShowLayersWindowCommand*>(event.get()) != nullptr;
        }
        EXPECT_EQ(asked, c.layersWindow != 0);
        // Still 0 even where the window was asked for, because the command was taken from the
        // queue without being carried out.
        EXPECT_EQ(document->GetLayersWindowFlag(), 0);
        EXPECT_EQ(document->GetLayersWindowFrame(), c.layersFrame);
        AVariableFunCx* globals = document->GetGlobalVariables();
        ASSERT_NE(globals, nullptr);
        EXPECT_EQ(globals->GetOwnerName(), "Variables (Global)");
        if (c.depthText == nullptr) {
            EXPECT_EQ(globals->CountVariables(), 0);
            // Without variables there is nothing to look up by name.
            continue;
        }
        EXPECT_EQ(globals->TypeCode("Depth"), 32);
        // The answer is text for both stored forms, so the integer 12 of version 73 also comes
        // back as "12".
        EXPECT_EQ(globals->ValueText("Depth"), c.depthText);
        EXPECT_EQ(globals->LayerName("Depth"), c.depthLayer);
    }
}

TEST_F(ProjectTest, ANewerVersionIsRefused) {
    // The body is otherwise well formed, so the refusal comes from the version number. The error
    // triple is the same one that damaged files give.
    EXPECT_EQ(Open(WriteOldProject({83})), nullptr);
    EXPECT_EQ(AErrorState::Severity(), 3);
    EXPECT_EQ(AErrorState::Code(), -996);
    EXPECT_EQ(AErrorState::MessageId(), 7);
}

// --- Damaged files ---

TEST_F(ProjectTest, EveryTruncationAndEveryImpossibleCountIsRefused) {
    const std::vector<char> golden = Save(*NewProject());
    ASSERT_FALSE(golden.empty());
    // Reads the bytes into a fresh document and answers true if the read was broken off with
    // exactly the expected error.
    auto refused = [&](const std::vector<char>& bytes) {
        // Cleared first, or an error left by the previous round could make this one look refused.
        AErrorState::Clear();
        bool read = false;
        {
            AMeshDocument document;
            // A failing read leaves through the kit's error frame rather than by returning. The
            // flag is set after Read, so it stays false when that happens.
            kit::CatchFrame(
                [&] {
                    AMemoryFile file(bytes);
                    AFileStream stream(file, AStream::kReadMode);
                    document.Read(stream);
                    read = true;
                },
                [] { return kit::FrameEnd::Recover; });
        }
        return !read && AErrorState::Severity() == 3 && AErrorState::Code() == -996 && AErrorState::MessageId() == 7;
    };
    // Tries each proper prefix, the empty file included. The full length is left out because that
    // one has to read.
    for (std::size_t length = 0; length < golden.size(); ++length) {
        ASSERT_TRUE(refused(std::vector<char>(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(length))))
            << "truncated to " << length << " bytes";
    }
    // The global variables' count and the document type's length, each made
    // larger than the bytes left.
    for (const std::ptrdiff_t fromEnd : {19, 15}) {
        std::vector<char> bytes = golden;
        // Little-endian 0x7fffffff, or 2147483647, the largest signed 32-bit count. The reader has
        // to refuse it instead of reserving room for it or looping over it.
        const char huge[4] = {'\xff', '\xff', '\xff', '\x7f'};
        std::copy(huge, huge + 4, bytes.end() - fromEnd);
        EXPECT_TRUE(refused(bytes)) << fromEnd;
    }
}

// --- Document types ---

TEST_F(ProjectTest, AMissingDocumentTypeIsToldOnceAndKeptOnSave) {
    std::vector<char> bytes = Save(*NewProject());
    // The empty document-type name becomes "X" with its saved text.
    const std::string named = std::string("\1\0\0\0X", 5) + std::string("\4\0\0\0text", 8);
    const auto at = bytes.end() - 15;
    // Removes the four zero bytes that were the empty name's length. Erasing makes the iterator
    // unusable, so the insertion point is counted again from the end: 11 bytes remain behind it,
    // the F, the 8-byte frame and the last two flags.
    bytes.erase(at, at + 4);
    bytes.insert(bytes.end() - 11, named.begin(), named.end());
    AMeshDocument* document = Open(bytes);
    ASSERT_NE(document, nullptr);
    // One alert for the whole opening; a second would mean that the missing type is reported from
    // two places.
    ASSERT_EQ(kit::testing::Alerts().size(), 1u);
    EXPECT_EQ(kit::testing::Alerts()[0].text,
              "* This Velmo project was created by X PIE which is missing. You can work with the project normally, "
              "but some features may not be avaiable.");
    EXPECT_EQ(document->GetDocumentTypePIEName(), "X");
    // The type's name and its saved text go back out unchanged, so a project can pass through an
    // installation without that type and lose nothing.
    EXPECT_EQ(Save(*document), bytes);
}

// The callback is a plain function pointer and can capture nothing, so its calls are counted in a
// global.
std::int32_t gNewProjectCalls = 0;
// Hands back a null text together with the result 0; the test takes this as the type declining to
// make a project.
std::int32_t RefusingNewProject(APIEHostContext*, intptr_t*, const char** text) {
    ++gNewProjectCalls;
    *text = nullptr;
    return 0;
}

TEST_F(ProjectTest, ADocumentTypeThatHandsBackNoTextCancelsSilently) {
    // Both record versions must treat a null text alike. The record is declared before the
    // document, so it outlives it.
    for (const std::int32_t version : {1, 2}) {
        DocumentTypeRecord record{};
        record.version = version;
        record.name = "Refusing";
        record.newProject = &RefusingNewProject;
        auto document = std::make_unique<AMeshDocument>();
        document->InitDocument(application.get(), nullptr, &record);
        AErrorState::Clear();
        bool built = false;
        // SetUpNewDocument is expected to leave through the error frame, so the flag after it must
        // stay false.
        kit::CatchFrame(
            [&] {
                document->SetUpNewDocument(0);
                built = true;
            },
            [] { return kit::FrameEnd::Recover; });
        EXPECT_FALSE(built) << version;
        EXPECT_TRUE(AErrorState::IsSilentCancel()) << version;
        // The cancelled document must not go on pointing at the type that refused.
        EXPECT_EQ(document->GetDocumentType(), nullptr) << version;
    }
    // One call for each record version, which shows that the callback was really reached and not
    // passed over.
    EXPECT_EQ(gNewProjectCalls, 2);
}

// --- The page record ---

TEST_F(ProjectTest, APageRecordKeepsItsStoredFieldsAndZerosElsewhere) {
    AMeshDocument* document = NewProject();
    ADocument::PageInformation& record = document->PageInfo();
    // Filling with a nonzero byte makes the zeros checked below meaningful: they can come only
    // from the reader, not from the record that was saved.
    record.fill(0xAB);
    const double width = 21.0;
    std::memcpy(record.data() + 16, &width, sizeof width);
    AMeshDocument* reopened = Open(Save(*document));
    ASSERT_NE(reopened, nullptr);
    ASSERT_TRUE(reopened->HasPageInfo());
    const ADocument::PageInformation& read = reopened->PageInfo();
    double readWidth = 0.0;
    std::memcpy(&readWidth, read.data() + 16, sizeof readWidth);
    EXPECT_EQ(readWidth, 21.0);
    // Bytes 12 to 15 are no field of the file: zero, not what was there.
    for (std::size_t i = 12; i < 16; ++i) EXPECT_EQ(read[i], 0) << i;
    for (std::size_t i = 124; i < 128; ++i) EXPECT_EQ(read[i], 0) << i;
}

// --- File kinds ---

TEST(ALoomwrightFileTest, KindsOfferTheirFiltersAndExtensions) {
    // Kinds 3, 5 and 9 offer just the general filter and have no extension. Of these, 3 also has a
    // zero creator, so the creator cannot be worked out from the filters.
    const struct {
        std::int32_t kind;
        const char* firstLabel;
        std::size_t filters;
        const char* extension;
        std::uint32_t creator;
    } cases[] = {
        {0, "Velmo Projects (*.lwb)", 2, "lwb", AFourCharCode("LWKr")},
        {1, "Export Files (*.exp)", 2, "exp", AFourCharCode("LWKr")},
        {2, "Template Files (*.met)", 2, "met", AFourCharCode("LWKr")},
        {3, "All Files (*.*)", 1, "", 0},
        {4, "DXF Files (*.dxf)", 2, "dxf", AFourCharCode("LWKr")},
        {5, "All Files (*.*)", 1, "", AFourCharCode("LWKr")},
        {6, "Variables Files (*.var)", 2, "var", AFourCharCode("LWKr")},
        {9, "All Files (*.*)", 1, "", AFourCharCode("LWKr")},
    };
    for (const auto& c : cases) {
        const ALoomwrightFile file(c.kind);
        const auto& filters = file.GetSearchPattern().filters;
        ASSERT_EQ(filters.size(), c.filters) << c.kind;
        EXPECT_EQ(filters[0].description, c.firstLabel) << c.kind;
        EXPECT_EQ(filters.back().description, "All Files (*.*)") << c.kind;
        // With two filters the general one carries the kind of the first; standing alone, its kind
        // is empty.
        EXPECT_EQ(filters.back().kind, c.filters == 1 ? "" : filters[0].kind) << c.kind;
        EXPECT_EQ(const_cast<ALoomwrightFile&>(file).GetDefaultExtension(), c.extension) << c.kind;
        EXPECT_EQ(file.GetCreator(), c.creator) << c.kind;
    }
    EXPECT_EQ(ALoomwrightFile(0).GetType(), AFourCharCode("LWkd"));
    // Several commands share a kind: 15151, 15351 and 15352 all give 1, while 1540 and 7 give 0.
    const struct {
        std::int32_t command;
        std::int32_t kind;
    } commands[] = {{185, 6}, {1525, 3}, {15151, 1}, {15351, 1}, {15352, 1}, {15152, 4}, {15355, 2}, {1540, 0}, {7, 0}};
    for (const auto& c : commands) EXPECT_EQ(ALoomwrightFile::KindForCommand(c.command), c.kind) << c.command;
}

// --- The main window ---

TEST_F(ProjectTest, MainWindowCarriesTheProjectsNameAndHidesTimeUnlessUsed) {
    AMeshDocument* document = NewProject();
    ALoomwrightWindow* window = document->GetMainWindow();
    ASSERT_NE(window, nullptr);
    // Renaming has to reach the open window's title, where the name follows a fixed prefix.
    document->Rename("Aquifer");
    EXPECT_EQ(WIN_GetLabel(window->GetKitWindow()), "Velmo - Aquifer");
    AOIWidget* timePanel = window->FindChild("Time*Panel");
    ASSERT_NE(timePanel, nullptr);
    EXPECT_FALSE(WGT_IsVisible(timePanel->GetKitWidget()));
    window->SetStatusString("Ready");
    EXPECT_EQ(window->GetStatusString(), "Ready");

    auto timed = std::make_unique<AMeshDocument>();
    timed->InitDocument(application.get(), nullptr, nullptr);
    // Set between InitDocument and SetUpNewDocument, so that the preference is in place before the
    // new project is set up.
    timed->GetPreferences().enableTime = true;
    timed->SetUpNewDocument(0);
    EXPECT_TRUE(WGT_IsVisible(timed->GetMainWindow()->FindChild("Time*Panel")->GetKitWidget()));
    // Moved into the fixture's list, so the document lives on after this block instead of being
    // destroyed with the local pointer.
    documents.push_back(std::move(timed));
}

// New projects cascade: each window opens down and right of the one before
// rather than right over it.
TEST_F(ProjectTest, ANewProjectsWindowOpensClearOfTheOthers) {
    std::vector<kit::Rect> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(WIN_QueryAbsFrame(NewProject()->GetMainWindow()->GetKitWindow()));
    for (std::size_t a = 0; a < frames.size(); ++a) {
        for (std::size_t b = a + 1; b < frames.size(); ++b) {
            // A pair passes if either coordinate differs. The direction, right and down, is
            // checked for the first two windows alone.
            EXPECT_TRUE(frames[a].x != frames[b].x || frames[a].y != frames[b].y)
                << "projects " << a + 1 << " and " << b + 1 << " at " << frames[a].x << ", " << frames[a].y;
        }
    }
    EXPECT_GT(frames[1].x, frames[0].x);
    EXPECT_GT(frames[1].y, frames[0].y);
    EXPECT_EQ(frames[1].w, frames[0].w) << "the size is kept";
}

TEST_F(ProjectTest, TheFrontProjectShowsItsOtherWindowsAndTheOtherHidesThem) {
    AMeshDocument* first = NewProject();
    AMeshDocument* second = NewProject();
    // A second window of each project, standing in for its layers window.
    AWindow* firstExtra = new AWindow(first, nullptr, 0, windows_test::kModule, "wPlain");
    first->AddWindow(firstExtra);
    firstExtra->OpenWindow();
    firstExtra->Show();
    first->GetMainWindow()->Show();
    first->GetMainWindow()->BringToFront();
    // The notification is sent by hand after raising the window, so the test does not depend on
    // the screen reporting the change of order.
    first->GetMainWindow()->Notify(ALoomwrightWindow::kBroughtToFront);
    EXPECT_EQ(ALoomwrightWindow::FrontMainWindow(), first->GetMainWindow());
    second->GetMainWindow()->Show();
    second->GetMainWindow()->BringToFront();
    second->GetMainWindow()->Notify(ALoomwrightWindow::kBroughtToFront);
    EXPECT_EQ(ALoomwrightWindow::FrontMainWindow(), second->GetMainWindow());
    // Bringing the second project forward minimises the first one's extra window, which keeps the
    // two projects' windows from mixing on the screen.
    EXPECT_TRUE(WIN_IsMinimized(firstExtra->GetKitWindow()));
    // Again for the window already in front: nothing changes.
    second->GetMainWindow()->Notify(ALoomwrightWindow::kBroughtToFront);
    EXPECT_EQ(ALoomwrightWindow::FrontMainWindow(), second->GetMainWindow());
}

TEST_F(ProjectTest, ANewProjectsWindowLooksAsStored) {
    AMeshDocument* document = NewProject();
    // The title is part of the picture, so the name is fixed. Draining afterwards lets pending
    // drawing finish before the shot is taken.
    document->Rename("untitled");
    ALoomwrightWindow* window = document->GetMainWindow();
    window->Show();
    kit::testing::Drain();
    const std::string shot = testing::TempDir() + "NewProjectWindow.png";
    kit::testing::SaveWindowPng(window->GetKitWindow(), shot);
    testsupport::ExpectLikeStored(shot, "document/snapshots/NewProjectWindow.png");
}

// A person makes the window larger: the map takes the new room, the
// overview and the colours keep to the right edge, the status line to the
// bottom, and nothing of the new area is left undrawn.
TEST_F(ProjectTest, AWindowMadeLargerGivesTheMapTheNewRoom) {
    // A screen with room for the larger window.
    kit::InstallBackend(std::make_unique<windows_test::SizedScreen>(1600, 1000));
    // Created after the larger screen is installed, so the window is opened on that one.
    AMeshDocument* document = NewProject();
    document->Rename("untitled");
    ALoomwrightWindow* window = document->GetMainWindow();
    window->Show();
    kit::testing::Drain();
    AScroller* view = document->GetDrawingScroller();
    ASSERT_NE(view, nullptr);
    // The box and the scroll state are taken before the change, because the checks below compare
    // growth and not fixed sizes.
    const kit::Rect mapBefore = WGT_GetBox(view->GetKitWidget());
    const kit::ScrollInfo before = SAREA_QueryInfo(view->GetKitWidget());

    kit::Window* kitWindow = window->GetKitWindow();
    const kit::Rect frame = WIN_QueryAbsFrame(kitWindow);
    WIN_ConfigureAbsFrame(kitWindow, 0, 0, 1400, 900);
    kit::testing::Drain();
    // The whole difference has to go to the map. A window that was 1000 wide would give dw = 400,
    // and the map must then be 400 wider at the same position.
    const int dw = 1400 - frame.w, dh = 900 - frame.h;
    const kit::Rect map = WGT_GetBox(view->GetKitWidget());
    // The casts are needed because the box is built in braces, which do not allow an int sum to
    // narrow to 16 bits.
    EXPECT_EQ(map, (kit::Rect{mapBefore.x, mapBefore.y, static_cast<std::int16_t>(mapBefore.w + dw),
                              static_cast<std::int16_t>(mapBefore.h + dh)}));
    const kit::ScrollInfo after = SAREA_QueryInfo(view->GetKitWidget());
    EXPECT_EQ(after.visibleWidth, before.visibleWidth + dw) << "the view shows more of the drawing";
    EXPECT_EQ(after.visibleHeight, before.visibleHeight + dh);
    // Puts the left edge at 1198, measured from the new right edge, so a widget that stayed where
    // it was fails.
    EXPECT_EQ(WGT_GetBox(PANEL_FindChild(kitWindow, "A*SOver")).x + 194 + 8, 1400);
    EXPECT_EQ(WGT_GetBox(PANEL_FindChild(kitWindow, "Status*TArea")).w, 1400 - 14);

    const std::string shot = testing::TempDir() + "LargerProjectWindow.png";
    kit::testing::SaveWindowPng(kitWindow, shot);
    testsupport::ExpectLikeStored(shot, "document/snapshots/LargerProjectWindow.png");
}

TEST_F(ProjectTest, PointIconsComeFromTheChosenSet) {
    AMeshDocument* document = NewProject();
    // Valid numbers run from 1 to 10. The values just outside both ends and a negative one give
    // null rather than a neighbouring icon.
    for (const std::int32_t outside : {0, -1, 11}) EXPECT_EQ(document->GetObjectIcon(outside), nullptr) << outside;
    const AIcon wellSmall("IconsMod", "iWellIcon1");
    const AIcon transientLarge("IconsMod", "iTransientIconLarge");
    ASSERT_NE(document->GetObjectIcon(1), nullptr);
    EXPECT_EQ(document->GetObjectIcon(1)->Get(), wellSmall.Get());
    // Switches the set after an icon was already fetched, so a choice remembered from the first
    // call would show here.
    document->SetLargeIcons(1);
    EXPECT_EQ(document->GetObjectIcon(10)->Get(), transientLarge.Get());
    EXPECT_TRUE(document->IsEmpty()) << "the new project's layers hold nothing";
    EXPECT_TRUE(AMeshDocument().IsEmpty()) << "a project without layers";
}

TEST_F(ProjectTest, OnlyTheLayersWindowsClosingIsRemembered) {
    AMeshDocument* document = NewProject();
    AWindow* other = new AWindow(document, nullptr, 0, windows_test::kModule, "wOther");
    document->AddWindow(other);
    AWindow* layers = new AWindow(document, nullptr, 0, windows_test::kModule, "wPlain");
    document->AddWindow(layers);
    document->SetLayersWindow(layers);
    // A frame of its own, so the comparison at the end cannot pass on a default one.
    layers->SetFrame(5, 6, 70, 80);
    // Both windows belong to the document, but this one was not registered as the layers window,
    // so its closing must leave the pointer alone.
    document->Update(AWindow::kClosingChange, other, 0);
    EXPECT_EQ(document->GetLayersWindow(), layers);
    document->Update(AWindow::kClosingChange, layers, 0);
    EXPECT_EQ(document->GetLayersWindow(), nullptr);
    EXPECT_EQ(document->GetLayersWindowFlag(), 0);
    // The frame is copied while the window closes, so that it can still be saved once the document
    // no longer points to the window.
    EXPECT_EQ(document->GetLayersWindowFrame(), layers->GetFrame());
}

// The scroller reaches the whole drawing area at any zoom: at four times
// the zoom the drawing is four times as large on the screen, and the scroll
// bars move over it.
TEST_F(ProjectTest, ZoomingInGrowsTheScrollableDrawingAndTheViewScrollsOverIt) {
    AMeshDocument* document = NewProject();
    AScroller* view = document->GetDrawingScroller();
    ASSERT_NE(view, nullptr);
    auto* scale = dynamic_cast<AScaleManager*>(document->GetScaleManager());
    ASSERT_NE(scale, nullptr);
    ALayer* root = document->GetLayerManager()->GetRootLayer();
    ALocalRect atOne;
    root->GetVisibleRect(atOne);
    // The view is passed along so that its scroll range follows the new zoom; the extents are
    // checked below.
    scale->SetZoom(4.0, view, nullptr, 1);
    ALocalRect atFour;
    root->GetVisibleRect(atFour);
    // The tolerance is four because a rounding error of one unit at zoom 1 becomes four units at
    // zoom 4.
    EXPECT_NEAR(atFour.width, 4.0 * atOne.width, 4.0);
    EXPECT_NEAR(atFour.height, 4.0 * atOne.height, 4.0);

    const kit::ScrollInfo info = SAREA_QueryInfo(view->GetKitWidget());
    EXPECT_GE(info.extentWidth, atFour.width);
    EXPECT_GE(info.extentHeight, atFour.height);
    // These two are asserted because a view that already shows the whole drawing has nowhere to
    // scroll, and the position check would then fail for the wrong reason.
    ASSERT_LT(info.visibleWidth, info.extentWidth) << "room to scroll sideways";
    ASSERT_LT(info.visibleHeight, info.extentHeight) << "room to scroll down";
    // Going to the origin first makes the relative scroll that follows end at a known position.
    view->ScrollTo(ALocalPoint{0, 0}, 0);
    view->ScrollBy(ALocalPoint{40, 30}, 0);
    ALocalPoint at;
    view->GetScrollPosition(at);
    EXPECT_EQ(at, (ALocalPoint{40, 30}));
}

}  // namespace

// Taking in a rectangle that already lies in the drawing area changes
// nothing and draws nothing again; one reaching out grows the area and
// redraws the view.
TEST_F(ProjectTest, OnlyARectangleOutsideTheDrawingAreaGrowsItAndRedraws) {
    AMeshDocument* document = NewProject();
    auto* scale = static_cast<AScaleManager*>(document->GetScaleManager());
    scale->SetDrawingArea(ARealRect(0.0, 0.0, 100.0, 80.0));
    document->GetMainWindow()->Show();
    // Showing the window leaves areas waiting to be drawn. They are worked off first, so that an
    // invalid area seen later comes from the call under test.
    kit::testing::Drain();
    kit::Window* window = WGT_GetWindow(document->GetDrawingScroller()->GetKitWidget());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->invalid.Empty());
    // The cases build on each other. The third reaches from 90 to 120 and widens the area to 120,
    // while its height from 70 to 75 already fits. The fourth starts at -5, so the area begins
    // there and becomes 125 wide, which keeps the right edge at 120.
    const struct {
        ARealRect rect;
        int changed;
        ARealRect area;
    } cases[] = {
        {ARealRect(10.0, 10.0, 20.0, 20.0), 0, ARealRect(0.0, 0.0, 100.0, 80.0)},
        {ARealRect(0.0, 0.0, 100.0, 80.0), 0, ARealRect(0.0, 0.0, 100.0, 80.0)},
        {ARealRect(90.0, 70.0, 30.0, 5.0), 1, ARealRect(0.0, 0.0, 120.0, 80.0)},
        {ARealRect(-5.0, 0.0, 1.0, 1.0), 1, ARealRect(-5.0, 0.0, 125.0, 80.0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(document->IncludeInDrawingArea(c.rect, 0), c.changed) << c.rect.x;
        EXPECT_EQ(scale->GetDrawingArea(), c.area) << c.rect.x;
        // Ties the return value to the drawing: a result of 0 must leave nothing marked for
        // redrawing.
        EXPECT_EQ(!window->invalid.Empty(), c.changed != 0) << c.rect.x;
        // Clears the marked area, or the next case would find the redraw of this one.
        kit::testing::Drain();
    }
}
