#include "service/HotelService.h"

#include "foundation/json/Json.h"

namespace lirvo {

HotelService::HotelService()
    : ServiceBase(kHotelServiceHandle) {}

void HotelService::getHotelDetails(const core::Value& hotelId) {
    // The state goes with the request when it is sent, so it is set first.
    setCallState(kHotelDetailsState);
    InitCommonParamsWithURL(m_constants.hotelAPI());
    addParam(m_constants.hotelId(), hotelId, true);
    sendGet();
}

void HotelService::parseJSON(const std::string& text) {
    if (hotelServiceState() == kHotelDetailsState)
        parseHotelDetails(json::JSONValue(text));
}

void HotelService::parseHotelDetails(const core::Value& /*reply*/) {
    // The reply (a hotel under "reqdata", paging under "retHeader") has no
    // reader: the list is emptied and nothing kept.
    m_hotelArray.items().clear();
}

} // namespace lirvo
