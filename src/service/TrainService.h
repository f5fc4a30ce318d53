#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/ItemList.h"
#include "service/LetteredItems.h"
#include "service/RailwayStationItem.h"
#include "service/ServiceBase.h"
#include "service/TrainDetailItem.h"
#include "service/TrainItem.h"

#include <string>

namespace lirvo {

// Railway timetables: the stations by initial letter (API host), and on the
// union host trains between two stations, trains through one station, trains
// whose number matches a key and the stops of one train. No screen makes one
// today. Made with std::make_shared; every call is a GET without a request code.
//
// The caller reads, in serviceFinished(7), the container of the call it made;
// a timetable reply without its list keeps the previous list, and
// `train_error()` carries the union host's message.
class TrainService final : public ServiceBase {
public:
    // trainServiceState values.
    enum State : unsigned {
        kStationListState = 0,
        kTrainByStationsState = 1,
        kTrainByStationNameState = 2,
        kTrainByKeyState = 3,
        kTrainDetailState = 4,
    };

    // The union host's methods ("m").
    static constexpr const char* kByStartEndMethod = "train.SelectTrainInfoByStartEnd";
    static constexpr const char* kByStationMethod = "train.SelectTrainInfoByStation";
    static constexpr const char* kBasicInfoMethod = "train.SelectTrainBasicInfo";
    static constexpr const char* kStopTimesMethod = "train.GetStopTimes";
    // Every timetable list asks for one page of this many trains.
    static constexpr const char* kPageSize = "50";
    static constexpr const char* kFirstPage = "1";
    // "traintype" of a search between two stations that names none: every kind.
    static constexpr const char* kAnyTrainType = "0";

    TrainService();

    unsigned trainServiceState() const { return static_cast<unsigned>(callState()); }
    void setTrainServiceState(unsigned state) { setCallState(static_cast<int>(state)); }

    // ---- operations ----
    // The railway stations by letter (no parameters).
    void getTrainList();
    // m; startstation, endstation (percent-encoded); starttime; endtime;
    // traintype (the dictionary's, else "0"); SortBy, sortdirection (only when
    // given); pageindex "1"; pagesize "50". Missing values go out as "(null)".
    void getTrainByStraion(const core::Value& dic);
    // m; stationname (the dictionary's "straionName", percent-encoded);
    // traintype, SortBy, sortdirection (only when given); pageindex; pagesize.
    void getTrainBYStraionName(const core::Value& dic);
    // m; trainname = the key as given; pagesize "50" (no page index).
    void gettrainsBYTrainKey(const core::Value& key);
    // m; trainname = the train's name as given.
    void getTrainDetailByName(const core::Value& name);

    // ---- results, made with the service and refilled in place ----
    // The stations of every letter group but the first, in order.
    const SharedItemList<RailwayStationItem>& stationList() const { return m_stationList; }
    // The stations of every letter group, and the reply's letters.
    const SharedLetteredItems<RailwayStationItem>& stationDic() const { return m_stationDic; }
    const SharedItemList<TrainItem>& trainList() const { return m_trainList; }
    const SharedItemList<TrainItem>& trainListByName() const { return m_trainListByName; }
    const SharedItemList<TrainItem>& trainListBykey() const { return m_trainListBykey; }
    const SharedItemList<TrainDetailItem>& trainDetailArray() const { return m_trainDetailArray; }
    // The "ErrorMessage" of the last timetable reply (null when it had none).
    const core::Value& train_error() const { return m_train_error; }

    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void startUnionGet(State state, const char* method);

    void parseStationList(const core::Value& reply);
    void parseTrainList(const core::Value& reply);
    void parseStationName(const core::Value& reply);
    void parseTrainBYKey(const core::Value& reply);
    void parseTrainDetail(const core::Value& reply);

    Constants m_constants;
    SharedItemList<RailwayStationItem> m_stationList{makeItemList<RailwayStationItem>()};
    SharedLetteredItems<RailwayStationItem> m_stationDic{makeLetteredItems<RailwayStationItem>()};
    SharedItemList<TrainItem> m_trainList{makeItemList<TrainItem>()};
    SharedItemList<TrainItem> m_trainListByName{makeItemList<TrainItem>()};
    SharedItemList<TrainItem> m_trainListBykey{makeItemList<TrainItem>()};
    SharedItemList<TrainDetailItem> m_trainDetailArray{makeItemList<TrainDetailItem>()};
    core::Value m_train_error;
};

} // namespace lirvo
