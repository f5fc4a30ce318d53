#include "core/Log.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace core {

namespace {

std::mutex& sinkLock() {
    // Never destroyed: another thread can still use it while the process exits.
    static std::mutex& lock = *new std::mutex();
    return lock;
}

Log::Sink& currentSink() {
    // Never destroyed: another thread can still use it while the process exits.
    static Log::Sink& sink = *new Log::Sink();
    return sink;
}

} // namespace

void Log::line(std::string_view text) {
    std::lock_guard guard(sinkLock());
    if (currentSink()) {
        currentSink()(std::string(text));
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

Log::Sink Log::setSink(Sink sink) {
    std::lock_guard guard(sinkLock());
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

Log::Capture::Capture() {
    auto lines = m_lines;
    m_previous = setSink([lines](const std::string& line) {
        lines->append(line);
        lines->push_back('\n');
    });
}

Log::Capture::~Capture() {
    setSink(std::move(m_previous));
}

std::string Log::Capture::text() const {
    std::lock_guard guard(sinkLock());
    return *m_lines;
}

} // namespace core
