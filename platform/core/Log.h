#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace core {

// The system log: unlevelled lines, to stderr unless a test captures them.
// Never hand it a secret (password, key, card data).
class Log final {
public:
    using Sink = std::function<void(const std::string& line)>;

    static void line(std::string_view text);
    // Replaces the sink (empty restores stderr); returns the previous one.
    static Sink setSink(Sink sink);

    // Collects every line written while it lives (tests).
    class Capture final {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        std::string text() const;
        bool contains(std::string_view needle) const { return text().find(needle) != std::string::npos; }

    private:
        Sink m_previous;
        std::shared_ptr<std::string> m_lines{std::make_shared<std::string>()};
    };
};

} // namespace core
