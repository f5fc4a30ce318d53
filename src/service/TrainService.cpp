/*
 * Fetches railway stations and timetables by GET and copies the replies into lists that callers
 * share. Each call sets its state before sending, and parseJSON uses that state to pick the
 * parser, which fills the container belonging to that call. The containers are created with the
 * service and refilled in place, so whoever holds one sees its content change with a later reply
 * of the same kind.
 */
#include "service/TrainService.h"

#include "foundation/json/Json.h"
#include "service/ReplyFields.h"

namespace lirvo {

namespace {

// Builds one station for the lettered container. The reply mixes key styles, "StationCode" beside
// "pinyin", and the lookups must keep each spelling.
std::shared_ptr<RailwayStationItem> railwayStationOf(const core::Value& entry) {
    auto item = std::make_shared<RailwayStationItem>();
    item->stationName = entry["StationName"];
    item->stationCode = entry["StationCode"];
    item->stationShortBy = entry["StationShortBy"];
    item->pinyin = entry["pinyin"];
    item->abcd = entry["abcd"];
    item->suoxie = entry["suoxie"];
    return item;
}

// The fields every timetable list sets, but the running time and the distance.
void setTrainBasics(TrainItem& item, const core::Value& entry) {
    item.trainName = entry["TrainName"];
    item.trainCode = entry["TrainCode"];
    item.type = entry["Type"];
    item.startStation = entry["StartStation"];
    item.endStation = entry["EndStation"];
    item.startTime = entry["StartTime"];
    item.endTime = entry["EndTime"];
    // Values are copied as delivered, without converting times, days or prices, so a reader of the
    // item has to deal with their form.
    item.costDays = entry["CostDays"];
    item.hardSeat = entry["HardSeat"];
    item.softSeat = entry["SoftSeat"];
    item.hardSleep = entry["HardSleep"];
    item.softSleep = entry["SoftSleep"];
    item.seatA = entry["SeatA"];
    item.seatB = entry["SeatB"];
    item.seatSuper = entry["SeatSuper"];
    item.gjrw = entry["GJRW"];
    item.lowPriceInfo = entry["LowPriceInfo"];
}

// A train of the lists between two stations and by number.
std::shared_ptr<TrainItem> basicTrainOf(const core::Value& entry) {
    auto item = std::make_shared<TrainItem>();
    setTrainBasics(*item, entry);
    item->costTime = entry["CostTime"];
    item->distance = entry["Distance"];
    return item;
}

// A train of the list through one station: its times there instead of its
// running time and distance.
std::shared_ptr<TrainItem> trainThroughStationOf(const core::Value& entry) {
    auto item = std::make_shared<TrainItem>();
    setTrainBasics(*item, entry);
    item->searchStation = entry["SearchStation"];
    item->searchStationArriveTime = entry["SearchStationArriveTime"];
    item->searchStationStartTime = entry["SearchStationStartTime"];
    return item;
}

// Each stop carries the train's name and code as well, so it can be read without the train it
// belongs to.
std::shared_ptr<TrainDetailItem> stopOf(const core::Value& entry) {
    auto item = std::make_shared<TrainDetailItem>();
    item->trainName = entry["TrainName"];
    item->trainCode = entry["TrainCode"];
    item->stationNO = entry["StationNo"];
    item->stationName = entry["StationName"];
    item->arriveTime = entry["ArriveTime"];
    item->startTime = entry["StartTime"];
    item->costTime = entry["CostTime"];
    item->costDays = entry["CostDays"];
    item->distance = entry["Distance"];
    item->lat = entry["Lat"];
    item->lng = entry["Lng"];
    return item;
}

// Refills `list` from `entries` when the reply carried a list; a reply
// without one (or with something else in its place) keeps the previous list.
template <class Item, class Make>
void refillIfListed(ItemList<Item>& list, const core::Value& entries, Make make) {
    // An empty array passes this test and empties the list; only a value that is no array leaves
    // the old trains in place.
    if (!entries.isArray())
        return;
    // Clearing instead of making a new list keeps the object that callers obtained from the
    // accessors. Entries that are not dictionaries are skipped, so three entries with one null
    // among them give two items.
    list.clear();
    for (const core::Value& entry : entries.itemsView()) {
        if (entry.isDictionary())
            list.push_back(make(entry));
    }
}

} // namespace

TrainService::TrainService()
    : ServiceBase(kTrainServiceHandle) {}

// ---- the calls -----------------------------------------------------------

void TrainService::getTrainList() {
    // The one call that does not go through startUnionGet, as it has another address and no "m"
    // parameter.
    setCallState(kStationListState);
    InitCommonParamsWithURL(m_constants.stationApi());
    sendGet();
}

// Common opening of the four timetable calls: it records the state, starts the request and names
// the method. The caller then adds its own parameters and must send the request itself.
void TrainService::startUnionGet(State state, const char* method) {
    setCallState(static_cast<int>(state));
    InitCommonParamsWithAddress(m_constants.apiTrainHost());
    addParam("m", method, true);
}

void TrainService::getTrainByStraion(const core::Value& dic) {
    startUnionGet(kTrainByStationsState, kByStartEndMethod);
    // Only the two station names are encoded here; the times and filters go on as the dictionary
    // holds them.
    addParam("startstation", ReplyFields::percentEncoded(dic["startstation"]), true);
    addParam("endstation", ReplyFields::percentEncoded(dic["endstation"]), true);
    addParam("starttime", dic["starttime"], true);
    addParam("endtime", dic["endtime"], true);
    // A missing train type is replaced by "0" here, whereas getTrainBYStraionName leaves the
    // parameter out.
    addParam("traintype", ReplyFields::valueOr(dic, "traintype", core::Value(kAnyTrainType)), true);
    for (const char* name : {"SortBy", "sortdirection"}) {
        // Skipping null matters because a missing value would otherwise go out as the text
        // "(null)".
        if (!dic[name].isNull())
            addParam(name, dic[name], true);
    }
    addParam("pageindex", kFirstPage, true);
    // No call asks for a later page, so for a search with 120 matches only the first 50 are
    // requested.
    addParam("pagesize", kPageSize, true);
    sendGet();
}

void TrainService::getTrainBYStraionName(const core::Value& dic) {
    startUnionGet(kTrainByStationNameState, kByStationMethod);
    // The dictionary key is spelled "straionName" while the parameter is "stationname"; a caller
    // using the parameter's spelling would have its station missed.
    addParam("stationname", ReplyFields::percentEncoded(dic["straionName"]), true);
    for (const char* name : {"traintype", "SortBy", "sortdirection"}) {
        if (!dic[name].isNull())
            addParam(name, dic[name], true);
    }
    addParam("pageindex", kFirstPage, true);
    addParam("pagesize", kPageSize, true);
    sendGet();
}

void TrainService::gettrainsBYTrainKey(const core::Value& key) {
    startUnionGet(kTrainByKeyState, kBasicInfoMethod);
    addParam("trainname", key, true);
    addParam("pagesize", kPageSize, true);
    sendGet();
}

void TrainService::getTrainDetailByName(const core::Value& name) {
    startUnionGet(kTrainDetailState, kStopTimesMethod);
    // Same parameter name as in gettrainsBYTrainKey; the method in "m" is what makes this a
    // request for stops.
    addParam("trainname", name, true);
    sendGet();
}

// ---- the replies -----------------------------------------------------------

void TrainService::parseJSON(const std::string& text) {
    // The state is unsigned, so a negative call state turns into a very large number and is turned
    // away by the same comparison. Such a reply is not parsed and leaves the results untouched.
    const unsigned state = trainServiceState();
    if (state > kTrainDetailState)
        return;
    core::Value reply = json::JSONValue(text);
    switch (state) {
    case kStationListState:
        parseStationList(reply);
        break;
    case kTrainByStationsState:
        parseTrainList(reply);
        break;
    case kTrainByStationNameState:
        parseStationName(reply);
        break;
    case kTrainByKeyState:
        parseTrainBYKey(reply);
        break;
    case kTrainDetailState:
        parseTrainDetail(reply);
        break;
    default:
        break;
    }
}

void TrainService::parseStationList(const core::Value& reply) {
    // Cleared before the reply is looked at, unlike the timetable lists, so the flat list never
    // mixes stations of two replies.
    m_stationList->clear();
    // The first group (the popular stations) repeats stations of the letter
    // groups, so the flat list leaves it out.
    m_stationDic->fill(reply["reqdata"], railwayStationOf,
                       [this](std::size_t position, const ItemList<RailwayStationItem>& stations) {
                           // Positions start at 0. With groups of 5, 20 and 8 stations the flat
                           // list gets 28, and these are the same station objects the lettered
                           // container holds.
                           if (position >= 1)
                               m_stationList->insert(m_stationList->end(), stations.begin(), stations.end());
                       });
}

void TrainService::parseTrainList(const core::Value& reply) {
    // Set on every reply, even when the list below is kept, so a reply without a message clears
    // the earlier one. The three train searches share this member.
    m_train_error = reply["ErrorMessage"];
    refillIfListed(*m_trainList, reply["TrainBacicInfoList"], basicTrainOf);
}

void TrainService::parseStationName(const core::Value& reply) {
    m_train_error = reply["ErrorMessage"];
    refillIfListed(*m_trainListByName, reply["TrainInfoStations"], trainThroughStationOf);
}

void TrainService::parseTrainBYKey(const core::Value& reply) {
    m_train_error = reply["ErrorMessage"];
    // Reads the same reply key as parseTrainList but fills its own list, so a search by number
    // does not replace the trains found between two stations.
    refillIfListed(*m_trainListBykey, reply["TrainBacicInfoList"], basicTrainOf);
}

void TrainService::parseTrainDetail(const core::Value& reply) {
    // Stops stay in the order of the reply; the stop number is copied but not used for sorting.
    refillIfListed(*m_trainDetailArray, reply["StopTimeList"], stopOf);
}

} // namespace lirvo
