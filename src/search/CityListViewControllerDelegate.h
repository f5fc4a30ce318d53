#pragma once

#include <string>

namespace lirvo {

// Told by the city picker which city the traveller chose.
class CityListViewControllerDelegate {
public:
    virtual ~CityListViewControllerDelegate() = default;
    // comeBackHomeView:cityID:
    virtual void comeBackHomeView(const std::string& name, const std::string& cityId) = 0;
};

} // namespace lirvo
