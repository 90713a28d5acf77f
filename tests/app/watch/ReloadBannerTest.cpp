#include <gtest/gtest.h>

#include <string>

#include "app/watch/ReloadBanner.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"

using namespace spy;

// The banner has room for one line: a message of several keeps its first, and a long one is cut
// on a character boundary, so the renderer never gets broken UTF-8.
TEST(ReloadBanner, ShowsOneLineOfValidUtf8WhateverTheMessage)
{
    World world;
    watch::ReloadBanner banner(world);
    std::string cyrillic;
    for (int i = 0; i < 400; ++i) cyrillic += "ж";
    struct Case {
        const char* what;
        std::string line;
        std::string starts;
        std::size_t most;
    } cases[] = {
        {"a short line", "scenes/A.json: malformed JSON", "scenes/A.json: malformed JSON", 29},
        {"several lines", "first line\nsecond line", "first line", 10},
        {"a long line of ASCII", std::string(2000, 'a'), std::string(600, 'a'), 603},
        {"a long line of two-byte letters, cut at an odd byte", "x" + cyrillic, "xжжж", 603},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        banner.Show(c.line);
        EXPECT_TRUE(banner.IsShown());
        const std::string text = banner.Text();
        EXPECT_TRUE(text.starts_with(c.starts)) << text;
        EXPECT_LE(text.size(), c.most);
        EXPECT_EQ(text.find('\n'), std::string::npos);
        EXPECT_TRUE(IsValidUtf8(text));
    }
    banner.Hide();
    EXPECT_FALSE(banner.IsShown());
}
