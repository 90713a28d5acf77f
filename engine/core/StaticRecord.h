#pragma once

#include <vector>

#include "engine/core/TypeInfo.h"

namespace spy {

/// App-run static records: classes of static members only, whose state belongs to the run of
/// the app rather than to a scene (the level framework's settings, the drag in progress). A
/// record declares its members in a field table (SPY_RECORD, each member with StaticField),
/// gives a static ResetToInitialValues() that puts every member back to the value it has when
/// the app starts, and registers itself with SPY_STATIC_RECORD in its .cpp.
///
/// Every world resets every record when it is created, so each test and scenario run starts
/// from the same state however many ran before it in the process. The references a record
/// holds are handles, so a target of an earlier world reads as none.
class StaticRecords {
public:
    /// Notes a record on the list; called from static initialisers, so it only links a node.
    struct AutoEntry {
        const TypeInfo& (*type)();
        void (*reset)();
        AutoEntry* next;
        AutoEntry(const TypeInfo& (*recordType)(), void (*resetRecord)());
    };

    /// Puts every registered record back to its initial values.
    static void ResetAll();
    /// Every registered record's field table, sorted by type name.
    static std::vector<const TypeInfo*> All();
};

} // namespace spy

/// Registers a static record (see StaticRecords). Use it in the record's .cpp, in its namespace.
#define SPY_STATIC_RECORD(Class)                                                                                       \
    static ::spy::StaticRecords::AutoEntry spyStaticRecord##Class{&Class::StaticType, &Class::ResetToInitialValues};
