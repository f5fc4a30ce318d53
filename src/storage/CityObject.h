#pragma once

#include "core/Value.h"

#include <memory>
#include <string>

namespace lirvo {

// The city the traveller searches in, and where the phone was last located.
// Read and written on the main thread.
class CityObject final {
public:
    static constexpr const char* kDefaultCityId = "0101";

    static std::shared_ptr<CityObject> sharedCityObject();
    static void resetSharedForTesting();

    // Sent as "ecityid" or "cityid" by the requests that need a city.
    const std::string& cityId() const { return m_cityId; }
    void setCityId(std::string value) { m_cityId = std::move(value); }
    const std::string& name() const { return m_name; }
    void setName(std::string value) { m_name = std::move(value); }
    // When the located address arrived: seconds since 1970 as "%f".
    const std::string& responesTime() const { return m_responesTime; }
    void setResponesTime(std::string value) { m_responesTime = std::move(value); }
    // The located address as the service answered it (null until located).
    const core::Value& lactionDic() const { return m_lactionDic; }
    void setLactionDic(core::Value value) { m_lactionDic = std::move(value); }

private:
    std::string m_cityId{kDefaultCityId};
    std::string m_name;
    std::string m_responesTime;
    core::Value m_lactionDic;
};

} // namespace lirvo
