/*
 * Assembles the record lists of one upload into the dictionary and the JSON text that carry them.
 * `toDictionary` gives a "body" even when all lists are empty, so `hasTask` is what tells whether
 * there is anything to send.
 */
#include "analytics/USTJob.h"

#include "analytics/USTUtil.h"

namespace lirvo {

core::Value USTJob::body(const core::Value& launches, const core::Value& terminates,
                         const core::Value& events, const core::Value& ekv, const core::Value& errors) {
    core::Value body = core::Value::dictionary();
    // Pointers spare a copy of each list here; only the non-empty ones are copied below.
    const std::pair<const char*, const core::Value*> lists[] = {{"launch", &launches},
                                                                {"terminate", &terminates},
                                                                {"event", &events},
                                                                {"ekv", &ekv},
                                                                {"error", &errors}};
    for (const auto& [name, list] : lists)
        if (!list->empty())
            body.set(name, list->mutableCopy());
    return body;
}

core::Value USTJob::toDictionary(bool withHeader) const {
    core::Value dictionary = core::Value::dictionary();
    dictionary.set("body", body(launches, terminates, events, ekv, errors));
    if (withHeader)
        dictionary.set("header", header.mutableCopy());
    return dictionary;
}

// The new header stays in the job even if the encoding then fails and nullopt comes back.
std::optional<std::string> USTJob::toJsonWithHeader(const core::Value& newHeader) {
    header = newHeader.mutableCopy();
    return USTUtil::JSONFragment(toDictionary(true));
}

bool USTJob::hasTask() const {
    return !events.empty() || !errors.empty() || !launches.empty() || !terminates.empty() || !ekv.empty();
}

// Empties the lists only; the header and the owner stay as they are.
void USTJob::clear() {
    launches.clear();
    terminates.clear();
    events.clear();
    ekv.clear();
    errors.clear();
}

} // namespace lirvo
