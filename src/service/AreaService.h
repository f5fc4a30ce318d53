#pragma once

#include "core/Value.h"
#include "service/AreaItem.h"
#include "service/BrandItem.h"
#include "service/CBDItem.h"
#include "service/Constants.h"
#include "service/ItemList.h"
#include "service/LetteredItems.h"
#include "service/PilotItem.h"
#include "service/SearchAutoItem.h"
#include "service/ServiceBase.h"
#include "service/StationItem.h"
#include "service/SubwayItem.h"

#include <string>

namespace lirvo {

// The older interface's places around which a search can be centred:
// business districts and hotel chains by initial letter, stations and
// airports, labelled points of the open gateway, subway lines and their
// stations, administrative areas and search suggestions. No screen makes one
// today (the location and filter services serve the screens). Made with
// std::make_shared; every call is a GET without a request code.
//
// The caller reads, in serviceFinished(5), the container of the call it made.
// Replies of the "retHeader" shape are judged by their payload alone
// ("retHeader", "retcode", "retmsg" and "error" decide nothing).
class AreaService final : public ServiceBase {
public:
    // areaServiceState values.
    enum State : unsigned {
        kCbdState = 0,
        kPilotStationState = 1,
        kLableState = 2,
        kSubwayState = 3,
        kSubwayStationState = 4,
        kBrandState = 5,
        kAreaState = 6,
        kSearchAutoState = 7,
    };

    // The gateway's method for labelled points.
    static constexpr const char* kLableMethod = "lable";

    AreaService();

    unsigned areaServiceState() const { return static_cast<unsigned>(callState()); }
    void setAreaServiceState(unsigned state) { setCallState(static_cast<int>(state)); }

    // ---- operations; each takes the caller's dictionary ----
    // cityId, agentId, agentKey (from the same keys).
    void getCbdList(const core::Value& dic);
    // cityid (from "cityOldId").
    void getPilotStation(const core::Value& dic);
    // On the open gateway: method "lable"; cityid ("cid"); agent_id ("agentid");
    // agent_md ("agentmd"); classid "399". A missing value goes out as "(null)".
    void getLableByAri(const core::Value& dic);
    // cityid ("cityId").
    void getSubwayList(const core::Value& dic);
    // lineid ("subWayId").
    void getSubWayStation(const core::Value& dic);
    // cityid ("cityId"); agent_id ("agentId"); agent_md ("agentKey").
    void getBrandList(const core::Value& dic);
    // cityId ("cityId").
    void getAreaList(const core::Value& dic);
    // ecityid ("cityId"); s ("searchData", percent-encoded).
    void getSearchAuto(const core::Value& dic);

    // ---- results, made with the service and refilled in place ----
    const SharedLetteredItems<CBDItem>& cityCbdDic() const { return m_cityCbdDic; }
    void setCityCbdDic(SharedLetteredItems<CBDItem> districts) { m_cityCbdDic = std::move(districts); }
    // Stations and airports, or the gateway's labelled points: the later reply wins.
    const SharedItemList<PilotItem>& pilotArray() const { return m_pilotArray; }
    const SharedItemList<SubwayItem>& citySubWayArray() const { return m_citySubWayArray; }
    const SharedItemList<StationItem>& subWayStationArray() const { return m_subWayStationArray; }
    const SharedLetteredItems<BrandItem>& brandDic() const { return m_brandDic; }
    const SharedItemList<AreaItem>& cityAreaArray() const { return m_cityAreaArray; }
    const SharedItemList<SearchAutoItem>& searchAutoArray() const { return m_searchAutoArray; }
    // Made empty; no call fills them.
    const SharedItemList<CBDItem>& cbdArr() const { return m_cbdArr; }
    const SharedItemList<BrandItem>& brandArr() const { return m_brandArr; }

    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void startGet(State state, const std::string& path);

    void parseCBD(const core::Value& reply);
    void parseLable(const core::Value& reply);
    void parseSubway(const core::Value& reply);
    void parseSWStation(const core::Value& reply);
    void parseBrand(const core::Value& reply);
    void parsecityArea(const core::Value& reply);
    void parseSearchByAuto(const core::Value& reply);

    Constants m_constants;
    SharedLetteredItems<CBDItem> m_cityCbdDic{makeLetteredItems<CBDItem>()};
    SharedItemList<PilotItem> m_pilotArray{makeItemList<PilotItem>()};
    SharedItemList<SubwayItem> m_citySubWayArray{makeItemList<SubwayItem>()};
    SharedItemList<StationItem> m_subWayStationArray{makeItemList<StationItem>()};
    SharedLetteredItems<BrandItem> m_brandDic{makeLetteredItems<BrandItem>()};
    SharedItemList<AreaItem> m_cityAreaArray{makeItemList<AreaItem>()};
    SharedItemList<SearchAutoItem> m_searchAutoArray{makeItemList<SearchAutoItem>()};
    SharedItemList<CBDItem> m_cbdArr{makeItemList<CBDItem>()};
    SharedItemList<BrandItem> m_brandArr{makeItemList<BrandItem>()};
};

} // namespace lirvo
