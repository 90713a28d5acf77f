#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Scripts::Core::Model {

/// The level manager's targets by identifier. It iterates in insertion order, except that an
/// entry added after removals takes the position freed most recently (otherwise it goes to the
/// end); the target list shows its icons in this order, so a target added after two finds takes
/// the icon position of the last one found.
template <class Value>
class TargetDictionary {
public:
    /// Adds an entry; false, changing nothing, when the key is there already.
    bool Add(std::string key, Value value)
    {
        if (m_index.count(key)) return false;
        std::size_t slot;
        if (!m_free.empty()) {
            slot = m_free.back();
            m_free.pop_back();
        } else {
            slot = m_slots.size();
            m_slots.emplace_back();
        }
        Slot& s = m_slots[slot];
        s.key = std::move(key);
        s.value = std::move(value);
        s.used = true;
        m_index.emplace(s.key, slot);
        ++m_count;
        return true;
    }

    /// Removes the entry; false when there is none. Its position is the next one taken.
    bool Remove(const std::string& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        Slot& s = m_slots[it->second];
        m_free.push_back(it->second);
        m_index.erase(it);
        s.used = false;
        s.key.clear();
        s.value = Value{};
        --m_count;
        return true;
    }

    /// The entry's value, or nullptr.
    Value* Find(const std::string& key)
    {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &m_slots[it->second].value;
    }
    bool Contains(const std::string& key) const { return m_index.count(key) != 0; }
    std::size_t Count() const { return m_count; }

    /// Calls f(key, value) for every entry, in iteration order.
    template <class F>
    void ForEach(F&& f) const
    {
        for (const Slot& s : m_slots)
            if (s.used) f(s.key, s.value);
    }

    /// The key at a position of the iteration order, or nullptr past the end.
    const std::string* KeyAt(std::size_t position) const
    {
        for (const Slot& s : m_slots)
            if (s.used && position-- == 0) return &s.key;
        return nullptr;
    }

private:
    struct Slot {
        std::string key;
        Value value{};
        bool used = false;
    };

    std::vector<Slot> m_slots;
    // Positions freed by removals, the most recent last.
    std::vector<std::size_t> m_free;
    std::unordered_map<std::string, std::size_t> m_index;
    std::size_t m_count = 0;
};

} // namespace Scripts::Core::Model
