#pragma once

#include "service/Constants.h"
#include "service/ItemList.h"
#include "service/RecommendApp.h"
#include "service/ServiceBase.h"

#include <string>

namespace lirvo {

// The older client of the recommended-apps list. No screen makes one; the
// side menu asks OtherService.
class RecommendService final : public ServiceBase {
public:
    RecommendService()
        : ServiceBase(kRecommendServiceHandle) {}

    void getRecommendApp();

    // The apps of the last reply that carried a list; kept when a reply has
    // none. Refilled in place.
    const SharedItemList<RecommendApp>& recommendAppList() const { return m_recommendAppList; }
    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void parseRecommendApp(const core::Value& reply);

    Constants m_constants;
    SharedItemList<RecommendApp> m_recommendAppList{makeItemList<RecommendApp>()};
};

} // namespace lirvo
