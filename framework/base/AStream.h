// The binary object stream: typed values and objects in the text or binary
// sub-mode, after a header that carries the writer's version.
//
// Every read is checked: a short read, a malformed text field, a length or
// count that cannot be right, a wrong end mark or an object of the wrong
// class raises severity 3, code -996, message 7 through the error frames.
// Every write is checked too: bytes that the sink refuses raise an error, so
// that a save never ends as if it had succeeded.
#pragma once

#include "framework/base/AObject.h"
#include "framework/base/AVersion.h"
#include "framework/base/XSaveable.h"
#include "kit/core/err.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AShortPoint {
    std::int16_t x = 0;
    std::int16_t y = 0;
    bool operator==(const AShortPoint&) const = default;
};

struct AIntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const AIntPoint&) const = default;
};

// Two points: the origin and the extent.
struct AShortRect {
    AShortPoint origin;
    AShortPoint extent;
    bool operator==(const AShortRect&) const = default;
};

struct AIntRect {
    AIntPoint origin;
    AIntPoint extent;
    bool operator==(const AIntRect&) const = default;
};

class AStream;
namespace streamdetail {
// Stores the object (or null) into the slot when it is of the slot's class;
// false when it is not.
using PlaceObject = bool (*)(XSaveable* object, void* slot);
// With `owned` the reader takes the object: a second owner of one object
// fails as a bad file format.
AStream& ReadObjectRefInto(AStream& stream, void* slot, PlaceObject place, bool owned = false);
}  // namespace streamdetail

// The base of the helper object that a stream carries for the objects written
// and read through it (the project keeps its document there).
class AStreamHelper : public AObject {};

class AStream : public AObject {
public:
    enum Mode : std::int32_t { kNoMode = 0, kReadMode = 1, kWriteMode = 2 };

    // Called before every transfer with the position and the data word; a
    // transfer goes on only when it answers nonzero.
    using ProgressFunction = int (*)(std::int32_t position, void* data);

    AStream(const AStream&) = delete;
    AStream& operator=(const AStream&) = delete;
    ~AStream() override;

    // Bytes transferred so far, and the stream's size; both 0 here.
    virtual std::int32_t GetPosition();
    virtual std::int32_t GetSize();
    // How many more items of at least `bytesEach` bytes the stream can hold
    // (0 when it cannot tell): room for what a count read from a file
    // announces is sized by this, never by the count alone.
    std::int64_t MostItemsLeft(std::int32_t bytesEach);

    // The byte transfers: nonzero when all the bytes went through.  Here they
    // only tick the progress function and answer its answer.
    virtual int WriteBytes(const void* data, std::int32_t count);

    virtual AStream& WriteDouble(double value);
    virtual AStream& WriteIntRect(const AIntRect& rect);
    virtual AStream& WriteShortRect(const AShortRect& rect);
    virtual AStream& WriteChar(char value);
    virtual AStream& WriteString(const std::string& text);
    virtual AStream& WriteIntPoint(const AIntPoint& point);
    virtual AStream& WriteShortPoint(const AShortPoint& point);
    virtual AStream& WriteLong(std::int32_t value);
    virtual AStream& WriteUShort(std::uint16_t value);
    virtual AStream& WriteInt(std::int32_t value);
    virtual AStream& WriteShort(std::int16_t value);
    virtual AStream& WriteBool(bool value);
    // Writes the object's id (0 for none).  Answers 1 when the object was not
    // written to this stream before; it is then recorded as written, and the
    // caller writes its tag, body and end mark.
    virtual int WriteObjectRef(const XSaveable* object);

    virtual int ReadBytes(void* data, std::int32_t count);

    virtual AStream& ReadDouble(double& value);
    virtual AStream& ReadIntRect(AIntRect& rect);
    virtual AStream& ReadShortRect(AShortRect& rect);
    virtual AStream& ReadChar(char& value);
    // Empties the text, then fills it with exactly the stored bytes.
    virtual AStream& ReadString(std::string& text);
    virtual AStream& ReadIntPoint(AIntPoint& point);
    virtual AStream& ReadShortPoint(AShortPoint& point);
    virtual AStream& ReadLong(std::int32_t& value);
    virtual AStream& ReadUShort(std::uint16_t& value);
    virtual AStream& ReadInt(std::int32_t& value);
    virtual AStream& ReadShort(std::int16_t& value);
    // True only for the byte "T".
    virtual AStream& ReadBool(bool& value);
    // Like ReadString, but the stored length, taken as unsigned, must lie
    // between min and max; otherwise the read fails before the text.
    virtual AStream& ReadStringChecked(std::string& text, std::int16_t max, std::int16_t min);
    // Reads an id.  Answers 0 with the object null (id 0) or the object read
    // before under that id; answers 1 with the object null for a new id.
    virtual int ReadObjectRef(XSaveable*& object, std::int32_t& id);
    virtual void RegisterReadObject(std::int32_t id, XSaveable* object);
    // Whether the last reference read brought in a new object (its body
    // followed) rather than naming one read before or none.
    bool LastReferenceCreated() const { return lastReferenceCreated_; }
    void SetLastReferenceCreated(bool created) { lastReferenceCreated_ = created; }
    // An owner takes the object read: false when another owner has taken it
    // already, or when it is the object whose body is being read (it would
    // own itself).  Owners read through ReadOwnedObjectRef; an owner that
    // takes objects another way (a mesh the nodes of its elements) claims
    // them here.
    bool ClaimObject(const XSaveable* object);
    bool IsClaimed(const XSaveable* object) const;

    // What a read brought in.  The stream records every object that a
    // reference made; when the outermost reference read fails, the objects
    // that no owner claimed are freed (XSaveable::DeleteUnclaimed), each
    // once, and claimed ones are left to their owners.  An object deleted
    // while the stream lives is forgotten: nothing frees it again, and a
    // later reference to its id fails as a bad file format.
    void FreeUnclaimedObjects();
    // The objects that references made and that are still alive.
    std::size_t CountCreatedObjects() const;
    // Whether one of them is claimed by no owner.
    bool HasUnclaimedObjects() const;
    // Called by every saveable object as it is deleted.
    static void ForgetDeleted(const XSaveable* object);

    // Reference reads in progress: the outermost one answers for what the
    // read brought in.
    class ReferenceScope {
    public:
        explicit ReferenceScope(AStream& stream) : stream_(stream) { ++stream_.referenceDepth_; }
        ~ReferenceScope() { --stream_.referenceDepth_; }
        ReferenceScope(const ReferenceScope&) = delete;
        ReferenceScope& operator=(const ReferenceScope&) = delete;
        bool Outermost() const { return stream_.referenceDepth_ == 1; }

    private:
        AStream& stream_;
    };
    // The objects whose bodies are being read, innermost last.
    void BeginBody(const XSaveable* object);
    void EndBody(const XSaveable* object);

    // The header: the program's version when writing, the stored one when
    // reading.  Readers gate fields on its data version.
    virtual const AVersion& GetVersion() const;

    virtual void SetProgressCallback(ProgressFunction function, void* data);
    // Calls the progress function with the position; 1 when none is set.
    virtual int TickProgress();

    // Sub-mode of the values that follow: 0 text, nonzero binary.
    virtual void SetBinary(std::int32_t flag);
    virtual std::int32_t IsBinary() const;

    // A word kept for the caller; the project keeps its stream helper here.
    virtual void* GetUserValue() const;
    virtual void SetUserValue(void* value);
    AStreamHelper* GetHelper() const;
    void SetHelper(AStreamHelper* helper);

    std::int32_t GetMode() const { return mode_; }

    // Reads a count of items that follow: a negative count, or one larger
    // than the bytes left, fails.
    AStream& ReadCount(std::int32_t& count);

    // Reads a double that later code turns into integers, counts or
    // pixels: NaN and the infinities fail as a bad file format.
    AStream& ReadFiniteDouble(double& value);
    // Writes a double that the reader takes only when it is finite
    // (ReadFiniteDouble, or a value its reader checks so): NaN and the
    // infinities fail the write (FailUnopenable), so that no save writes a
    // file that cannot be opened again.
    AStream& WriteFiniteDouble(double value);
    // Fails a write that would make a file the reader refuses: severity 3,
    // code -999, and as the first argument the words that name the object
    // being written (its innermost object that a person knows, and the one
    // holding that) and what it holds: "The contour "Lake" of the layer
    // "Density" holds a number that is not finite (inf): ...".
    [[noreturn]] void FailUnopenable(const std::string& holds) const;
    // The words that name the object being written, as FailUnopenable
    // gives them ("the project" when none has a name).
    std::string WrittenObjectWords() const;

    // The objects whose bodies are being written, innermost last.
    class WritingScope {
    public:
        WritingScope(AStream& stream, const XSaveable* object) : stream_(stream) {
            stream_.writing_.push_back(object);
        }
        ~WritingScope() { stream_.writing_.pop_back(); }
        WritingScope(const WritingScope&) = delete;
        WritingScope& operator=(const WritingScope&) = delete;

    private:
        AStream& stream_;
    };

    // The stream tag of an object record, as four raw bytes.
    AStream& WriteTag(AStreamTag tag);
    AStream& ReadTag(AStreamTag& tag);

    // Severity 3, code -996, message 7 with "Bad file format." as "@2".
    [[noreturn]] static void FailBadFormat();
    // The same with "Bad file format" (no period): a wrong end mark.
    [[noreturn]] static void FailBadEndMark();

protected:
    AStream();

    // Called once by the concrete stream's constructor.  Writing copies the
    // program's version into the header and writes it; reading reads the
    // header and refuses a stream that this program cannot read.
    void SetMode(std::int32_t mode);

    // Bytes that can still be read, or -1 when the stream does not know.
    virtual std::int64_t BytesLeft();

    // Transfers that raise when the bytes do not go through.
    void PutBytes(const void* data, std::int32_t count);
    void GetBytes(void* data, std::int32_t count);
    [[noreturn]] void FailWrite();
    [[noreturn]] void FailRead();

    // Whether the last tick of the progress function stopped a transfer.
    bool StoppedByProgress() const { return stoppedByProgress_; }

private:
    void WriteTextField(const std::string& text, std::size_t width);
    std::string ReadTextField(std::size_t width);
    void ReadTextBody(std::string& text, std::int32_t length);

    AVersion header_;
    // The tables of the objects written and read, flat arrays that cost
    // nothing per object beyond their entries (in AStream.cpp).
    struct Tables;
    std::unique_ptr<Tables> tables_;
    bool lastReferenceCreated_ = false;
    void RecordCreated(std::int32_t id, XSaveable* object);
    void Forget(const XSaveable* object);
    friend AStream& streamdetail::ReadObjectRefInto(AStream&, void*, streamdetail::PlaceObject, bool);
    // The objects that references made, in the order made (entries of
    // deleted objects are skipped).
    std::vector<XSaveable*> createdOrder_;
    std::vector<const XSaveable*> writing_;
    bool tracking_ = false;
    std::int32_t referenceDepth_ = 0;
    std::int32_t mode_ = kNoMode;
    ProgressFunction progress_ = nullptr;
    void* progressData_ = nullptr;
    std::int32_t binary_ = 0;
    void* userValue_ = nullptr;
    std::int32_t lastObjectId_ = 0;
    bool stoppedByProgress_ = false;
};

// Writes an object by reference: its id, and at its first occurrence in the
// stream its tag, its body and the end mark "*".  Null writes the id 0.
AStream& WriteObjectRef(AStream& stream, XSaveable* object);

// Writes an embedded object: tag, body and "*", no id.
AStream& WriteObject(AStream& stream, XSaveable& object);

// Reads an embedded object into an existing object: the tag and the end mark
// are read but not compared.
AStream& ReadObject(AStream& stream, XSaveable& object);

namespace streamdetail {

template <class T>
bool PlaceTyped(XSaveable* object, void* where) {
    T*& target = *static_cast<T**>(where);
    if (object == nullptr) {
        target = nullptr;
        return true;
    }
    T* typed = dynamic_cast<T*>(object);
    if (typed == nullptr) return false;
    target = typed;
    return true;
}
}  // namespace streamdetail

// Runs reads as one read (a reference, or the records of a whole project):
// when the outermost such read fails, the objects that it brought in and
// that no owner claimed are freed before the error goes on.
template <class Body>
void ReadAsWhole(AStream& stream, Body&& body) {
    const AStream::ReferenceScope scope(stream);
    if (!scope.Outermost()) {
        body();
        return;
    }
    kit::CatchFrame(body, [&] {
        stream.FreeUnclaimedObjects();
        return kit::FrameEnd::Propagate;
    });
}

// Reads an object by reference into the slot.  A new object is made by the
// factory of its tag and registered before its body is read, so that a
// reference back to it from inside its body resolves; an unknown tag gives
// null.  An object that is not a T fails as a bad file format.  The slot
// does not own what it names: a new object belongs to the owner that claims
// it later in the stream, and one whose body fails is the stream's to free
// (the slot is null again).  A caller that keeps what a reference brought
// in reads it through ReadOwnedObjectRef or claims it (AStream::ClaimObject).
template <class T>
AStream& ReadObjectRef(AStream& stream, T*& slot) {
    ReadAsWhole(stream,
                              [&] { streamdetail::ReadObjectRefInto(stream, &slot, &streamdetail::PlaceTyped<T>); });
    return stream;
}

// Reads by reference an object that the slot's holder owns: an object that
// another owner took already (a damaged file naming one object twice), or
// that would own itself, fails as a bad file format and stays out of the
// slot.  When the object's body fails, the half-read object stays in the
// slot for its holder to free.
template <class T>
AStream& ReadOwnedObjectRef(AStream& stream, T*& slot) {
    ReadAsWhole(
        stream, [&] { streamdetail::ReadObjectRefInto(stream, &slot, &streamdetail::PlaceTyped<T>, true); });
    return stream;
}

// The same for a holder that keeps the object only once it is read: when
// the body of a new object fails, the half-read object goes to `orphan`
// (which deletes it unless something else already holds it), the slot is
// null again and the error passes on: a damaged file leaves nothing behind.
template <class T, class Orphan>
AStream& ReadOwnedObjectRef(AStream& stream, T*& slot, Orphan orphan) {
    slot = nullptr;
    // The orphan goes first, while what it may still name is alive.
    ReadAsWhole(stream, [&] {
        kit::CatchFrame([&] { streamdetail::ReadObjectRefInto(stream, &slot, &streamdetail::PlaceTyped<T>, true); },
                        [&] {
                            T* half = slot;
                            slot = nullptr;
                            if (half != nullptr) orphan(half);
                            return kit::FrameEnd::Propagate;
                        });
    });
    return stream;
}

