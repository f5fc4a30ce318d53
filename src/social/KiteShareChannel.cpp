/*
 * Keeps a list of share calls in memory in place of sending them; share() appends, recordedCalls()
 * hands out a copy and resetForTesting() empties the list.
 */
#include "social/KiteShareChannel.h"

namespace lirvo {

namespace {
// The list is created on first use and lives until the process ends.
std::vector<std::string>& calls() {
    static std::vector<std::string> recorded;
    return recorded;
}
} // namespace

void KiteShareChannel::share(const std::string& title, const std::string& content, const std::string& link,
                             const ui::ImagePtr& image) {
    calls().push_back("share: title=" + title + " content=" + content + " link=" + link +
                      " image=" + (image ? "yes" : "no"));
}

std::vector<std::string> KiteShareChannel::recordedCalls() {
    return calls();
}

void KiteShareChannel::resetForTesting() {
    calls().clear();
}

} // namespace lirvo
