// The encodings of the texts of DBF tables: the code page that a set
// declares (its ".cpg" file, else the language driver byte of the table's
// header), text turned into UTF-8, which the program holds, and UTF-8 cut
// to a number of bytes without splitting a character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace textencoding {

// What a set says of its texts.  An empty name: nothing is declared.
struct Encoding {
    // "UTF-8", "ISO-8859-1", "CP1252", or another iconv name.
    std::string name;
    bool IsDeclared() const { return !name.empty(); }
};

// The encoding of a ".cpg" file's text ("UTF-8", "1252", "ANSI 1252",
// "ISO-8859-1" ...); nothing declared for an empty or unknown text.
Encoding FromCodePageText(std::string_view text);
// The encoding of a DBF language driver byte (0x57: ANSI Windows-1252 ...);
// nothing declared for 0 and unknown bytes.
Encoding FromLanguageDriver(std::uint8_t id);

// Whether the bytes are well-formed UTF-8.
bool IsUtf8(std::string_view text);
// The bytes as UTF-8.  Without a declared encoding, text that is UTF-8
// already stays as it is and any other is read as Windows-1252 (of which
// Latin-1 is a part).  Bytes that the encoding cannot read become U+FFFD.
std::string ToUtf8(std::string_view bytes, const Encoding& encoding);
// At most `bytes` bytes of UTF-8 text, cut before a character that would
// not fit whole.
std::string CutUtf8(std::string_view text, std::size_t bytes);

}  // namespace textencoding
