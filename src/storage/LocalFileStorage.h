#pragma once

#include "core/Value.h"

#include <memory>

namespace lirvo {

// The city list of the run: set at start-up from the "cityList" file or from
// the city-list reply, read by the city picker. Main thread only.
class LocalFileStorage final {
public:
    static std::shared_ptr<LocalFileStorage> sharedLocalFileStorage();
    static void resetSharedForTesting();

    // An array of city dictionaries ("cname", "ecityid", "abcd", "pinyin",
    // "suoxie"); null until set.
    const core::Value& cityList() const { return m_cityList; }
    void setCityList(core::Value value) { m_cityList = std::move(value); }

private:
    core::Value m_cityList;
};

} // namespace lirvo
