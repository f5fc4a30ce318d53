#pragma once

#include "core/Value.h"
#include "service/ActivityItem.h"
#include "service/Constants.h"
#include "service/ItemList.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// The current promotion, shown as the home screen's banner. Made with
// std::make_shared, like every service.
class ActivityService final : public ServiceBase {
public:
    ActivityService()
        : ServiceBase(kActivityServiceHandle) {}

    // Asks for the current promotion. The argument changes nothing.
    void getActivity(const core::Value& ignored = {});

    // The promotions of the last successful reply: none or one. Emptied and
    // refilled in place, so a screen that keeps the list sees later replies.
    const SharedItemList<ActivityItem>& activityArray() const { return m_activityArray; }
    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void parseActivity(const core::Value& reply);

    Constants m_constants;
    SharedItemList<ActivityItem> m_activityArray{makeItemList<ActivityItem>()};
};

} // namespace lirvo
