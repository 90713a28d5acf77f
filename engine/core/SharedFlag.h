#pragma once

#include <atomic>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/TypeInfo.h"

namespace spy {

/// A boolean that another thread may set while the main thread reads it. Copies share the one
/// flag, so a worker can hold its own copy and write to it even after the component that made
/// it is gone. Reports show it as a bool; content cannot set it.
class SharedFlag {
public:
    SharedFlag() : m_flag(std::make_shared<std::atomic<bool>>(false)) {}
    bool Get() const { return m_flag->load(std::memory_order_acquire); }
    void Set(bool value) const { m_flag->store(value, std::memory_order_release); }
    explicit operator bool() const { return Get(); }

private:
    std::shared_ptr<std::atomic<bool>> m_flag;
};

template <>
struct FieldTypeFor<SharedFlag> {
    static const FieldType& Get()
    {
        static const CustomCodec codec{
            .typeName = "SharedFlag",
            .decode = [](const nlohmann::json&, void*) -> std::string { return "a run-time flag cannot be set"; },
            .encode = [](const void* f, nlohmann::json& out) { out = static_cast<const SharedFlag*>(f)->Get(); },
        };
        static const FieldType type{.kind = FieldKind::Custom, .custom = &codec};
        return type;
    }
};

} // namespace spy
