/*
 * Replays short scripts of adds and removes on a dictionary and compares the order ForEach then
 * gives, joined into one string. A second test asks the lookups, counts and positions directly,
 * with a refused double add and a repeated removal among its steps. Each case builds its own
 * dictionary, so no state carries over.
 */
#include <gtest/gtest.h>

#include "game/Scripts/Core/Model/TargetDictionary.h"

using Scripts::Core::Model::TargetDictionary;

namespace {

// A space follows every entry, the last one too, so the expected strings end in a space.
std::string Order(const TargetDictionary<int>& d)
{
    std::string out;
    d.ForEach([&](const std::string& key, int value) { out += key + std::to_string(value) + " "; });
    return out;
}

} // namespace

TEST(TargetDictionary, EntriesKeepInsertionOrderAndTheLastFreedPositionIsTakenFirst)
{
    struct Case {
        const char* name;
        std::vector<std::string> steps; // "+k" adds k, "-k" removes k
        const char* order;
    } cases[] = {
        {"insertion order", {"+a", "+b", "+c"}, "a1 b2 c3 "},
        {"an addition after a removal takes the freed place", {"+a", "+b", "+c", "-b", "+d"}, "a1 d5 c3 "},
        {"the place freed last goes first", {"+a", "+b", "+c", "-a", "-c", "+d", "+e"}, "e7 b2 d6 "},
        {"with no place free it goes to the end", {"+a", "+b", "-a", "+c", "+d"}, "c4 b2 d5 "},
        {"a removal of a missing key frees nothing", {"+a", "-x", "+b"}, "a1 b3 "},
        {"a key added twice keeps its first entry", {"+a", "+a", "+b"}, "a1 b3 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetDictionary<int> d;
        int n = 0;
        for (const std::string& step : c.steps) {
            // Removals and refused adds use up a number too, so a value names the step that stored
            // it: in the third case d comes at step 6 and takes c's place, freed last, and e at
            // step 7 takes a's.
            ++n;
            std::string key = step.substr(1);
            if (step[0] == '+')
                d.Add(key, n);
            else
                d.Remove(key);
        }
        EXPECT_EQ(Order(d), c.order);
    }
}

TEST(TargetDictionary, LookupsCountsAndPositions)
{
    TargetDictionary<int> d;
    EXPECT_TRUE(d.Add("a", 1));
    EXPECT_TRUE(d.Add("b", 2));
    EXPECT_FALSE(d.Add("a", 9));
    EXPECT_EQ(d.Count(), 2u);
    ASSERT_NE(d.Find("b"), nullptr);
    EXPECT_EQ(*d.Find("b"), 2);
    EXPECT_EQ(d.Find("z"), nullptr);
    EXPECT_TRUE(d.Remove("a"));
    EXPECT_FALSE(d.Remove("a"));
    EXPECT_FALSE(d.Contains("a"));
    EXPECT_EQ(d.Count(), 1u);
    ASSERT_NE(d.KeyAt(0), nullptr);
    EXPECT_EQ(*d.KeyAt(0), "b") << "positions count entries, not freed places";
    EXPECT_EQ(d.KeyAt(1), nullptr);
}
