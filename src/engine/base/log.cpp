
/*
 * Sends log lines two ways: to a coloured console on stderr, filtered by the set level, and to
 * listeners, which get each line whatever that level is. Both hang off one State, built on first
 * use. A Capture is a listener that keeps the lines it hears while it lives, and as long as one
 * exists GetLevel reports Debug.
 */
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "engine/base/base.h"

namespace engine::log {

namespace {

struct State {
    Level level = Level::Info;
    std::shared_ptr<spdlog::logger> console;
    HandlerList<std::function<void(const Line&)>> listeners;
    int captures = 0;

    State() {
        console = std::make_shared<spdlog::logger>("engine",
                                                   std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
        console->set_pattern("%^[%l]%$ %v");
        // Write does the filtering; spdlog's own default of info would drop debug lines here.
        console->set_level(spdlog::level::trace);
    }
};

State& S() {
    static State state;
    return state;
}

spdlog::level::level_enum ToSpd(Level level) {
    switch (level) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warning:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
        case Level::Off:
            return spdlog::level::off;
    }
    return spdlog::level::info;
}

}  // namespace

void SetLevel(Level level) {
    S().level = level;
}

// With a capture alive this is Debug even if SetLevel chose Error, so code that checks it before
// writing still writes; the console keeps to the set level.
Level GetLevel() {
    return S().captures > 0 ? Level::Debug : S().level;
}

// Matches exactly, case included: "warn" and "warning" both give Warning, "Info" fails.
Result<Level> ParseLevel(std::string_view name) {
    static const std::pair<std::string_view, Level> names[] = {
        {"debug", Level::Debug},  {"info", Level::Info},   {"warning", Level::Warning},
        {"warn", Level::Warning}, {"error", Level::Error}, {"off", Level::Off},
    };
    for (const auto& [n, l] : names) {
        if (n == name) return l;
    }
    return Fail(fmt::format("'{}' is not a log level (debug, info, warning, warn, error or off)", name));
}

const char* LevelName(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warning:
            return "warning";
        case Level::Error:
            return "error";
        case Level::Off:
            return "off";
    }
    return "?";
}

void Write(Level level, std::string_view tag, std::string_view text) {
    State& s = S();
    if (level >= s.level && s.level != Level::Off) {
        s.console->log(ToSpd(level), "[{}] {}", tag, text);
    }
    // Outside the level check, so listeners hear a debug line even with the console off; the
    // strings are copied only when someone listens.
    if (!s.listeners.Empty()) s.listeners.Call(Line{level, std::string(tag), std::string(text)});
}

HandlerId AddListener(std::function<void(const Line&)> listener) {
    return S().listeners.Add(std::move(listener));
}

void RemoveListener(HandlerId id) {
    S().listeners.Remove(id);
}

Capture::Capture() : previous_(S().level) {
    ++S().captures;
    // The listener holds this object's address, so the destructor has to remove it before lines_
    // goes.
    id_ = AddListener([this](const Line& line) { lines_.push_back(line); });
}

Capture::~Capture() {
    RemoveListener(id_);
    --S().captures;
}

std::vector<std::string> Capture::Texts(std::string_view tag) const {
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        // An empty tag takes the lines of every tag.
        if (tag.empty() || l.tag == tag) out.push_back(l.text);
    }
    return out;
}

bool Capture::Contains(std::string_view fragment) const {
    for (const auto& l : lines_) {
        if (l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

}  // namespace engine::log
