#pragma once

#include <memory>
#include <mutex>

namespace lirvo {

// The one instance of a shared state object: made on the first call under a
// lock on its class, so concurrent first calls make exactly one, and kept to
// the end of the process. Callers get shared ownership, so an instance a
// caller holds stays valid even across a test's reset.
template <typename T> class SharedInstance final {
public:
    SharedInstance() = delete;

    static std::shared_ptr<T> get() {
        std::lock_guard guard(lock());
        if (!slot())
            slot() = std::make_shared<T>();
        return slot();
    }

    // Drops the instance so the next call makes a fresh one (tests only).
    static void resetForTesting() {
        std::lock_guard guard(lock());
        slot().reset();
    }

private:
    static std::mutex& lock() {
        static std::mutex mutex;
        return mutex;
    }
    static std::shared_ptr<T>& slot() {
        static std::shared_ptr<T> instance;
        return instance;
    }
};

} // namespace lirvo
