#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/HotelItem.h"
#include "service/ItemList.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// Finds hotels: the paged search by city, position, keyword, price, area,
// brand and other criteria, and the recommended hotels of a city. The home
// search and the hotel list screens own one each and read the results in
// serviceFinished. Made with std::make_shared.
class HomeService final : public ServiceBase {
public:
    // homeServiceState values.
    static constexpr unsigned kSearchState = 0;
    static constexpr unsigned kCommendState = 1;

    HomeService();

    // The paged hotel search (GET "/v20/search.php"). Keys of `dic`, each sent
    // only when present: "cityId"; else "lng"+"lat" (+"juli"); else "x"+"y"
    // (+"juli"); "page", "startTime", "endTime", "minprice", "maxprice", "key",
    // "hotelname", "areaKey"/"areaId", "hotelKey"/"hotelid", "services",
    // "roomType", "sequence", "rank", "lsid"; "os" and "agentId" replace the
    // defaults "ios" and "182"; "pageSize".
    void searchHotelList(const core::Value& dic);
    // The recommended hotels of the city "cityId" (optionally "startTime",
    // "endTime", "agentId", "os", "code").
    void searchCommendHotelList(const core::Value& dic);
    // Does nothing: a call is stopped by starting another or by "CancelRequestAll".
    void stopRequest() {}

    unsigned homeServiceState() const { return static_cast<unsigned>(callState()); }
    // Hotels of the last search page, in the reply's order.
    const SharedItemList<HotelItem>& hotelsArray() const { return m_hotelsArray; }
    const SharedItemList<HotelItem>& commendHotelsArray() const { return m_commendHotelsArray; }
    int totalPage() const { return m_totalPage; }
    int totalHotel() const { return m_totalHotel; }
    // Whether the last search reply was taken ("isok" 1 with a "result");
    // after a refused one the totals and key name are still the earlier reply's.
    bool searchAccepted() const { return m_searchAccepted; }
    void setTotalHotel(int total) { m_totalHotel = total; }
    // The service's name for what was searched (a keyword, a place, "my position").
    const std::string& keyName() const { return m_keyName; }
    void setKeyName(std::string name) { m_keyName = std::move(name); }
    const Constants& constants() const { return m_constants; }
    // Kept for the screens that set them; the service itself reads neither.
    core::Value hotel_dic() const { return m_hotelDic; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void parseSearch(const std::string& text);
    void parseSearchCommend(const std::string& text);

    Constants m_constants;
    SharedItemList<HotelItem> m_hotelsArray{makeItemList<HotelItem>()};
    SharedItemList<HotelItem> m_commendHotelsArray{makeItemList<HotelItem>()};
    int m_totalPage{0};
    int m_totalHotel{0};
    std::string m_keyName;
    bool m_searchAccepted{false};
    core::Value m_hotelDic{core::Value::dictionary()};
    int m_state{0};
};

} // namespace lirvo
