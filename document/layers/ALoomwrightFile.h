// The program's file object: an AFile set up for one kind of file, which
// decides the file dialogs' filters, the creator and type codes of files
// that are created and the extension added to a name typed without one.
#pragma once

#include <cstdint>

#include "framework/AFile.h"

class ALoomwrightFile : public AFile {
public:
    // The kinds; any other number behaves as kAnyText.
    static constexpr std::int32_t kProject = 0;
    static constexpr std::int32_t kLayerExport = 1;
    static constexpr std::int32_t kTemplate = 2;
    static constexpr std::int32_t kAnyFile = 3;
    static constexpr std::int32_t kDXF = 4;
    static constexpr std::int32_t kAnyText = 5;
    static constexpr std::int32_t kGlobalVariables = 6;

    explicit ALoomwrightFile(std::int32_t kind);

    // The kind of file a command asks for.
    static std::int32_t KindForCommand(std::int32_t number);
};
