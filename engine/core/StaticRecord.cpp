/*
 * Keeps an intrusive linked list of static records, built as their nodes are constructed, and
 * walks it to reset them or list their types.
 */
#include "engine/core/StaticRecord.h"

#include <algorithm>

namespace spy {
namespace {
// Constant-initialised, so it is null before any node's constructor links itself in.
constinit StaticRecords::AutoEntry* g_records = nullptr;
} // namespace

StaticRecords::AutoEntry::AutoEntry(const TypeInfo& (*recordType)(), void (*resetRecord)())
    : type(recordType), reset(resetRecord), next(g_records)
{
    g_records = this;
}

void StaticRecords::ResetAll()
{
    for (AutoEntry* e = g_records; e; e = e->next) e->reset();
}

std::vector<const TypeInfo*> StaticRecords::All()
{
    std::vector<const TypeInfo*> out;
    for (AutoEntry* e = g_records; e; e = e->next) out.push_back(&e->type());
    std::sort(out.begin(), out.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });
    return out;
}

} // namespace spy
