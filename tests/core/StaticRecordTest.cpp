/*
 * Changes the static fields of a registered record while one world exists, then constructs a
 * second world and expects the initial values back. The fields are process-wide statics and
 * outlive the first world, so it is the start of the next one that has to restore them. The fields
 * listed in the type table are also encoded to JSON, before the change is undone and after.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/content/FieldJson.h"
#include "engine/core/NotificationList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StaticRecord.h"
#include "engine/core/TypeBuilder.h"
#include "engine/core/World.h"
#include "tests/support/TraceComponent.h"

using namespace spy;
using nlohmann::json;

namespace {

/// A static record as game code writes one.
class Tally {
    SPY_RECORD_NAMED(Tally, "Test.Tally")

    static inline float Level = 0.5f;
    static inline std::string Label = "start";
    static inline Handle<SceneObject> Holder;
    static inline NotificationList<float> Changed;

    // Repeats the initializers above; a field left out here would carry its value into the next
    // world.
    static void ResetToInitialValues()
    {
        Level = 0.5f;
        Label = "start";
        Holder = nullptr;
        Changed = {};
    }
};

// Changed is not listed, so it is reset with the others but does not appear among the encoded
// fields.
SPY_DEFINE_TYPE(Tally)
{
    t.StaticField<&Tally::Level>("Level");
    t.StaticField<&Tally::Label>("Label");
    t.StaticField<&Tally::Holder>("Holder");
}

SPY_STATIC_RECORD(Tally)

class Hearer : public Component {
    SPY_TYPE(Hearer, Component)
    int heard = 0;
    void Hear(float) { ++heard; }
};
SPY_DEFINE_TYPE(Hearer) {}

} // namespace

TEST(StaticRecord, EveryNewWorldPutsTheRecordsBackAndTheReportReadsTheirFields)
{
    {
        World first;
        SceneObject* holder = SceneObject::Create("Holder");
        auto* hearer = holder->AddComponent<Hearer>();
        Tally::Level = 0.8f;
        Tally::Label = "changed";
        Tally::Holder = holder;
        Tally::Changed.Subscribe<&Hearer::Hear>(hearer);
        // Static fields belong to no instance, hence the null object pointer.
        json fields = EncodeFields(Tally::StaticType(), nullptr);
        // The handle is encoded as its object's name. Level has to come out as 0.8; 0.8f merely
        // widened to double would be about 0.800000012 and compare unequal.
        EXPECT_EQ(fields, json({{"Level", 0.8}, {"Label", "changed"}, {"Holder", "Holder"}}));
        Tally::Changed.Raise(1.0f);
        EXPECT_EQ(hearer->heard, 1);
    }
    EXPECT_TRUE(Tally::Holder.IsNone()) << "a reference into an ended world reads as none before any reset";

    World second;
    EXPECT_FLOAT_EQ(Tally::Level, 0.5f);
    EXPECT_EQ(Tally::Label, "start");
    EXPECT_EQ(Tally::Changed.Count(), 0u) << "subscribers of the earlier world are gone";
    EXPECT_EQ(EncodeFields(Tally::StaticType(), nullptr)["Holder"], nullptr);

    // Other records may be registered in the same program, so the test looks for Tally instead of
    // comparing the whole list.
    std::vector<const TypeInfo*> all = StaticRecords::All();
    EXPECT_NE(std::find(all.begin(), all.end(), &Tally::StaticType()), all.end());
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; }));
}
