#pragma once

#include "core/Value.h"
#include "service/Constants.h"
#include "service/MyPhotoHotelItem.h"
#include "service/MyPhotoWallItem.h"
#include "service/ServiceBase.h"

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lirvo {

// One entry of the photo lists: a hotel after the hotel-list call, a stay of
// the wall after the photo-wall call. Screens check which they hold.
using MyPhotoEntry = std::variant<std::shared_ptr<MyPhotoHotelItem>, std::shared_ptr<MyPhotoWallItem>>;
// The list of the last reply, shared with the screens that keep it.
using MyPhotoList = std::shared_ptr<std::vector<MyPhotoEntry>>;

// What the signed-in user has uploaded: the hotels with photos, and for one
// hotel the photo wall grouped by stay with each photo's review state.
class MyPhotoService final : public ServiceBase {
public:
    enum State : unsigned {
        kHotelListState = 0,
        kPhotoWallState = 1,
    };

    MyPhotoService()
        : ServiceBase(kMyPhotoServiceHandle) {}

    unsigned myPhotoServiceState() const { return static_cast<unsigned>(callState()); }
    void setMyPhotoServiceState(unsigned state) { setCallState(static_cast<int>(state)); }

    // The dictionary holds "userid", "page", "pagesize" and "key" (and
    // "hotelid" for the wall); a missing one is sent as "(null)".
    void getMyPhotoHotelList(const core::Value& dic);
    void getMyPhotoWallList(const core::Value& dic);

    // The entries of the last reply only (earlier pages are the screen's).
    // One list for the life of the service: every reply empties and refills it.
    const MyPhotoList& myPhotoHotelArray() const { return m_myPhotoHotelArray; }
    // The reply's page count ("pages") as the JSON reader delivered it; null
    // until a successful reply. Screens read its integer value.
    const core::Value& totalPage() const { return m_totalPage; }
    void setTotalPage(core::Value pages) { m_totalPage = std::move(pages); }
    const Constants& constants() const { return m_constants; }

protected:
    void parseJSON(const std::string& text) override;

private:
    void sendList(unsigned state, const std::string& path, const core::Value& dic,
                  std::initializer_list<const char*> names);
    // The reply's "result" when the call succeeded (an object whose list under
    // `listKey`, when there, is a list), else null; judges the read either way.
    const core::Value* successfulResult(const core::Value& reply, std::string_view listKey);
    void parsePhotoHotel(const core::Value& reply);
    void parsePhotoWall(const core::Value& reply);

    Constants m_constants;
    MyPhotoList m_myPhotoHotelArray{std::make_shared<std::vector<MyPhotoEntry>>()};
    core::Value m_totalPage;
};

} // namespace lirvo
