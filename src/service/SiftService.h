#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/ServiceBase.h"

#include <optional>
#include <string>

namespace lirvo {

// The hotel-list filters of a city: brand categories and the chains of one
// category, business-district and landmark categories and the entries of one;
// and the post of the previous run's crash record.
//
// Like the location service it keeps each reply's "result" as the JSON reader
// made it; a reply whose "isok" is 0, or that is not JSON, leaves the call's
// property null, and serviceFinished(12) follows either way.
class SiftService final : public ServiceBase {
public:
    enum State : unsigned {
        kCheckPinpaiByCity = 0, // -> checkPinpaiByCityArray
        kGetLiansuoByCity = 1,  // -> getLiansuoByCityArray
        kCheckSqDibiao = 2,     // -> arrayCheckSqDibiao
        kGetSaixuan = 3,        // -> arrayGetSaixuan
        kAppErrorFeedback = 4,  // keeps nothing but whether it was accepted
    };

    SiftService();

    unsigned siftServiceState() const { return static_cast<unsigned>(callState()); }

    // GET ecityid; code over ecityid; os "ios" (the code comes before os).
    void checkPinpaiByCity(const core::Value& dic);
    // GET ecityid, type (a brand category's "key"); os "ios"; code over
    // ecityid followed by type.
    void getLiansuoByCity(const core::Value& dic);
    // GET cityid; os "ios"; code over cityid.
    void checkSqDibiao(const core::Value& dic);
    // GET type (a category's "key"), cityid; os "ios"; code over cityid.
    void getSaixuan(const core::Value& dic);
    // POST os "ios"; code over the agent id; agent_id (the dictionary's, else
    // "182"); title1, title2, body.
    void app_error_feedback(const core::Value& dic);

    // Brand categories: {"name", "key"} each.
    const core::Value& checkPinpaiByCityArray() const { return m_checkPinpaiByCityArray; }
    void setCheckPinpaiByCityArray(core::Value value) { m_checkPinpaiByCityArray = std::move(value); }
    // Chains of one brand category: {"id", "name"} each.
    const core::Value& getLiansuoByCityArray() const { return m_getLiansuoByCityArray; }
    void setGetLiansuoByCityArray(core::Value value) { m_getLiansuoByCityArray = std::move(value); }
    // Business-district and landmark categories: {"name", "key"} each.
    const core::Value& arrayCheckSqDibiao() const { return m_arrayCheckSqDibiao; }
    void setArrayCheckSqDibiao(core::Value value) { m_arrayCheckSqDibiao = std::move(value); }
    // Entries of one district or landmark category: {"id", "name"} each.
    const core::Value& arrayGetSaixuan() const { return m_arrayGetSaixuan; }
    void setArrayGetSaixuan(core::Value value) { m_arrayGetSaixuan = std::move(value); }

    // Whether the service accepted the last crash record posted: nothing
    // until its reply arrives; then true for a JSON object whose "isok" is
    // not 0, false for anything else.
    const std::optional<bool>& errorFeedbackAccepted() const { return m_errorFeedbackAccepted; }

protected:
    void parseJSON(const std::string& text) override;

private:
    Constants m_constants;
    core::Value m_checkPinpaiByCityArray{core::Value::array()};
    core::Value m_getLiansuoByCityArray{core::Value::array()};
    core::Value m_arrayCheckSqDibiao;
    core::Value m_arrayGetSaixuan;
    std::optional<bool> m_errorFeedbackAccepted;
};

} // namespace lirvo
