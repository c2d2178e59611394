#include "framework/base/ADataHandler.h"
#include "framework/base/ADataHandlerManager.h"
#include "framework/base/AFileStream.h"
#include "framework/base/AObjectPool.h"
#include "framework/base/AStream.h"
#include "framework/base/AVersion.h"
#include "tests/framework/base/StreamTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <vector>

using namespace streamtest;

namespace {

// The objects that the factories made and that are still alive; the test
// frees them afterwards, whatever the reads did with them.
std::set<XSaveable*>& Live() {
    static std::set<XSaveable*> live;
    return live;
}

class Tracked : public XSaveable {
public:
    ~Tracked() override { Live().erase(this); }
};

template <class T>
XSaveable* Make() {
    T* made = new T;
    Live().insert(made);
    return made;
}

// A saved object with a value, a name and a reference to another node.
class Node : public Tracked {
public:
    std::int32_t value = 0;
    std::string name;
    Node* next = nullptr;

    AStreamTag StreamTag() const override { return "Node"; }
    void Write(AStream& stream) override {
        stream.WriteInt(value).WriteString(name);
        WriteObjectRef(stream, next);
    }
    void Read(AStream& stream) override {
        stream.ReadInt(value).ReadString(name);
        ReadObjectRef(stream, next);
    }
};

// A node from a pool of slots, as the nodes and elements of a mesh are: it
// is written and read as a Node.  While PooledReads() is set, the stream's
// factory makes these for "Node", so that reads bring in pooled objects.
class PooledNode : public Node {
public:
    static void* operator new(std::size_t size) { return PooledNew<PooledNode>(size); }
    static void operator delete(void* object, std::size_t size) noexcept { PooledDelete<PooledNode>(object, size); }
    const AObjectPool* SlotPool() const override { return SlotPoolOf(*this); }
};

bool& PooledReads() {
    static bool pooled = false;
    return pooled;
}

XSaveable* MakeNode() { return PooledReads() ? Make<PooledNode>() : Make<Node>(); }

class Other : public Tracked {
public:
    AStreamTag StreamTag() const override { return "Othr"; }
};

// Owns the object it refers to.
class OwnerNode : public Tracked {
public:
    OwnerNode* child = nullptr;
    ~OwnerNode() override {
        if (child != this) delete child;
    }

    AStreamTag StreamTag() const override { return "Ownr"; }
    void Write(AStream& stream) override { WriteObjectRef(stream, child); }
    void Read(AStream& stream) override { ReadOwnedObjectRef(stream, child); }
};

// Names some objects without owning them, then owns some (a name may come
// before its owner takes it), then a closing number.
class Bag : public Tracked {
public:
    std::vector<XSaveable*> named;
    std::vector<XSaveable*> owned;
    std::int32_t closing = 7;
    ~Bag() override {
        for (XSaveable* each : owned) delete each;
    }

    AStreamTag StreamTag() const override { return "Bag "; }
    void Write(AStream& stream) override {
        stream.WriteInt(static_cast<std::int32_t>(named.size()));
        for (XSaveable* each : named) WriteObjectRef(stream, each);
        stream.WriteInt(static_cast<std::int32_t>(owned.size()));
        for (XSaveable* each : owned) WriteObjectRef(stream, each);
        stream.WriteInt(closing);
    }
    void Read(AStream& stream) override {
        std::int32_t count = 0;
        stream.ReadCount(count);
        for (std::int32_t i = 0; i < count; ++i) {
            XSaveable* each = nullptr;
            ReadObjectRef(stream, each);
            named.push_back(each);
        }
        stream.ReadCount(count);
        for (std::int32_t i = 0; i < count; ++i) {
            XSaveable* each = nullptr;
            ReadOwnedObjectRef(stream, each, [](XSaveable* half) { delete half; });
            owned.push_back(each);
        }
        stream.ReadInt(closing);
    }
};

// Drops the object that its reference brought in, as a reader does with
// one that belongs nowhere.
class Dropper : public Tracked {
public:
    XSaveable* dropped = nullptr;
    AStreamTag StreamTag() const override { return "Drop"; }
    void Write(AStream& stream) override { WriteObjectRef(stream, dropped); }
    void Read(AStream& stream) override {
        XSaveable* read = nullptr;
        ReadObjectRef(stream, read);
        if (stream.LastReferenceCreated()) delete read;
    }
};

// Keeps the base tag "????".
class Untagged : public XSaveable {};

const int kRegistered = RegisterStreamFactory(&MakeNode, "Node") +
                        RegisterStreamFactory(&Make<Other>, "Othr") + RegisterStreamFactory(&Make<OwnerNode>, "Ownr") +
                        RegisterStreamFactory([]() -> XSaveable* { return nullptr; }, "None") +
                        RegisterStreamFactory(&Make<Bag>, "Bag ") + RegisterStreamFactory(&Make<Dropper>, "Drop");

class AStreamTest : public testing::Test {
protected:
    void SetUp() override { ERR_Clear(); }
    void TearDown() override {
        while (!Live().empty()) delete *Live().begin();
        PooledReads() = false;
        ERR_Clear();
    }

    // Runs the writer on a new binary write stream; answers the bytes after
    // the header.
    std::string Written(const std::function<void(AStream&)>& write, bool binary = true) {
        MemoryFile file;
        AFileStream stream(file, AStream::kWriteMode);
        stream.Flush();
        std::size_t header = file.bytes.size();
        stream.SetBinary(binary ? 1 : 0);
        write(stream);
        stream.Flush();
        return file.bytes.substr(header);
    }
};

// --- the header -------------------------------------------------------------------

TEST_F(AStreamTest, HeaderBytesAreTheTextSubModeFields) {
    MemoryFile file;
    {
        AFileStream stream(file, AStream::kWriteMode);
        stream.Flush();
    }
    const AVersion& version = ProgramVersion();
    std::string expected = Field("82", 7) + Field("4", 12) + Field("20", 12) + Field("23", 12) +
                           Field("3", 7) + Field("18", 12) + "Loomwright 4.20.23" +
                           Field(std::to_string(version.DisplayText().size()), 12) +
                           version.DisplayText();
    EXPECT_EQ(file.bytes, expected);
    EXPECT_EQ(file.bytes.size(), 74 + 18 + version.DisplayText().size());
    EXPECT_EQ(version.DisplayText(),
              "Loomwright 4.20.23 - Velmo, pre- and post-processing for groundwater flow and "
              "transport models");
}

TEST_F(AStreamTest, HeaderStaysTextWhateverFollows) {
    MemoryFile file;
    {
        AFileStream stream(file, AStream::kWriteMode);
        stream.SetBinary(1);
        stream.WriteInt(1);
        stream.Flush();
    }
    EXPECT_EQ(file.bytes.substr(0, 7), Field("82", 7));
    EXPECT_EQ(file.bytes.substr(file.bytes.size() - 4), std::string("\1\0\0\0", 4));
}

TEST_F(AStreamTest, ReadingAcceptsOnlyReadableVersions) {
    struct Case {
        int formatVersion;
        std::string versionText;
        bool accepted;
    };
    const Case cases[] = {
        {4, "Loomwright 4.20.23", true},
        {82, "Loomwright 4.20.23", true},
        {46, "Loomwright", true},
        {46, "Loomwright 5 beta", true},
        {3, "Loomwright 4.20.23", false},
        {83, "Loomwright 4.20.23", false},
        {-1, "Loomwright 4.20.23", false},
        {82, "Loomwrite 4.20.23", false},
        {82, "loomwright 4.20.23", false},
        {82, "Velmo 4.20.23", false},
        {82, "", false},                       // below the length bounds
        {82, "Loomwright 4.20.23.123", false},  // above them (21 characters)
    };
    for (const Case& c : cases) {
        MemoryFile file(Header(c.formatVersion, c.versionText));
        if (c.accepted) {
            AFileStream stream(file, AStream::kReadMode);
            EXPECT_EQ(stream.GetVersion().DataVersion(), c.formatVersion) << c.versionText;
            EXPECT_EQ(stream.GetVersion().VersionText(), c.versionText);
            EXPECT_EQ(stream.GetVersion().DisplayText(), "hand-made");
        } else {
            ExpectRefused(ErrorOf([&] { AFileStream stream(file, AStream::kReadMode); }),
                          "Bad file format.");
        }
    }
}

TEST_F(AStreamTest, HeaderKindWordIsSplit) {
    // Kind in the low 4 bits, the "(s)" flag in the high 8.
    std::string image = TextShort(82) + TextInt(4) + TextInt(20) + TextInt(23) +
                        TextShort(0x0123) + TextString("Loomwright") + TextString("b");
    MemoryFile file(image);
    AFileStream stream(file, AStream::kReadMode);
    EXPECT_EQ(stream.GetVersion().Kind(), 3);
    EXPECT_EQ(stream.GetVersion().SFlag(), 1);
}

TEST_F(AStreamTest, TruncatedOrGarbledHeaderIsRefused) {
    std::string good = Header(82);
    for (std::size_t length = 0; length < good.size(); ++length) {
        MemoryFile file(good.substr(0, length));
        ExpectRefused(ErrorOf([&] { AFileStream stream(file, AStream::kReadMode); }),
                      "Bad file format.");
    }
    std::string garbled = good;
    garbled.replace(7, 2, "4x");  // the major version is no number
    MemoryFile file(garbled);
    ExpectRefused(ErrorOf([&] { AFileStream stream(file, AStream::kReadMode); }),
                  "Bad file format.");
}

// --- value encodings -------------------------------------------------------------

TEST_F(AStreamTest, TextSubModeEncodings) {
    EXPECT_EQ(Written([](AStream& s) { s.WriteShort(-32768); }, false), "-32768" + std::string(1, '\0'));
    EXPECT_EQ(Written([](AStream& s) { s.WriteUShort(65535); }, false), Field("-1", 7));
    EXPECT_EQ(Written([](AStream& s) { s.WriteInt(std::numeric_limits<std::int32_t>::min()); }, false),
              "-2147483648" + std::string(1, '\0'));
    EXPECT_EQ(Written([](AStream& s) { s.WriteDouble(0.1); }, false), std::string(22, ' ') + "0.1");
    EXPECT_EQ(Written([](AStream& s) { s.WriteDouble(-1.0 / 3.0); }, false),
              std::string(7, ' ') + "-0.333333333333333");
    EXPECT_EQ(Written([](AStream& s) { s.WriteDouble(6.02e23); }, false),
              std::string(17, ' ') + "6.02E+23");
    EXPECT_EQ(Written([](AStream& s) { s.WriteBool(true).WriteBool(false).WriteChar('x'); }, false),
              "TFx");
    EXPECT_EQ(Written([](AStream& s) { s.WriteString("ab"); }, false), TextInt(2) + "ab");
    EXPECT_EQ(Written([](AStream& s) { s.WriteShortRect({{1, 2}, {3, 4}}); }, false),
              TextShort(1) + TextShort(2) + TextShort(3) + TextShort(4));
}

TEST_F(AStreamTest, BinarySubModeIsLittleEndian) {
    EXPECT_EQ(Written([](AStream& s) { s.WriteShort(0x0102); }), "\x02\x01");
    EXPECT_EQ(Written([](AStream& s) { s.WriteInt(-2); }), "\xFE\xFF\xFF\xFF");
    EXPECT_EQ(Written([](AStream& s) { s.WriteDouble(1.0); }),
              std::string("\0\0\0\0\0\0\xF0\x3F", 8));
    EXPECT_EQ(Written([](AStream& s) { s.WriteString("ab"); }), std::string("\2\0\0\0ab", 6));
    EXPECT_EQ(Written([](AStream& s) { s.WriteIntPoint({1, -1}); }),
              std::string("\1\0\0\0\xFF\xFF\xFF\xFF", 8));
}

TEST_F(AStreamTest, ValuesRoundTripInBothSubModes) {
    for (int binary : {0, 1}) {
        MemoryFile file;
        {
            AFileStream out(file, AStream::kWriteMode);
            out.SetBinary(binary);
            out.WriteShort(-32768).WriteUShort(65535).WriteInt(std::numeric_limits<std::int32_t>::max());
            out.WriteDouble(-2.5e-300).WriteDouble(0.1).WriteDouble(HUGE_VAL).WriteDouble(NAN);
            out.WriteBool(true).WriteChar('*').WriteString("").WriteString(std::string("a\0b", 3));
            out.WriteIntRect({{-1, 2}, {3, -4}}).WriteShortPoint({5, -6});
            out.Flush();
        }
        file.position = 0;
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(binary);
        std::int16_t s = 0;
        std::uint16_t u = 0;
        std::int32_t i = 0;
        double d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        bool b = false;
        char c = 0;
        std::string empty = "x", text;
        AIntRect rect;
        AShortPoint point;
        in.ReadShort(s).ReadUShort(u).ReadInt(i).ReadDouble(d1).ReadDouble(d2).ReadDouble(d3);
        in.ReadDouble(d4).ReadBool(b).ReadChar(c).ReadString(empty).ReadString(text);
        in.ReadIntRect(rect).ReadShortPoint(point);
        EXPECT_EQ(s, -32768);
        EXPECT_EQ(u, 65535);
        EXPECT_EQ(i, std::numeric_limits<std::int32_t>::max());
        EXPECT_EQ(d1, -2.5e-300);
        EXPECT_EQ(d2, 0.1);
        EXPECT_EQ(d3, HUGE_VAL);
        EXPECT_TRUE(std::isnan(d4));
        EXPECT_TRUE(b);
        EXPECT_EQ(c, '*');
        EXPECT_EQ(empty, "");
        EXPECT_EQ(text, std::string("a\0b", 3));
        EXPECT_EQ(rect, (AIntRect{{-1, 2}, {3, -4}}));
        EXPECT_EQ(point, (AShortPoint{5, -6}));
        EXPECT_EQ(file.position, static_cast<std::int32_t>(file.bytes.size()));
    }
}

TEST_F(AStreamTest, TextDoublesBeyondTheRangeReadLikeC) {
    // The largest doubles print with 15 digits as a text just above the
    // range; like C's conversion, such texts read as infinity, and texts
    // below the smallest double as zero.
    const double largest = std::numeric_limits<double>::max();
    std::string written = Written([&](AStream& s) { s.WriteDouble(largest).WriteDouble(-largest); },
                                  false);
    EXPECT_EQ(written.substr(0, 25), std::string(4, ' ') + "1.79769313486232E+308");
    MemoryFile file(Header(82) + written + Field("1E-400", 25) + Field("-1E-400", 25));
    AFileStream in(file, AStream::kReadMode);
    double values[4] = {1, 1, 1, 1};
    for (double& value : values) in.ReadDouble(value);
    EXPECT_EQ(values[0], HUGE_VAL);
    EXPECT_EQ(values[1], -HUGE_VAL);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_EQ(values[3], 0.0);
    EXPECT_TRUE(std::signbit(values[3]));
}

TEST_F(AStreamTest, BoolIsTrueOnlyForT) {
    MemoryFile file(Header(82) + "TtF1");
    AFileStream in(file, AStream::kReadMode);
    bool values[4];
    for (bool& value : values) in.ReadBool(value);
    EXPECT_TRUE(values[0]);
    EXPECT_FALSE(values[1]);
    EXPECT_FALSE(values[2]);
    EXPECT_FALSE(values[3]);
}

TEST_F(AStreamTest, MalformedFieldsAndLengthsAreRefused) {
    struct Case {
        const char* what;
        std::string body;
        std::function<void(AStream&)> read;
    };
    std::string dummy;
    std::int32_t count = 0;
    std::int16_t shortValue = 0;
    double real = 0;
    const Case cases[] = {
        {"int text", Field("12abc", 12), [&](AStream& s) { s.ReadInt(count); }},
        {"int text out of range", Field("2147483648", 12), [&](AStream& s) { s.ReadInt(count); }},
        {"short out of range", Field("40000", 7), [&](AStream& s) { s.ReadShort(shortValue); }},
        {"empty field", Field("", 7), [&](AStream& s) { s.ReadShort(shortValue); }},
        {"double text", Field("1.5.5", 25), [&](AStream& s) { s.ReadDouble(real); }},
        {"negative length", TextInt(-1) + "abc", [&](AStream& s) { s.ReadString(dummy); }},
        {"length past the end", TextInt(2000000000) + "abc", [&](AStream& s) { s.ReadString(dummy); }},
        {"checked length 0", TextInt(0), [&](AStream& s) { s.ReadStringChecked(dummy, 20, 1); }},
        {"checked length 21", TextInt(21) + std::string(21, 'a'),
         [&](AStream& s) { s.ReadStringChecked(dummy, 20, 1); }},
        {"checked negative", TextInt(-5), [&](AStream& s) { s.ReadStringChecked(dummy, 20, 1); }},
        {"negative count", TextInt(-3), [&](AStream& s) { s.ReadCount(count); }},
        {"count past the end", TextInt(100) + "abc", [&](AStream& s) { s.ReadCount(count); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryFile file(Header(82) + c.body);
        AFileStream in(file, AStream::kReadMode);
        ExpectRefused(ErrorOf([&] { c.read(in); }), "Bad file format.");
    }
    // Within the bounds: length 0 with min 0, and a fitting count.
    MemoryFile file(Header(82) + TextInt(0) + TextInt(3) + "abc");
    AFileStream in(file, AStream::kReadMode);
    in.ReadStringChecked(dummy, 20, 0).ReadCount(count);
    EXPECT_EQ(count, 3);
}

// Room for what a count announces is sized by the bytes that remain.
TEST_F(AStreamTest, ItemsLeftAreBoundedByTheBytesThatRemain) {
    MemoryFile file(Header(82) + std::string(10, 'a'));
    AFileStream in(file, AStream::kReadMode);
    EXPECT_EQ(in.MostItemsLeft(1), 10);
    EXPECT_EQ(in.MostItemsLeft(4), 2);
    EXPECT_EQ(in.MostItemsLeft(11), 0);
    char four[4];
    ASSERT_NE(in.ReadBytes(four, 4), 0);
    EXPECT_EQ(in.MostItemsLeft(4), 1);
}

// --- numbers that a reader takes only finite ---------------------------------------

// An object known by a name, writing a number that its reader takes only
// finite, or holding another object that does.
class Measured : public Tracked {
public:
    Measured(std::string words, double number, Measured* held = nullptr)
        : name(std::move(words)), value(number), inner(held) {}
    std::string name;
    double value = 0.0;
    Measured* inner = nullptr;

    AStreamTag StreamTag() const override { return "Meas"; }
    std::string NameForMessage() const override { return name; }
    void Write(AStream& stream) override {
        if (inner != nullptr) {
            WriteObjectRef(stream, inner);
        } else {
            stream.WriteFiniteDouble(value);
        }
    }
};

// A number that the reader would refuse fails the write, which names the
// innermost object a person knows and the named one holding it; finite
// numbers are written as WriteDouble writes them.
TEST_F(AStreamTest, ANumberItsReaderRefusesFailsTheWriteNamingItsObject) {
    const double largest = std::numeric_limits<double>::max();
    const struct Case {
        const char* name;
        double value;
        int binary;
        std::string holds;
    } cases[] = {
        {"infinity", HUGE_VAL, 1, "a number that is not finite (inf)"},
        {"minus infinity", -HUGE_VAL, 0, "a number that is not finite (-inf)"},
        {"not a number", std::nan(""), 1, "a number that is not finite (nan)"},
        // Its 15 digits in the text sub-mode read as infinity.
        {"the largest double as text", largest, 0,
         "a number that its text in the file would make infinite (1.79769313486232E+308)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Measured polygon("the polygon \"pond\"", c.value);
        Measured group("", 0.0, &polygon);
        Measured layer("the layer \"Maps\"", 0.0, &group);
        MemoryFile file;
        const kit::ErrorRecord error =
            ErrorOf([&] { WriteThrough(file, c.binary, [&](AStream& s) { WriteObject(s, layer); }); });
        EXPECT_EQ(error.severity, 3);
        EXPECT_EQ(error.code, -999);
        EXPECT_EQ(error.args[0], "The polygon \"pond\" of the layer \"Maps\" holds " + c.holds +
                                     ": a project file holding it could not be opened again.");
        // Without a name anywhere it is the project's.
        Measured alone("", c.value);
        EXPECT_EQ(ErrorOf([&] { Written([&](AStream& s) { WriteObject(s, alone); }, c.binary != 0); }).args[0],
                  "The project holds " + c.holds + ": a project file holding it could not be opened again.");
    }
    for (const double value : {0.0, -2.5e-300, largest, -largest}) {
        EXPECT_EQ(Written([&](AStream& s) { s.WriteFiniteDouble(value); }),
                  Written([&](AStream& s) { s.WriteDouble(value); }));
    }
    EXPECT_EQ(Written([&](AStream& s) { s.WriteFiniteDouble(1e300); }, false),
              Written([&](AStream& s) { s.WriteDouble(1e300); }, false));
}

// --- objects ----------------------------------------------------------------------

TEST_F(AStreamTest, ObjectWrittenTwiceByReferenceIsStoredOnce) {
    Node node;
    node.value = 7;
    node.name = "n";
    std::string bytes = Written([&](AStream& s) {
        WriteObjectRef(s, &node);
        WriteObjectRef(s, &node);
        WriteObjectRef(s, nullptr);
    });
    std::string id1("\1\0\0\0", 4);
    std::string body = std::string("\7\0\0\0", 4) + std::string("\1\0\0\0n", 5) +
                       std::string(4, '\0');  // value, name, no next node
    EXPECT_EQ(bytes, id1 + "Node" + body + "*" + id1 + std::string(4, '\0'));
}

TEST_F(AStreamTest, IdsComeFromACounterSoSavesRepeatExactly) {
    auto save = [this] {
        auto a = std::make_unique<Node>();
        auto b = std::make_unique<Node>();
        a->next = b.get();
        b->next = a.get();
        return Written([&](AStream& s) {
            WriteObjectRef(s, a.get());
            WriteObjectRef(s, b.get());
        });
    };
    std::string first = save();
    std::string second = save();
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.substr(0, 4), std::string("\1\0\0\0", 4));
}

TEST_F(AStreamTest, ReferencesBackIntoAnObjectResolveWhileItIsRead) {
    Node a, b;
    a.value = 1;
    b.value = 2;
    a.next = &b;
    b.next = &a;
    MemoryFile file;
    {
        AFileStream out(file, AStream::kWriteMode);
        WriteObjectRef(out, &a);
        WriteObjectRef(out, &b);
        out.Flush();
    }
    file.position = 0;
    AFileStream in(file, AStream::kReadMode);
    Node* first = nullptr;
    Node* second = nullptr;
    ReadObjectRef(in, first);
    ReadObjectRef(in, second);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 1);
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->value, 2);
    EXPECT_EQ(second->next, first);
}

TEST_F(AStreamTest, UnknownTagReadsAsNone) {
    std::string id3("\3\0\0\0", 4);
    for (const char* tag : {"Zzzz", "None", "????"}) {
        MemoryFile file(Header(82) + id3 + tag + "*" + id3);
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(1);
        Node placeholder;
        Node* slot = &placeholder;  // overwritten with null
        ReadObjectRef(in, slot);
        EXPECT_EQ(slot, nullptr) << tag;
        Node* again = nullptr;
        ReadObjectRef(in, again);  // the id stays registered as none
        EXPECT_EQ(again, nullptr);
    }
}

TEST_F(AStreamTest, ObjectWithTheBaseTagIsWrittenAsQuestionMarks) {
    Untagged object;
    std::string bytes = Written([&](AStream& s) { WriteObjectRef(s, &object); });
    EXPECT_EQ(bytes, std::string("\1\0\0\0????*", 9));
}

TEST_F(AStreamTest, WrongEndMarkFails) {
    std::string id1("\1\0\0\0", 4);
    std::string emptyNode = std::string(4, '\0') + std::string(4, '\0') + std::string(4, '\0');
    const std::string bodies[] = {
        id1 + "Zzzz" + "x",               // an unknown object with a body
        id1 + "Node" + emptyNode + "+",  // a known one with the wrong mark
    };
    for (const std::string& body : bodies) {
        MemoryFile file(Header(82) + body);
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(1);
        Node* slot = nullptr;
        ExpectRefused(ErrorOf([&] { ReadObjectRef(in, slot); }), "Bad file format");
    }
}

TEST_F(AStreamTest, ObjectOfTheWrongClassFails) {
    Other other;
    Node node;
    MemoryFile file;
    {
        AFileStream out(file, AStream::kWriteMode);
        WriteObjectRef(out, &other);
        WriteObjectRef(out, &other);
        out.Flush();
    }
    file.position = 0;
    AFileStream in(file, AStream::kReadMode);
    std::size_t liveBefore = Live().size();
    Node* slot = nullptr;
    ExpectRefused(ErrorOf([&] { ReadObjectRef(in, slot); }), "Bad file format.");
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(Live().size(), liveBefore);  // made, then deleted by the stream

    // An id read before that names an object of another class.
    MemoryFile again(file.bytes);
    AFileStream second(again, AStream::kReadMode);
    XSaveable* any = nullptr;
    ReadObjectRef(second, any);
    ASSERT_NE(dynamic_cast<Other*>(any), nullptr);
    ExpectRefused(ErrorOf([&] { ReadObjectRef(second, slot); }), "Bad file format.");
}

// The ownership checks hold for objects from the heap and for pooled ones,
// which the stream keeps by slot.
class AStreamOwnershipTest : public AStreamTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        AStreamTest::SetUp();
        PooledReads() = GetParam();
    }
};

INSTANTIATE_TEST_SUITE_P(HeapAndPooled, AStreamOwnershipTest, testing::Bool());

TEST_P(AStreamOwnershipTest, AnObjectHasOneOwner) {
    Node shared;
    shared.value = 5;
    Node self;
    self.next = &self;
    MemoryFile file;
    {
        AFileStream out(file, AStream::kWriteMode);
        WriteObjectRef(out, &shared);
        WriteObjectRef(out, &shared);
        WriteObjectRef(out, &self);
        out.Flush();
    }
    // A reader that does not own may name an object any number of times;
    // a first owner takes an object read before.
    {
        MemoryFile bytes(file.bytes);
        AFileStream in(bytes, AStream::kReadMode);
        Node* seen = nullptr;
        Node* owned = nullptr;
        ReadObjectRef(in, seen);
        ReadOwnedObjectRef(in, owned);
        EXPECT_EQ(owned, seen);
    }
    // A second owner of the same object is refused and gets nothing.
    {
        MemoryFile bytes(file.bytes);
        AFileStream in(bytes, AStream::kReadMode);
        Node* first = nullptr;
        Node* second = nullptr;
        ReadOwnedObjectRef(in, first);
        ASSERT_NE(first, nullptr);
        ExpectRefused(ErrorOf([&] { ReadOwnedObjectRef(in, second, [](Node* half) { delete half; }); }),
                      "Bad file format.");
        EXPECT_EQ(second, nullptr);
        EXPECT_EQ(first->value, 5);
    }
    // An object that would own itself is refused; the half-read object goes
    // to the orphan handler once.
    {
        OwnerNode self;
        self.child = &self;
        MemoryFile bytes;
        {
            AFileStream out(bytes, AStream::kWriteMode);
            WriteObjectRef(out, &self);
            out.Flush();
        }
        self.child = nullptr;
        bytes.position = 0;
        AFileStream in(bytes, AStream::kReadMode);
        OwnerNode* owner = nullptr;
        int orphans = 0;
        ExpectRefused(ErrorOf([&] {
                          ReadOwnedObjectRef(in, owner, [&](OwnerNode* half) {
                              ++orphans;
                              delete half;
                          });
                      }),
                      "Bad file format.");
        EXPECT_EQ(owner, nullptr);
        EXPECT_EQ(orphans, 1);
    }
}

// The bytes of the bag's objects as written by reference, binary.
std::string BagFile(Bag& root) {
    MemoryFile file;
    WriteThrough(file, 1, [&](AStream& out) { WriteObjectRef(out, &root); });
    return file.bytes;
}

// Reads the bag as its holder would: refused or not, what the holder got
// (a half-read bag included) is in `read`.
kit::ErrorRecord ReadBag(const std::string& bytes, Bag*& read) {
    read = nullptr;
    MemoryFile file(bytes);
    return ErrorOf([&] {
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(1);
        ReadOwnedObjectRef(in, read);
    });
}

std::set<XSaveable*> LiveNow() { return Live(); }

TEST_P(AStreamOwnershipTest, AFailedReadFreesWhatNoOwnerClaimedAndLeavesTheRestToTheOwners) {
    Node loose;
    loose.name = "loose";
    Node kept;
    kept.name = "kept";
    Bag root;
    root.named = {&loose, &kept};
    root.owned = {&kept};
    const std::string bytes = BagFile(root);
    root.owned.clear();

    // Whole, it reads back and writes the same bytes; `kept`, named before
    // it is owned, has one object.
    {
        MemoryFile file(bytes);
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(1);
        Bag* read = nullptr;
        ReadOwnedObjectRef(in, read);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->owned.size(), 1u);
        EXPECT_EQ(read->named[1], read->owned[0]);
        EXPECT_EQ(BagFile(*read), bytes);
        delete read;
        // The loose node, which nobody owns, outlives a whole read.
        EXPECT_EQ(Live().size(), 1u);
        for (XSaveable* each : LiveNow()) delete each;
    }
    // Without its closing number the read fails: the stream frees the loose
    // node, which nobody owns; the kept one waits for its owner.
    Bag* read = nullptr;
    ExpectRefused(ReadBag(bytes.substr(0, bytes.size() - 5), read), "Bad file format.");
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->owned.size(), 1u);
    EXPECT_EQ(LiveNow(), (std::set<XSaveable*>{read, read->owned[0]}));
    delete read;
    EXPECT_TRUE(Live().empty());
}

TEST_P(AStreamOwnershipTest, AnObjectOfTwoOwnersIsRefusedAndFreedOnce) {
    Node shared;
    Bag first;
    Bag second;
    first.owned = {&shared};
    second.owned = {&shared};
    Bag root;
    root.owned = {&first, &second};
    const std::string bytes = BagFile(root);
    for (Bag* each : {&root, &first, &second}) each->owned.clear();

    Bag* read = nullptr;
    ExpectRefused(ReadBag(bytes, read), "Bad file format.");
    // The second owner went with the refusal, holding nothing; the first
    // still holds the node.
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->owned.size(), 1u);
    auto* kept = dynamic_cast<Bag*>(read->owned[0]);
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->owned.size(), 1u);
    EXPECT_EQ(LiveNow(), (std::set<XSaveable*>{read, kept, kept->owned[0]}));
    delete read;
    EXPECT_TRUE(Live().empty());
}

TEST_P(AStreamOwnershipTest, AReferencedObjectWhoseBodyFailsHalfWayIsFreedOnce) {
    // The root names a node whose next node has a long name, cut in the
    // middle: both nodes belong to nobody and go with the refusal.
    Node cut;
    cut.name = std::string(64, 'y');
    Node named;
    named.next = &cut;
    Bag root;
    root.named = {&named};
    const std::string bytes = BagFile(root);
    const std::size_t middle = bytes.find(cut.name) + 32;

    Bag* read = nullptr;
    ExpectRefused(ReadBag(bytes.substr(0, middle), read), "Bad file format.");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(LiveNow(), (std::set<XSaveable*>{read}));
    delete read;

    // The same node, owned: its owner's orphan handler frees it, the
    // stream does not.
    Bag owner;
    owner.owned = {&cut};
    const std::string ownedBytes = BagFile(owner);
    owner.owned.clear();
    ExpectRefused(ReadBag(ownedBytes.substr(0, ownedBytes.find(cut.name) + 32), read), "Bad file format.");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->owned.empty());
    EXPECT_EQ(LiveNow(), (std::set<XSaveable*>{read}));
    delete read;
}

TEST_P(AStreamOwnershipTest, AnObjectDeletedDuringTheReadIsForgotten) {
    Node node;
    Dropper dropper;
    dropper.dropped = &node;
    Bag root;
    root.named = {&dropper};
    const std::string bytes = BagFile(root);
    // Nothing names the dropped node again: the read ends well.
    Bag* read = nullptr;
    {
        MemoryFile file(bytes);
        AFileStream in(file, AStream::kReadMode);
        in.SetBinary(1);
        ReadOwnedObjectRef(in, read);
        EXPECT_EQ(in.CountCreatedObjects(), 2u);  // the bag and the dropper
    }
    delete read;
    for (XSaveable* each : LiveNow()) delete each;

    // A later reference to the dropped node is refused, and the node is
    // not freed a second time.
    root.named = {&dropper, &node};
    ExpectRefused(ReadBag(BagFile(root), read), "Bad file format.");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(LiveNow(), (std::set<XSaveable*>{read}));
    delete read;
}

// Objects in pool slots, over several blocks and mixed with objects from the
// heap, named in a random order and again: the bytes are those of the same
// graph made of heap objects alone, and reading them into pooled objects
// gives the same bytes again, with every object's ownership kept.
TEST_F(AStreamTest, PooledObjectsStreamAsObjectsFromTheHeapDo) {
    const std::size_t count = 2 * PoolOf<PooledNode>().SlotsPerBlock() + 100;
    std::mt19937 random(11);
    std::vector<std::size_t> order(count);
    for (std::size_t i = 0; i < count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    // Node i of the graph names an earlier node of the order (its body then
    // holds a reference back, never a body within a body).
    std::vector<std::size_t> next(count, count);
    for (std::size_t k = 1; k < count; ++k) {
        if (k % 5 != 0) next[order[k]] = order[std::uniform_int_distribution<std::size_t>(0, k - 1)(random)];
    }
    std::vector<std::size_t> again = order;
    std::shuffle(again.begin(), again.end(), random);

    auto build = [&](bool mixed, std::vector<std::unique_ptr<Node>>& nodes, Bag& root) {
        for (std::size_t i = 0; i < count; ++i) {
            nodes.push_back(mixed && i % 7 != 0 ? std::make_unique<PooledNode>() : std::make_unique<Node>());
            nodes.back()->value = static_cast<std::int32_t>(i);
        }
        for (std::size_t i = 0; i < count; ++i) nodes[i]->next = next[i] < count ? nodes[next[i]].get() : nullptr;
        for (std::size_t i : order) root.named.push_back(nodes[i].get());
        for (std::size_t i : again) root.named.push_back(nodes[i].get());
    };
    std::vector<std::unique_ptr<Node>> heapNodes;
    Bag heapRoot;
    build(false, heapNodes, heapRoot);
    std::vector<std::unique_ptr<Node>> mixedNodes;
    Bag mixedRoot;
    build(true, mixedNodes, mixedRoot);
    ASSERT_NE(mixedNodes[1]->SlotPool(), nullptr);
    ASSERT_EQ(mixedNodes[0]->SlotPool(), nullptr);

    const std::string bytes = BagFile(heapRoot);
    ASSERT_EQ(BagFile(mixedRoot), bytes);

    PooledReads() = true;
    MemoryFile file(bytes);
    AFileStream in(file, AStream::kReadMode);
    in.SetBinary(1);
    Bag* read = nullptr;
    ReadOwnedObjectRef(in, read);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->named.size(), 2 * count);
    EXPECT_NE(read->named[0]->SlotPool(), nullptr);
    EXPECT_EQ(BagFile(*read), bytes);
    EXPECT_EQ(in.CountCreatedObjects(), count + 1);

    // Each node has one owner; a node deleted during the read is forgotten.
    EXPECT_TRUE(in.HasUnclaimedObjects());
    for (std::size_t k = 0; k < count; ++k) {
        ASSERT_FALSE(in.IsClaimed(read->named[k]));
        ASSERT_TRUE(in.ClaimObject(read->named[k]));
        ASSERT_TRUE(in.IsClaimed(read->named[k]));
    }
    EXPECT_FALSE(in.HasUnclaimedObjects());
    for (std::size_t k = count; k < 2 * count; ++k) ASSERT_FALSE(in.ClaimObject(read->named[k]));
    delete read->named[count];
    EXPECT_EQ(in.CountCreatedObjects(), count);
    EXPECT_FALSE(in.IsClaimed(read->named[count]));
}

TEST_F(AStreamTest, EmbeddedObjectsHaveNoId) {
    Node node;
    node.value = 3;
    std::string bytes = Written([&](AStream& s) { WriteObject(s, node); });
    EXPECT_EQ(bytes.substr(0, 4), "Node");
    EXPECT_EQ(bytes.back(), '*');

    // Reading checks neither the tag nor the end mark.
    std::string image = Header(82) + "Xxxx" + bytes.substr(4, bytes.size() - 5) + "#";
    MemoryFile file(image);
    AFileStream in(file, AStream::kReadMode);
    in.SetBinary(1);
    Node copy;
    ReadObject(in, copy);
    EXPECT_EQ(copy.value, 3);
}

// --- a whole file cut short -------------------------------------------------------------

// A small project: a chain of nodes, values of every type, in both sub-modes.
void WriteProject(AStream& s, Node& root) {
    s.WriteInt(2);
    WriteObjectRef(s, &root);
    s.SetBinary(1);
    WriteObjectRef(s, &root);
    for (std::int32_t code : {16, 32, 48, 4160}) {
        GeneralValue v;
        ADataHandlerManager::FindByCode(code)->FromString("1", v, nullptr);
        WriteHandlerCode(s, ADataHandlerManager::FindByCode(code));
        ADataHandlerManager::FindByCode(code)->WriteValue(s, v);
    }
}

void ReadProject(AStream& s) {
    std::int32_t count = 0;
    Node* root = nullptr;
    s.ReadCount(count);
    ReadObjectRef(s, root);
    s.SetBinary(1);
    ReadObjectRef(s, root);
    for (int i = 0; i < 4; ++i) {
        ADataHandler* handler = nullptr;
        GeneralValue v;
        ReadHandlerCode(s, handler);
        handler->ReadValue(s, v);
    }
}

TEST_F(AStreamTest, TruncatedProjectFileIsRefusedAtEveryLength) {
    std::vector<std::unique_ptr<Node>> chain;
    for (int i = 0; i < 3; ++i) {
        chain.push_back(std::make_unique<Node>());
        chain.back()->value = i;
        chain.back()->name = "node " + std::to_string(i);
        if (i > 0) chain[i - 1]->next = chain.back().get();
    }
    MemoryFile file;
    {
        AFileStream out(file, AStream::kWriteMode);
        WriteProject(out, *chain.front());
        out.Flush();
    }
    {
        MemoryFile whole(file.bytes);
        AFileStream in(whole, AStream::kReadMode);
        ReadProject(in);  // the whole file reads
        EXPECT_EQ(whole.position, static_cast<std::int32_t>(whole.bytes.size()));
    }
    for (std::size_t length = 0; length < file.bytes.size(); ++length) {
        MemoryFile cut(file.bytes.substr(0, length));
        kit::ErrorRecord error = ErrorOf([&] {
            AFileStream in(cut, AStream::kReadMode);
            ReadProject(in);
        });
        ExpectRefused(error, "Bad file format.");
        if (error.args[1] != "Bad file format.") {
            ADD_FAILURE() << "cut at " << length;
            break;
        }
    }
}

}  // namespace
