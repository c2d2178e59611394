// The root class of the program's objects: a flags word and dependency
// notification.  Any object can have dependents; when it calls Changed, every
// object reachable through dependents receives Update once.
#pragma once

#include <cstdint>

class ADependencyManager;

// The data word that travels with a change code.  Its meaning belongs to the
// code: a number, a flag, or a pointer to an object (see AsChangeData).
using AChangeData = std::intptr_t;

template <class T>
inline AChangeData AsChangeData(T* object) {
    return reinterpret_cast<AChangeData>(object);
}

template <class T>
inline T* ChangeDataAs(AChangeData data) {
    return reinterpret_cast<T*>(data);
}

class AObject {
public:
    // Flag bit 0: the object never has dependents and is never a dependent;
    // destroying it does not consult the dependency manager.  The other
    // bits belong to the subclasses (bit 1 is a node's fixed flag).
    static constexpr std::uint32_t kNoDependents = 1u;

    AObject() = default;
    // Copies carry the flags word only; dependents are never copied.
    AObject(const AObject& other) : fFlags(other.fFlags) {}
    AObject& operator=(const AObject& other) {
        fFlags = other.fFlags;
        return *this;
    }
    virtual ~AObject();

    // A four-character code packed into 32 bits; four blanks here.
    virtual std::uint32_t TypeCode() const;

    virtual void AddDependent(AObject* dependent);
    virtual void RemoveDependent(AObject* dependent);
    // Tells every object reachable through dependents, each once, that this
    // object changed.  The object itself is never told.
    virtual void Changed(std::int32_t what, AChangeData data = 0);
    // Reaction of a dependent; `sender` is the object that changed.
    virtual void Update(std::int32_t what, AObject* sender, AChangeData data);
    virtual void ForgetDependencies();
    virtual bool MayHaveDependents() const;
    // The manager that keeps this object's dependents, or null for none.
    virtual ADependencyManager* DependencyManager() const;

    std::uint32_t GetFlags() const { return fFlags; }
    void SetFlags(std::uint32_t flags) { fFlags = flags; }

protected:
    std::uint32_t fFlags = 0;
};

// Packs four characters into a type code, first character in the high byte.
constexpr std::uint32_t MakeTypeCode(char a, char b, char c, char d) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d));
}
