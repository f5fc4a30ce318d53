#pragma once

#include <string>

namespace device {

// Which application of the phone is doing something right now: the one whose
// name a pasteboard it creates carries, and the one that shows as the source
// of a URL it opens. Unless a scope says otherwise it is the client itself
// (the bundle's "CFBundleIdentifier"). The peer applications act through a
// Scope on the thread they run on.
class ActingApplication final {
public:
    ActingApplication() = delete;

    // The bundle identifier of the application acting on this thread.
    static std::string bundleIdentifier();
    // The client's own bundle identifier.
    static std::string clientBundleIdentifier();
    // Whether the client is the one acting on this thread.
    static bool isClient() { return bundleIdentifier() == clientBundleIdentifier(); }

    // Another application acts on this thread while the scope lives (scopes nest).
    class Scope final {
    public:
        explicit Scope(std::string bundleIdentifier);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::string m_previous;
        bool m_hadPrevious{false};
    };
};

} // namespace device
