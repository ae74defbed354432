#pragma once
// Static events between scripts. Each starts with one handler that does nothing, so raising
// one is always safe; handlers run in subscription order.

#include <functional>
#include <vector>

namespace platform {

template <class... Args> class StaticEvent {
  public:
    using Handler = std::function<void(Args...)>;
    using Token = int;

    StaticEvent() {
        handlers_.push_back({0, [](Args...) {}});
    }

    Token subscribe(Handler handler) {
        handlers_.push_back({++lastToken_, std::move(handler)});
        return lastToken_;
    }
    void unsubscribe(Token token) {
        std::erase_if(handlers_, [token](const auto& h) { return token != 0 && h.token == token; });
    }
    // Handlers that subscribe or leave while it is raised take effect from the next raise.
    void raise(Args... args) const {
        const auto snapshot = handlers_;
        for (const auto& h : snapshot)
            h.handler(args...);
    }
    std::size_t handlerCount() const { return handlers_.size(); }

  private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    Token lastToken_ = 0;
};

} // namespace platform
