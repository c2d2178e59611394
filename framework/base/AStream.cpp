#include "framework/base/AStream.h"

#include "framework/base/AFlatHashMap.h"
#include "framework/base/AScopeGuard.h"
#include "framework/base/ASlotMap.h"
#include "framework/base/NumberText.h"
#include "kit/core/err.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <bit>
#include <cctype>
#include <cassert>
#include <cmath>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Widths of the text sub-mode's fields.
constexpr std::size_t kShortField = 7;
constexpr std::size_t kIntField = 12;
constexpr std::size_t kDoubleField = 25;

// Strings are read in pieces of this size, so that a stored length never
// makes room for more bytes than the stream really holds.
constexpr std::int32_t kStringPiece = 64 * 1024;

template <class Unsigned>
void StoreLittleEndian(Unsigned bits, unsigned char* out) {
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
    }
}

template <class Unsigned>
Unsigned LoadLittleEndian(const unsigned char* in) {
    Unsigned bits = 0;
    for (std::size_t i = 0; i < sizeof(Unsigned); ++i) {
        bits = static_cast<Unsigned>(bits | (static_cast<Unsigned>(in[i]) << (8 * i)));
    }
    return bits;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

// A whole text field as a decimal integer within [low, high].
bool ParseIntegerField(std::string_view text, std::int64_t low, std::int64_t high,
                       std::int64_t& value) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size() && value >= low &&
           value <= high;
}

bool ParseDoubleField(std::string_view text, double& value) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                  std::chars_format::general);
    if (result.ptr != text.data() + text.size()) return false;
    // A number beyond the range (the largest doubles print with 15 digits
    // just above it) reads as C reads it: infinity or zero.
    if (result.ec == std::errc::result_out_of_range) return numtext::ScanReal(text, value);
    return result.ec == std::errc();
}

std::vector<std::pair<AStreamTag, AStreamFactory>>& FactoryList() {
    // Created on first use, appended to by static initialisers, never freed.
    static auto* list = [] {
        auto* created = new std::vector<std::pair<AStreamTag, AStreamFactory>>;
        created->reserve(10);
        return created;
    }();
    return *list;
}

// The streams of this thread that record objects made by references, told
// of every saveable object deleted while they live.  A plain pointer, made
// and freed with the list, so that objects deleted at exit find no list
// destroyed before them.
thread_local std::vector<AStream*>* gTrackingStreams = nullptr;

}  // namespace

// --- the tables of objects --------------------------------------------------

struct AStream::Tables {
    // Writing: the id of each object written, 0 for none; pooled objects by
    // slot, the others hashed.
    ASlotMap<std::int32_t> writtenInSlots;
    AFlatHashMap<const XSaveable*, std::int32_t> written;

    // Reading: the object of each id.  A writer gives ids from a running
    // count, so they are kept in an array by id; an id far beyond those seen
    // (a damaged file) goes to a map instead.
    std::vector<XSaveable*> byId;
    std::vector<std::uint8_t> known;  // whether byId[id] is registered
    AFlatHashMap<std::int32_t, XSaveable*> farIds;
    std::size_t registered = 0;

    // Each object that a reference made (its id) or that an owner claimed.
    struct Record {
        std::int32_t id = 0;  // 0: not made by a reference of this stream
        std::uint8_t claimed = 0;
        bool operator==(const Record&) const = default;
    };
    // Pooled objects by slot (Record{} for none), the others hashed.
    ASlotMap<Record> objectsInSlots;
    AFlatHashMap<const XSaveable*, Record> objects;
    std::size_t created = 0;
    // The ids of objects deleted during the read.
    AFlatHashMap<std::int32_t, std::uint8_t> forgotten;
    // The objects whose bodies are being read, innermost last.
    std::vector<const XSaveable*> bodies;

    Record* FindRecord(const XSaveable* object) {
        Record* inSlot = objectsInSlots.Find(object);
        if (inSlot != nullptr && !(*inSlot == Record{})) return inSlot;
        return objects.Empty() ? nullptr : objects.Find(object);
    }
    // `made` is never Record{}.
    std::pair<Record*, bool> FindOrInsertRecord(const XSaveable* object, Record made) {
        Record* inSlot = objectsInSlots.Find(object);
        if (inSlot != nullptr && !(*inSlot == Record{})) return {inSlot, false};
        if (!objects.Empty()) {
            if (Record* hashed = objects.Find(object)) return {hashed, false};
        }
        if (inSlot == nullptr) {
            if (const AObjectPool* pool = object->SlotPool()) inSlot = &objectsInSlots.Entry(object, *pool);
        }
        if (inSlot == nullptr) return objects.FindOrInsert(object, made);
        *inSlot = made;
        return {inSlot, true};
    }
    void EraseRecord(const XSaveable* object) {
        Record* inSlot = objectsInSlots.Find(object);
        if (inSlot != nullptr && !(*inSlot == Record{})) {
            *inSlot = Record{};
            return;
        }
        objects.Erase(object);
    }
    template <class F>
    void ForEachRecord(F&& f) const {
        objectsInSlots.ForEach(f);
        objects.ForEach([&](const XSaveable*, const Record& record) { f(record); });
    }

    // The id under which the object was written, 0 for none.
    std::int32_t WrittenId(const XSaveable* object, std::int32_t*& inSlot) {
        inSlot = writtenInSlots.Find(object);
        if (inSlot != nullptr && *inSlot != 0) return *inSlot;
        if (written.Empty()) return 0;
        const std::int32_t* hashed = written.Find(object);
        return hashed != nullptr ? *hashed : 0;
    }
    // Records a new object's id; inSlot is what WrittenId found.
    void RecordWritten(const XSaveable* object, std::int32_t* inSlot, std::int32_t id) {
        if (inSlot == nullptr) {
            if (const AObjectPool* pool = object->SlotPool()) inSlot = &writtenInSlots.Entry(object, *pool);
        }
        if (inSlot != nullptr) {
            *inSlot = id;
        } else {
            written.Insert(object, id);
        }
    }

    // The number of ids up to which the array grows: about twice the ids
    // registered, so that a damaged file's huge id cannot make it grow.
    std::size_t ArrayLimit() const { return 2 * registered + 4096; }

    XSaveable* const* Find(std::int32_t id) const {
        if (id > 0 && static_cast<std::size_t>(id) < byId.size() && known[static_cast<std::size_t>(id)] != 0) {
            return &byId[static_cast<std::size_t>(id)];
        }
        return farIds.Empty() ? nullptr : farIds.Find(id);
    }
    void Register(std::int32_t id, XSaveable* object) {
        if (id > 0 && static_cast<std::size_t>(id) < ArrayLimit()) {
            const auto at = static_cast<std::size_t>(id);
            if (at >= byId.size()) {
                const std::size_t size = std::max(at + 1, 2 * byId.size());
                byId.resize(size, nullptr);
                known.resize(size, 0);
            }
            if (known[at] == 0) ++registered;
            byId[at] = object;
            known[at] = 1;
            if (farIds.Erase(id)) --registered;
            return;
        }
        if (farIds.Find(id) == nullptr) ++registered;
        farIds.Assign(id, object);
    }
    void Unregister(std::int32_t id) {
        if (id > 0 && static_cast<std::size_t>(id) < byId.size() && known[static_cast<std::size_t>(id)] != 0) {
            known[static_cast<std::size_t>(id)] = 0;
            byId[static_cast<std::size_t>(id)] = nullptr;
            --registered;
        }
        if (farIds.Erase(id)) --registered;
    }
};

// --- tags and factories -----------------------------------------------------

AStreamTag AStreamTag::FromBytes(const char* four) {
    AStreamTag tag;
    std::memcpy(tag.bytes_.data(), four, 4);
    return tag;
}

XSaveable::~XSaveable() { AStream::ForgetDeleted(this); }

void XSaveable::DeleteUnclaimed() { delete this; }

const AObjectPool* XSaveable::SlotPool() const { return nullptr; }

void XSaveable::Write(AStream&) {}

void XSaveable::Read(AStream&) {}

AStreamTag XSaveable::StreamTag() const { return AStreamTag(); }

std::string XSaveable::NameForMessage() const { return {}; }

int RegisterStreamFactory(AStreamFactory factory, AStreamTag tag) {
    FactoryList().emplace_back(tag, factory);
    return 1;
}

XSaveable* FindStreamFactory(AStreamTag tag) {
    // Asked once for every object read: the tags compare as words.
    std::uint32_t wanted = 0;
    std::memcpy(&wanted, tag.Bytes(), 4);
    for (const auto& [registered, factory] : FactoryList()) {
        std::uint32_t word = 0;
        std::memcpy(&word, registered.Bytes(), 4);
        if (word == wanted) return factory != nullptr ? factory() : nullptr;
    }
    return nullptr;
}

// --- the stream ---------------------------------------------------------------

namespace {

// A stream that knew this many objects gives its tables' memory back to the
// system when it ends.
constexpr std::size_t kTrimAfterObjects = std::size_t{1} << 16;

}  // namespace

AStream::AStream() : header_(ProgramVersion()), tables_(std::make_unique<Tables>()) {}

AStream::~AStream() {
    // The tables of a large read end here, after the objects it made: the
    // allocator would keep their pages (tens of megabytes for a million
    // objects) among the new objects for good, so they go back now.
    const bool large = tables_ != nullptr && tables_->byId.size() + tables_->created >= kTrimAfterObjects;
    tables_.reset();
#if defined(__GLIBC__)
    if (large) malloc_trim(0);
#else
    (void)large;
#endif
    if (!tracking_) return;
    std::erase(*gTrackingStreams, this);
    if (gTrackingStreams->empty()) {
        delete gTrackingStreams;
        gTrackingStreams = nullptr;
    }
}

void AStream::SetMode(std::int32_t mode) {
    mode_ = mode;
    if (mode == kWriteMode) {
        header_ = ProgramVersion();
        header_.WriteVersion(*this);
    } else if (mode == kReadMode) {
        // Whatever fails in the header is a bad format.
        kit::CatchFrame(
            [this] {
                header_.ReadVersion(*this);
                if (!ProgramVersion().IsCompatible(header_)) FailBadFormat();
            },
            [] { kit::Raise(3, -996, 7, "", "Bad file format."); });
    }
}

std::int32_t AStream::GetPosition() { return 0; }

std::int32_t AStream::GetSize() { return 0; }

std::int64_t AStream::BytesLeft() { return -1; }

int AStream::WriteBytes(const void*, std::int32_t) { return TickProgress(); }

int AStream::ReadBytes(void*, std::int32_t) { return TickProgress(); }

void AStream::PutBytes(const void* data, std::int32_t count) {
    if (count <= 0) return;
    if (WriteBytes(data, count) == 0) FailWrite();
}

void AStream::GetBytes(void* data, std::int32_t count) {
    if (count <= 0) return;
    if (ReadBytes(data, count) == 0) FailRead();
}

void AStream::FailWrite() {
    // A progress function that stopped the transfer has recorded its reason.
    if (stoppedByProgress_ && !(kit::PendingError() == kit::ErrorRecord{})) ERR_FailSilent();
    kit::Raise(3, -999, 0);
}

void AStream::FailRead() {
    if (stoppedByProgress_ && !(kit::PendingError() == kit::ErrorRecord{})) ERR_FailSilent();
    FailBadFormat();
}

void AStream::FailBadFormat() { kit::Raise(3, -996, 7, "", "Bad file format."); }

void AStream::FailBadEndMark() { kit::Raise(3, -996, 7, "", "Bad file format"); }

void AStream::WriteTextField(const std::string& text, std::size_t width) {
    std::string field(std::max(width, text.size()), '\0');
    std::memcpy(field.data(), text.data(), text.size());
    PutBytes(field.data(), static_cast<std::int32_t>(field.size()));
}

std::string AStream::ReadTextField(std::size_t width) {
    std::string field(width, '\0');
    GetBytes(field.data(), static_cast<std::int32_t>(width));
    field.resize(std::min(field.find('\0'), field.size()));
    return field;
}

// --- writing ------------------------------------------------------------------

AStream& AStream::WriteShort(std::int16_t value) {
    if (binary_ != 0) {
        unsigned char bytes[2];
        StoreLittleEndian(static_cast<std::uint16_t>(value), bytes);
        PutBytes(bytes, 2);
    } else {
        WriteTextField(numtext::PrintInteger(value), kShortField);
    }
    return *this;
}

AStream& AStream::WriteUShort(std::uint16_t value) {
    return WriteShort(static_cast<std::int16_t>(value));
}

AStream& AStream::WriteInt(std::int32_t value) {
    if (binary_ != 0) {
        unsigned char bytes[4];
        StoreLittleEndian(static_cast<std::uint32_t>(value), bytes);
        PutBytes(bytes, 4);
    } else {
        WriteTextField(numtext::PrintInteger(value), kIntField);
    }
    return *this;
}

AStream& AStream::WriteLong(std::int32_t value) { return WriteInt(value); }

AStream& AStream::WriteDouble(double value) {
    if (binary_ != 0) {
        unsigned char bytes[8];
        StoreLittleEndian(std::bit_cast<std::uint64_t>(value), bytes);
        PutBytes(bytes, 8);
    } else {
        WriteTextField(numtext::PrintStreamDouble(value), kDoubleField);
    }
    return *this;
}

AStream& AStream::WriteFiniteDouble(double value) {
    if (!std::isfinite(value)) {
        FailUnopenable(std::string("a number that is not finite (") +
                       (std::isnan(value) ? "nan" : value > 0.0 ? "inf" : "-inf") + ")");
    }
    // In the text sub-mode the largest doubles print with 15 digits as a
    // text beyond the range, which reads as infinity.
    if (binary_ == 0) {
        const std::string text = numtext::PrintStreamDouble(value);
        double back = 0.0;
        if (!ParseDoubleField(text, back) || !std::isfinite(back)) {
            FailUnopenable("a number that its text in the file would make infinite (" +
                           std::string(TrimBlanks(text)) + ")");
        }
    }
    return WriteDouble(value);
}

std::string AStream::WrittenObjectWords() const {
    // The innermost object a person knows, and the next one holding it.
    std::string words;
    for (auto object = writing_.rbegin(); object != writing_.rend(); ++object) {
        const std::string name = (*object)->NameForMessage();
        if (name.empty()) continue;
        if (!words.empty()) return words + " of " + name;
        words = name;
    }
    return words.empty() ? "the project" : words;
}

void AStream::FailUnopenable(const std::string& holds) const {
    std::string text =
        WrittenObjectWords() + " holds " + holds + ": a project file holding it could not be opened again.";
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    kit::Raise(3, -999, 0, text);
}

AStream& AStream::WriteBool(bool value) { return WriteChar(value ? 'T' : 'F'); }

AStream& AStream::WriteChar(char value) {
    PutBytes(&value, 1);
    return *this;
}

AStream& AStream::WriteString(const std::string& text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        FailWrite();
    }
    auto length = static_cast<std::int32_t>(text.size());
    WriteInt(length);
    PutBytes(text.data(), length);
    return *this;
}

AStream& AStream::WriteShortPoint(const AShortPoint& point) {
    return WriteShort(point.x).WriteShort(point.y);
}

AStream& AStream::WriteIntPoint(const AIntPoint& point) {
    return WriteInt(point.x).WriteInt(point.y);
}

AStream& AStream::WriteShortRect(const AShortRect& rect) {
    return WriteShortPoint(rect.origin).WriteShortPoint(rect.extent);
}

AStream& AStream::WriteIntRect(const AIntRect& rect) {
    return WriteIntPoint(rect.origin).WriteIntPoint(rect.extent);
}

AStream& AStream::WriteTag(AStreamTag tag) {
    PutBytes(tag.Bytes(), 4);
    return *this;
}

int AStream::WriteObjectRef(const XSaveable* object) {
    if (object == nullptr) {
        WriteInt(0);
        return 0;
    }
    // Ids come from a running counter, so that the same project saved twice
    // gives the same bytes.
    std::int32_t* inSlot = nullptr;
    if (const std::int32_t written = tables_->WrittenId(object, inSlot); written != 0) {
        WriteInt(written);
        return 0;
    }
    if (lastObjectId_ == std::numeric_limits<std::int32_t>::max()) FailWrite();
    const std::int32_t id = ++lastObjectId_;
    tables_->RecordWritten(object, inSlot, id);
    WriteInt(id);
    return 1;
}

// --- reading ------------------------------------------------------------------

AStream& AStream::ReadShort(std::int16_t& value) {
    if (binary_ != 0) {
        unsigned char bytes[2] = {};
        GetBytes(bytes, 2);
        value = static_cast<std::int16_t>(LoadLittleEndian<std::uint16_t>(bytes));
    } else {
        std::int64_t number = 0;
        if (!ParseIntegerField(ReadTextField(kShortField), std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max(), number)) {
            FailBadFormat();
        }
        value = static_cast<std::int16_t>(number);
    }
    return *this;
}

AStream& AStream::ReadUShort(std::uint16_t& value) {
    std::int16_t stored = 0;
    ReadShort(stored);
    value = static_cast<std::uint16_t>(stored);
    return *this;
}

AStream& AStream::ReadInt(std::int32_t& value) {
    if (binary_ != 0) {
        unsigned char bytes[4] = {};
        GetBytes(bytes, 4);
        value = static_cast<std::int32_t>(LoadLittleEndian<std::uint32_t>(bytes));
    } else {
        std::int64_t number = 0;
        if (!ParseIntegerField(ReadTextField(kIntField), std::numeric_limits<std::int32_t>::min(),
                               std::numeric_limits<std::int32_t>::max(), number)) {
            FailBadFormat();
        }
        value = static_cast<std::int32_t>(number);
    }
    return *this;
}

AStream& AStream::ReadLong(std::int32_t& value) { return ReadInt(value); }

AStream& AStream::ReadDouble(double& value) {
    if (binary_ != 0) {
        unsigned char bytes[8] = {};
        GetBytes(bytes, 8);
        value = std::bit_cast<double>(LoadLittleEndian<std::uint64_t>(bytes));
    } else {
        double number = 0.0;
        if (!ParseDoubleField(ReadTextField(kDoubleField), number)) FailBadFormat();
        value = number;
    }
    return *this;
}

AStream& AStream::ReadBool(bool& value) {
    char stored = 0;
    ReadChar(stored);
    value = stored == 'T';
    return *this;
}

AStream& AStream::ReadChar(char& value) {
    GetBytes(&value, 1);
    return *this;
}

void AStream::ReadTextBody(std::string& text, std::int32_t length) {
    text.clear();
    std::int32_t done = 0;
    while (done < length) {
        std::int32_t piece = std::min(kStringPiece, length - done);
        text.resize(static_cast<std::size_t>(done) + static_cast<std::size_t>(piece));
        GetBytes(text.data() + done, piece);
        done += piece;
    }
}

AStream& AStream::ReadString(std::string& text) {
    text.clear();
    std::int32_t length = 0;
    ReadInt(length);
    std::int64_t left = BytesLeft();
    if (length < 0 || (left >= 0 && length > left)) FailBadFormat();
    ReadTextBody(text, length);
    return *this;
}

AStream& AStream::ReadStringChecked(std::string& text, std::int16_t max, std::int16_t min) {
    text.clear();
    std::int32_t length = 0;
    ReadInt(length);
    auto stored = static_cast<std::uint32_t>(length);
    if (stored < static_cast<std::uint16_t>(min) || stored > static_cast<std::uint16_t>(max)) {
        FailBadFormat();
    }
    std::int64_t left = BytesLeft();
    if (left >= 0 && length > left) FailBadFormat();
    ReadTextBody(text, length);
    return *this;
}

AStream& AStream::ReadShortPoint(AShortPoint& point) { return ReadShort(point.x).ReadShort(point.y); }

AStream& AStream::ReadIntPoint(AIntPoint& point) { return ReadInt(point.x).ReadInt(point.y); }

AStream& AStream::ReadShortRect(AShortRect& rect) {
    return ReadShortPoint(rect.origin).ReadShortPoint(rect.extent);
}

AStream& AStream::ReadIntRect(AIntRect& rect) {
    return ReadIntPoint(rect.origin).ReadIntPoint(rect.extent);
}

AStream& AStream::ReadTag(AStreamTag& tag) {
    char bytes[4] = {};
    GetBytes(bytes, 4);
    tag = AStreamTag::FromBytes(bytes);
    return *this;
}

std::int64_t AStream::MostItemsLeft(std::int32_t bytesEach) {
    assert(bytesEach > 0);
    const std::int64_t left = BytesLeft();
    return left < 0 ? 0 : left / bytesEach;
}

AStream& AStream::ReadCount(std::int32_t& count) {
    ReadInt(count);
    std::int64_t left = BytesLeft();
    if (count < 0 || (left >= 0 && count > left)) FailBadFormat();
    return *this;
}

AStream& AStream::ReadFiniteDouble(double& value) {
    ReadDouble(value);
    if (!std::isfinite(value)) FailBadFormat();
    return *this;
}

int AStream::ReadObjectRef(XSaveable*& object, std::int32_t& id) {
    object = nullptr;
    ReadInt(id);
    if (id == 0) return 0;
    // The object of this id was deleted during the read.
    if (!tables_->forgotten.Empty() && tables_->forgotten.Contains(id)) FailBadFormat();
    XSaveable* const* known = tables_->Find(id);
    if (known == nullptr) return 1;
    object = *known;
    return 0;
}

void AStream::RegisterReadObject(std::int32_t id, XSaveable* object) {
    // Id 0 names no object: a reference never looks it up.
    if (id != 0) tables_->Register(id, object);
}

bool AStream::ClaimObject(const XSaveable* object) {
    if (object == nullptr) return true;
    if (std::ranges::find(tables_->bodies, object) != tables_->bodies.end()) return false;
    const auto [record, isNew] = tables_->FindOrInsertRecord(object, Tables::Record{0, 1});
    if (isNew) return true;
    if (record->claimed != 0) return false;
    record->claimed = 1;
    return true;
}

bool AStream::IsClaimed(const XSaveable* object) const {
    const Tables::Record* record = tables_->FindRecord(object);
    return record != nullptr && record->claimed != 0;
}

std::size_t AStream::CountCreatedObjects() const { return tables_->created; }

void AStream::BeginBody(const XSaveable* object) { tables_->bodies.push_back(object); }

void AStream::RecordCreated(std::int32_t id, XSaveable* object) {
    if (!tracking_) {
        if (gTrackingStreams == nullptr) gTrackingStreams = new std::vector<AStream*>;
        gTrackingStreams->push_back(this);
        tracking_ = true;
    }
    createdOrder_.push_back(object);
    const auto [record, isNew] = tables_->FindOrInsertRecord(object, Tables::Record{id, 0});
    if (isNew) {
        ++tables_->created;
    } else {
        if (record->id == 0) ++tables_->created;
        record->id = id;
    }
}

void AStream::Forget(const XSaveable* object) {
    std::erase(tables_->bodies, object);
    const Tables::Record* record = tables_->FindRecord(object);
    if (record == nullptr) return;
    const std::int32_t id = record->id;
    tables_->EraseRecord(object);
    if (id == 0) return;
    --tables_->created;
    tables_->Unregister(id);
    tables_->forgotten.Insert(id, 0);
}

void AStream::ForgetDeleted(const XSaveable* object) {
    if (gTrackingStreams == nullptr) return;
    for (AStream* stream : *gTrackingStreams) stream->Forget(object);
}

bool AStream::HasUnclaimedObjects() const {
    bool unclaimed = false;
    tables_->ForEachRecord([&](const Tables::Record& record) {
        unclaimed = unclaimed || (record.id != 0 && record.claimed == 0);
    });
    return unclaimed;
}

void AStream::FreeUnclaimedObjects() {
    // In the order made: an object that owns others the way its class
    // knows (a layer the layers below it) goes before them, and whatever
    // one deletion takes with it is forgotten before its turn comes.
    const std::vector<XSaveable*> order = std::exchange(createdOrder_, {});
    for (XSaveable* object : order) {
        const Tables::Record* record = tables_->FindRecord(object);
        if (record == nullptr || record->id == 0 || record->claimed != 0) continue;
        kit::QuietFrame([&] { object->DeleteUnclaimed(); });
    }
    for (XSaveable* object : order) {
        const Tables::Record* record = tables_->FindRecord(object);
        if (record != nullptr && record->id != 0) createdOrder_.push_back(object);
    }
}

void AStream::EndBody(const XSaveable* object) {
    // The innermost body ends first.
    std::vector<const XSaveable*>& bodies = tables_->bodies;
    const auto last = std::ranges::find(bodies.rbegin(), bodies.rend(), object);
    if (last != bodies.rend()) bodies.erase(std::next(last).base());
}

// --- the rest -----------------------------------------------------------------

const AVersion& AStream::GetVersion() const { return header_; }

void AStream::SetProgressCallback(ProgressFunction function, void* data) {
    progress_ = function;
    progressData_ = data;
}

int AStream::TickProgress() {
    stoppedByProgress_ = false;
    if (progress_ == nullptr) return 1;
    int answer = progress_(GetPosition(), progressData_);
    stoppedByProgress_ = answer == 0;
    return answer;
}

void AStream::SetBinary(std::int32_t flag) { binary_ = flag; }

std::int32_t AStream::IsBinary() const { return binary_; }

void* AStream::GetUserValue() const { return userValue_; }

void AStream::SetUserValue(void* value) { userValue_ = value; }

AStreamHelper* AStream::GetHelper() const { return static_cast<AStreamHelper*>(GetUserValue()); }

void AStream::SetHelper(AStreamHelper* helper) { SetUserValue(helper); }

// --- objects ------------------------------------------------------------------

AStream& WriteObjectRef(AStream& stream, XSaveable* object) {
    if (stream.WriteObjectRef(object) == 1) {
        const AStream::WritingScope scope(stream, object);
        stream.WriteTag(object->StreamTag());
        object->Write(stream);
        stream.WriteChar('*');
    }
    return stream;
}

AStream& WriteObject(AStream& stream, XSaveable& object) {
    const AStream::WritingScope scope(stream, &object);
    stream.WriteTag(object.StreamTag());
    object.Write(stream);
    stream.WriteChar('*');
    return stream;
}

AStream& ReadObject(AStream& stream, XSaveable& object) {
    AStreamTag tag;
    stream.ReadTag(tag);
    object.Read(stream);
    char mark = 0;
    stream.ReadChar(mark);
    return stream;
}

namespace streamdetail {

AStream& ReadObjectRefInto(AStream& stream, void* slot, PlaceObject place, bool owned) {
    XSaveable* object = nullptr;
    std::int32_t id = 0;
    if (stream.ReadObjectRef(object, id) == 0) {
        stream.SetLastReferenceCreated(false);
        // An object read before: an owner may take it only when no other
        // owner has, and it is not its own.
        if (owned && !stream.ClaimObject(object)) AStream::FailBadFormat();
        if (!place(object, slot)) AStream::FailBadFormat();
        return stream;
    }
    AStreamTag tag;
    stream.ReadTag(tag);
    object = FindStreamFactory(tag);
    if (!place(object, slot)) {
        delete object;
        AStream::FailBadFormat();
    }
    // Registered before the body, so that the body can refer back to it.
    stream.RegisterReadObject(id, object);
    if (object == nullptr) {
        char mark = 0;
        stream.ReadChar(mark);
        if (mark != '*') AStream::FailBadEndMark();
        stream.SetLastReferenceCreated(true);
        return stream;
    }
    stream.RecordCreated(id, object);
    if (owned) stream.ClaimObject(object);
    kit::CatchFrame(
        [&] {
            stream.BeginBody(object);
            const AScopeGuard bodyRead([&] { stream.EndBody(object); });
            object->Read(stream);
            char mark = 0;
            stream.ReadChar(mark);
            if (mark != '*') AStream::FailBadEndMark();
        },
        [&] {
            // A slot that does not own the half-read object names it no
            // longer: the stream frees it.
            if (!owned) place(nullptr, slot);
            return kit::FrameEnd::Propagate;
        });
    // The body's own references said otherwise.
    stream.SetLastReferenceCreated(true);
    return stream;
}

}  // namespace streamdetail
