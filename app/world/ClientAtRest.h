#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace lirvo::world {

// Whether the client in this process is at rest towards the service: it does
// nothing more until the service answers. The embedded booking stand-in asks
// before each answer, so that an answer never overtakes what the client was
// about to do on its own. Without that, a list's next page could come back
// before the client had read its disk cache for a picture of the list, or
// before a picture's download it had started went out: the page's reload then
// withdrew the picture, and a walk of the app printed the picture's request or
// not as the machine's load had it. Nor may it overtake the answer to a
// picture that went out before it: the reload withdrew a picture whose bytes
// were on their way, which the disk cache then kept or not.
class ClientAtRest final {
public:
    // At rest: no picture lookup waits for the disk cache or for the main
    // thread to take its answer, and every request of the shared queue that
    // can run has gone out (one waiting for a place while the queue is full
    // waits for an answer, and does not count; nor does one whose proxy
    // script's download waits so). A request waiting for its proxy script
    // to be read, downloaded or run counts as not gone out. Before a call's
    // answer (`forACall`; not a picture's: pictures never wait for pictures),
    // also: no picture that holds a place in the queue waits for the main
    // thread to take its end.
    static bool now(bool forACall = false);
    // What keeps it from its rest (a picture lookup, a request that has not
    // gone out, one about to take its place, a picture unanswered), none when
    // at rest.
    static std::optional<std::string> busyWith(bool forACall = false);
    // Returns once the client is at rest for the answer, or
    // after `limit` (a client blocked on something else must not hold the
    // service up for ever; the app's log then says what kept it). Any thread.
    static void waitFor(bool forACall = false, std::chrono::milliseconds limit = kLimit);
    // Whether the shared request queue gives a waiting request a place while
    // `running` requests hold theirs.
    static bool queueHasRoom(std::size_t running);

    static constexpr std::chrono::milliseconds kLimit{2000};
};

} // namespace lirvo::world
