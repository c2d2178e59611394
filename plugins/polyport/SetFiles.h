// The files of one shapefile set written the safe way: each member into a
// temporary file beside its final name, and only when every member is
// whole do they all take the place of the set of that name.  A failure
// leaves the old set as it was and says which file failed and why.
#pragma once

#include "plugins/polyport/ShapeStream.h"

#include <memory>
#include <string>
#include <vector>

class SetFiles {
public:
    // The set "<path>.shp", "<path>.shx", ...: `path` is the folder and the
    // set's name without an extension.
    explicit SetFiles(std::string path);
    // Removes the temporary files of a set that was not put in place.
    ~SetFiles();
    SetFiles(const SetFiles&) = delete;
    SetFiles& operator=(const SetFiles&) = delete;

    // A stream writing the member of the extension (".shp", lower case);
    // null when its temporary file cannot be made (Failure() says why).
    ShapeStream* Open(const std::string& extension);
    // Closes the member's stream; false when any write of it failed.
    bool Close(ShapeStream* stream);
    // Puts every member in place, then removes the other members of the set
    // of the same name (its extensions in another letter case, and the
    // index, projection and code page files that this set no longer has);
    // false when a member could not be put in place.
    bool Commit();

    // "Couldn't write \"<file>\": <the system's reason>." of the first
    // failure; empty while none.
    const std::string& Failure() const { return failure_; }
    // The final name of a member.
    std::string MemberPath(const std::string& extension) const { return path_ + extension; }

private:
    struct Member {
        std::string extension;
        std::string temporary;
        std::unique_ptr<ShapeStream> stream;
        bool whole = false;
    };
    void Fail(const std::string& file, int error);

    std::string path_;
    std::vector<Member> members_;
    std::string failure_;
    bool committed_ = false;
};
