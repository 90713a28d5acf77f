#pragma once

#include <algorithm>
#include <memory>
#include <vector>

namespace spy::detail {

/// The storage behind notification lists and UI events: an ordered list that a raise can walk
/// while callbacks change it. A raise walks the entries as they stood when it began; a change
/// made meanwhile copies the list first (the only time raising allocates).
template <class Entry>
class CallbackList {
public:
    void Add(const Entry& entry)
    {
        Own();
        m_entries->push_back(entry);
    }

    /// Removes the most recently added equal entry; false if there is none.
    bool RemoveLast(const Entry& entry)
    {
        if (!m_entries) return false;
        for (std::size_t i = m_entries->size(); i-- > 0;) {
            if ((*m_entries)[i] == entry) {
                Own();
                m_entries->erase(m_entries->begin() + static_cast<std::ptrdiff_t>(i));
                return true;
            }
        }
        return false;
    }

    /// Removes every entry for which `match(entry)` holds; a raise under way still walks them all.
    template <class Pred>
    void RemoveIf(Pred match)
    {
        if (!m_entries || std::none_of(m_entries->begin(), m_entries->end(), match)) return;
        Own();
        std::erase_if(*m_entries, match);
    }

    /// Drops entries for which `dead(entry)` holds, unless a raise is walking the list.
    template <class Pred>
    void Prune(Pred dead)
    {
        if (!m_entries || m_entries.use_count() > 1) return;
        std::erase_if(*m_entries, dead);
    }

    /// The entries as they stand now; a raise walks this and keeps it alive while it does.
    std::shared_ptr<const std::vector<Entry>> Snapshot() const { return m_entries; }

    std::size_t Count() const { return m_entries ? m_entries->size() : 0; }
    const Entry& At(std::size_t i) const { return (*m_entries)[i]; }

private:
    void Own()
    {
        if (!m_entries)
            m_entries = std::make_shared<std::vector<Entry>>();
        else if (m_entries.use_count() > 1)
            m_entries = std::make_shared<std::vector<Entry>>(*m_entries);
    }

    std::shared_ptr<std::vector<Entry>> m_entries;
};

} // namespace spy::detail
