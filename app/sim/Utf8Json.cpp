#include "app/sim/Utf8Json.h"

#include <string>
#include <vector>

#include "engine/core/Utf8.h"

namespace spy::sim {

using nlohmann::json;

json WithValidUtf8(json value)
{
    std::vector<json*> pending{&value};
    while (!pending.empty()) {
        json* node = pending.back();
        pending.pop_back();
        if (node->is_string()) {
            std::string& text = node->get_ref<std::string&>();
            if (!IsValidUtf8(text)) text = EscapeInvalidUtf8(text);
        } else if (node->is_array()) {
            for (json& element : *node) pending.push_back(&element);
        } else if (node->is_object()) {
            bool keysValid = true;
            for (auto it = node->begin(); it != node->end() && keysValid; ++it) keysValid = IsValidUtf8(it.key());
            if (!keysValid) {
                // Keys cannot be renamed in place; the members move into an object with escaped keys.
                json rebuilt = json::object();
                for (auto it = node->begin(); it != node->end(); ++it) {
                    rebuilt[EscapeInvalidUtf8(it.key())] = std::move(it.value());
                }
                *node = std::move(rebuilt);
            }
            // Taken only now, after any rebuild, so the pointers stay valid.
            for (json& member : *node) pending.push_back(&member);
        }
    }
    return value;
}

} // namespace spy::sim
