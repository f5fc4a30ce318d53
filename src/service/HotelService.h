#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// The older client of the hotel-information call ("/utf-8/hotelinfo.php").
// No screen makes one today; its reply is read and nothing of it kept (the
// detail service serves the screens). Made with std::make_shared.
class HotelService final : public ServiceBase {
public:
    // hotelServiceState values.
    static constexpr unsigned kHotelDetailsState = 0;

    HotelService();

    unsigned hotelServiceState() const { return static_cast<unsigned>(callState()); }
    void setHotelServiceState(unsigned state) { setCallState(static_cast<int>(state)); }

    // GET "hid" = the hotel id (a missing id goes out as "(null)").
    void getHotelDetails(const core::Value& hotelId);

    // Made empty; each reply of the hotel-information call empties it.
    const core::Value& hotelArray() const { return m_hotelArray; }

    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void parseHotelDetails(const core::Value& reply);

    Constants m_constants;
    core::Value m_hotelArray{core::Value::array()};
};

} // namespace lirvo
