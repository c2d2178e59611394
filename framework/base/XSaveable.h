// The mixin of every object that the object stream stores, its four-byte
// class tags and the factories that make objects from tags.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class AObjectPool;
class AStream;

// A four-byte class tag, compared byte by byte and stored in the order of
// its text ("grpl" is the bytes g, r, p, l).
class AStreamTag {
public:
    constexpr AStreamTag() : bytes_{'?', '?', '?', '?'} {}
    // From a four-character literal: AStreamTag("grpl").
    constexpr AStreamTag(const char (&text)[5]) : bytes_{text[0], text[1], text[2], text[3]} {}
    static AStreamTag FromBytes(const char* four);

    const char* Bytes() const { return bytes_.data(); }
    std::string Text() const { return std::string(bytes_.data(), bytes_.size()); }
    bool operator==(const AStreamTag&) const = default;

private:
    std::array<char, 4> bytes_;
};

class XSaveable {
public:
    // A stream that is reading forgets the object (AStream::ForgetDeleted).
    virtual ~XSaveable();

    // Writes the object's body.  The base writes nothing.
    virtual void Write(AStream& stream);
    // Reads the body into the existing object.  The base reads nothing.
    virtual void Read(AStream& stream);
    // The class tag; "????" in the base, which no factory answers.
    virtual AStreamTag StreamTag() const;
    // Frees an object that a failed read brought in and that no owner
    // claimed.  The base deletes it; an object that something else holds
    // all the same (a layer in a tree of layers) leaves itself to that.
    virtual void DeleteUnclaimed();
    // The pool whose slot holds the whole object, or null for an object from
    // the heap: streams keep what they know of pooled objects by slot.
    virtual const AObjectPool* SlotPool() const;
    // The words by which a person knows the object ("the contour "Lake"",
    // "the layer "Density""), for a message about it; empty (the base) for
    // an object that is part of another.
    virtual std::string NameForMessage() const;
};

// A factory makes a new object of its class with default contents and hands
// back its saveable part (or null, for tags that stand for no object).
using AStreamFactory = XSaveable* (*)();

// Appends the pair to the global factory list; static initialisers call it.
// Answers 1, so that it can initialise a static registrar.
int RegisterStreamFactory(AStreamFactory factory, AStreamTag tag);

// The object made by the first factory registered under the tag, or null
// when no factory has the tag.
XSaveable* FindStreamFactory(AStreamTag tag);
