/*
 * Runs a table of byte strings through EscapeInvalidUtf8 and IsValidUtf8. Valid sequences come
 * back unchanged, while each byte outside one is replaced by a backslash, an x and two lower-case
 * hex digits.
 */
#include "engine/core/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace spy {
namespace {

TEST(Utf8Test, InvalidBytesAreEscapedOneByOneAndValidTextIsKept)
{
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
    };
    // In the last row e2 82 calls for a third byte, but d0 begins another character. Only the
    // first two are escaped, and d0 90 is kept whole.
    const Case cases[] = {
        {"empty", "", ""},
        {"ascii with a NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"cyrillic", "Сыщик", "Сыщик"},
        {"largest code points of each length", "\x7f\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf",
         "\x7f\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf"},
        {"a backslash stays as it is", "\\x41", "\\x41"},
        {"stray continuation byte", "a\x80z", "a\\x80z"},
        {"bytes that never occur", "\xc0\xc1\xf5\xff", "\\xc0\\xc1\\xf5\\xff"},
        {"overlong two-byte form", "\xc0\xaf", "\\xc0\\xaf"},
        {"overlong three-byte form", "\xe0\x9f\xbf", "\\xe0\\x9f\\xbf"},
        {"overlong four-byte form", "\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf"},
        {"surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"sequence cut short by the end", "ok\xe2\x82", "ok\\xe2\\x82"},
        {"sequence cut short by a good character", "\xe2\x82\xd0\x90", "\\xe2\\x82\xd0\x90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscapeInvalidUtf8(c.text), c.escaped);
        // A text is valid exactly when escaping leaves it unchanged, so the table needs no
        // separate flag.
        EXPECT_EQ(IsValidUtf8(c.text), c.text == c.escaped);
        EXPECT_TRUE(IsValidUtf8(EscapeInvalidUtf8(c.text)));
    }
}

} // namespace
} // namespace spy
