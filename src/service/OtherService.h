#pragma once

#include "core/Value.h"
#include "service/AppListActivityItem.h"
#include "service/Constants.h"
#include "service/ItemList.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// The extras of the side menu, the message centre and the feedback screen:
// posts feedback and fetches the recommended apps, the about information, the
// promotions and the activities. One call at a time; `otherServiceState()`
// says which call a reply answers.
class OtherService final : public ServiceBase {
public:
    enum State : unsigned {
        kFeedBackState = 0,
        kAppListState = 1,
        kAppApposState = 2,
        kAppActivityState = 3,
        kAppListActivityState = 4,
    };

    OtherService()
        : ServiceBase(kOtherServiceHandle) {}

    unsigned otherServiceState() const { return static_cast<unsigned>(callState()); }

    // Posts the feedback form. Every field but "agent_id", "code" and "os"
    // comes from the dictionary's key of the same name; "content",
    // "app_name", "tem_resol", "tem_no", "tem_title", "mobile" and
    // "os_version" are percent-encoded here, and the form body encodes them
    // again, so the service decodes them twice.
    void feedBack(const core::Value& dic, std::weak_ptr<ChangeOutcomeDelegate> outcomes);
    // The GET calls; their argument changes nothing.
    void AppList(const core::Value& ignored);
    void AppAppos(const core::Value& ignored);
    void AppActivity(const core::Value& ignored);
    void AppListActivity(const core::Value& ignored);

    // ---- results (null for nil) ----
    // The whole reply of the last feedback post; null when it failed.
    const core::Value& feedBack() const { return m_feedBack; }
    // The message of the last feedback reply that refused it ("isok" 0), empty when it gave none.
    const std::string& feedBackRefusal() const { return m_feedBackRefusal; }
    void setFeedBack(core::Value value) { m_feedBack = std::move(value); }
    // The recommended apps: the reply's "result" as it stands.
    const core::Value& AppList() const { return m_AppList; }
    void setAppList(core::Value value) { m_AppList = std::move(value); }
    // The about information.
    const core::Value& AppAppos() const { return m_AppAppos; }
    void setAppAppos(core::Value value) { m_AppAppos = std::move(value); }
    // The promotions.
    const core::Value& AppActivity() const { return m_AppActivity; }
    void setAppActivity(core::Value value) { m_AppActivity = std::move(value); }
    // The activities of the message centre; null after a reply whose "isok"
    // is 0, a new list with the next reply. Emptied and refilled in place
    // otherwise (a reply that is no JSON object leaves it empty), so a screen
    // that keeps the list sees later replies.
    const SharedItemList<AppListActivityItem>& AppListActivity() const { return m_AppListActivity; }
    void setAppListActivity(SharedItemList<AppListActivityItem> list) { m_AppListActivity = std::move(list); }

    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void getSigned(unsigned state, const std::string& path, bool newStyle = false);
    void parsefeedBack(const core::Value& reply);
    void parseAppListActivity(const core::Value& reply);

    Constants m_constants;
    core::Value m_feedBack;
    std::string m_feedBackRefusal;
    core::Value m_AppList;
    core::Value m_AppAppos;
    core::Value m_AppActivity;
    SharedItemList<AppListActivityItem> m_AppListActivity{makeItemList<AppListActivityItem>()};
};

} // namespace lirvo
