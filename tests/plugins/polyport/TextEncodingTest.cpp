// The code pages that sets declare, and their texts as the UTF-8 that the
// program holds.
#include "plugins/polyport/DbfTable.h"
#include "plugins/polyport/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using textencoding::CutUtf8;
using textencoding::Encoding;
using textencoding::FromCodePageText;
using textencoding::FromLanguageDriver;
using textencoding::ToUtf8;

// Each row pairs a text that declares a code page with the name it must resolve to. Several
// spellings lead to one name, as "88591" and "ISO-8859-1" do, and the line break after "utf8" must
// not spoil the match. A page that is not known yields an empty name rather than a nearby guess.
TEST(TextEncoding, CodePageFilesAndLanguageDriversNameTheirEncoding) {
    const struct {
        const char* text;
        const char* name;
    } files[] = {
        {"UTF-8", "UTF-8"},         {"utf8\r\n", "UTF-8"},     {"65001", "UTF-8"},       {"ISO-8859-1", "ISO-8859-1"},
        {"88591", "ISO-8859-1"},    {"1252", "CP1252"},        {"ANSI 1252", "CP1252"},  {"Windows-1250", "CP1250"},
        {"88592", "ISO-8859-2"},    {"850", "CP850"},          {"", ""},                 {"no such page", ""},
    };
    for (const auto& f : files) EXPECT_EQ(FromCodePageText(f.text).name, f.name) << f.text;
    EXPECT_EQ(FromLanguageDriver(0x57).name, "CP1252");
    EXPECT_EQ(FromLanguageDriver(0x03).name, "CP1252");
    EXPECT_EQ(FromLanguageDriver(0xC9).name, "CP1251");
    // Driver byte 0 declares nothing, so the caller has to fall back as for a set without a code
    // page.
    EXPECT_FALSE(FromLanguageDriver(0).IsDeclared());
}

TEST(TextEncoding, TextsBecomeUtf8FromWhatIsDeclared) {
    // The euro sign tells Windows-1252 from ISO-8859-1: byte 0x80 is the euro only in the former,
    // so the ISO-8859-1 row leaves it out.
    const std::string mueller = "M\u00fcller \u20ac";  // "Müller €"
    const struct {
        // The literal after \xff is split because a hex escape runs on over every hex digit, and
        // the b would become part of it.
        std::string bytes;
        const char* encoding;
        std::string text;
    } cases[] = {
        {"M\xfcller \x80", "CP1252", mueller},
        {"M\xfcller", "ISO-8859-1", "M\u00fcller"},
        {"M\x81ller", "CP850", "M\u00fcller"},
        {"\xcf\xf0\xe8", "CP1251", "\u041f\u0440\u0438"},
        {mueller, "UTF-8", mueller},
        // Nothing declared: UTF-8 stays, anything else is Windows-1252.
        {mueller, "", mueller},
        {"M\xfcller \x80", "", mueller},
        // Ill-formed UTF-8 where UTF-8 is declared.
        {"a\xff" "b", "UTF-8", "a\ufffd" "b"},
        {"plain", "CP1251", "plain"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.bytes, Encoding{c.encoding}), c.text) << c.encoding << " " << c.text;
}

TEST(TextEncoding, Utf8IsCutBeforeACharacterThatDoesNotFit) {
    // The sharp s takes bytes 5 and 6, so a limit of 5 falls inside it and leaves four bytes,
    // while 6 keeps it whole.
    EXPECT_EQ(CutUtf8("Stra\u00dfe", 5), "Stra");
    EXPECT_EQ(CutUtf8("Stra\u00dfe", 6), "Stra\u00df");
    EXPECT_EQ(CutUtf8("\u20ac\u20ac", 4), "\u20ac");
    EXPECT_EQ(CutUtf8("short", 10), "short");
    // A field name of ten bytes at most, never half a character, counted
    // up within the ten.
    std::vector<DbfField> earlier(1);
    // "Pegelstan" is nine bytes and the umlaut would fill bytes 10 and 11, so the name stops at
    // nine.
    earlier[0].name = DbfTable::UniqueFieldName("Pegelstan\u00e4nde", {});
    EXPECT_EQ(earlier[0].name, "Pegelstan");
    // The taken name gets a 1, which makes exactly ten bytes.
    EXPECT_EQ(DbfTable::UniqueFieldName("Pegelstan\u00e4nde", earlier), "Pegelstan1");
    EXPECT_EQ(DbfTable::UniqueFieldName("Gr\u00fcndwasser", {}), "Gr\u00fcndwass");
}

}  // namespace
