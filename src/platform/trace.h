#pragma once
// The trace: JSON lines that tests and tools read. Every event carries the real time "t", the
// frame number "frame" and its kind "ev"; the sink is chosen on the command line.

#include "platform/json.h"

#include <functional>
#include <ostream>
#include <string_view>

namespace platform::trace {

// Where events go; nullptr turns the trace off. The stream must outlive its use.
void setSink(std::ostream* sink);
bool enabled();

// Supplies "t" and "frame" for every event; set by the engine that owns the clock.
void setStamp(std::function<std::pair<double, long long>()> stamp);

// Starts an event of kind `ev`; add fields, then emit().
class Event {
  public:
    explicit Event(std::string_view ev);
    template <class V> Event& add(std::string_view key, V&& value) {
        object_.add(key, std::forward<V>(value));
        return *this;
    }
    Event& addRaw(std::string_view key, std::string_view json) {
        object_.addRaw(key, json);
        return *this;
    }
    void emit();

  private:
    JsonObject object_;
};

} // namespace platform::trace
