/*
 * Checks that the title shown in the photo viewer is the one a logged reply gave the photo on that
 * page. afterStep finds the viewer and the replies, and replyOf reduces each accepted reply to a
 * hotel and an ordered list of titles. pageDiffers reads page and count from the page label and
 * uses them to choose replies and the title within them.
 */
#include "explorer/HotelPhotoPagesInvariant.h"

#include "explorer/HotelRowReading.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/WirePaths.h"
#include "hotel/ImageViewController.h"
#include "launcher/KitDriver.h"
#include "ui/Label.h"

#include <nlohmann/json.hpp>

namespace lirvo::explorer {

namespace kit = launcher::kit;

std::optional<HotelPhotoPagesInvariant::Reply>
HotelPhotoPagesInvariant::replyOf(const booking::LoggedRequest& request) {
    const std::optional<nlohmann::json> accepted = ListStateInvariant::acceptedResult(request);
    if (!accepted || !accepted->is_array())
        return std::nullopt;
    Reply read;
    read.hotel = request.param("hid");
    // A photo whose title is no text still takes a place, as an empty optional, so later titles
    // keep their index. [{"title":"A"}, 3, {"title":5}] gives two entries: "A" and none.
    for (const nlohmann::json& photo : *accepted)
        if (photo.is_object())
            read.titles.push_back(HotelRowReading::textOf(photo, "title"));
    return read;
}

std::optional<std::string> HotelPhotoPagesInvariant::pageDiffers(ImageViewController& viewer,
                                                                 const std::vector<Reply>& replies) {
    if (!viewer.isViewLoaded() || viewer.type() == ImageViewController::kListType || !viewer.titleLable() ||
        !viewer.pageLable())
        return std::nullopt;
    // "3/12": the page on show and the count.
    const std::string page = viewer.pageLable()->text();
    const std::size_t slash = page.find('/');
    // Both sides of the slash need a character, because stoul throws when it finds no digits; "3/"
    // and "/12" are therefore left unjudged.
    if (slash == std::string::npos || slash == 0 || slash + 1 >= page.size() ||
        page.find_first_not_of("0123456789/") != std::string::npos || page.size() > 12)
        return std::nullopt;
    const std::size_t at = std::stoul(page.substr(0, slash));
    const std::size_t count = std::stoul(page.substr(slash + 1));
    // Pages count from 1, so this range, with the size test below, keeps at - 1 inside titles.
    // "0/0" stops here.
    if (at < 1 || at > count)
        return std::nullopt;
    const std::string shown = viewer.titleLable()->text();
    std::optional<std::string> given;
    for (const Reply& reply : replies) {
        if (reply.hotel != viewer.hotelId() || reply.titles.size() != count)
            continue;
        const std::optional<std::string>& title = reply.titles[at - 1];
        // A title that could not be read counts as agreement, since that reply may be the
        // viewer's. One such reply ends the check, even after others have differed.
        if (!title || *title == shown)
            return std::nullopt;
        given = given ? given : title;
    }
    if (!given)
        return std::nullopt;
    return "the hotel's photo " + page + " is titled " + HotelRowReading::quoted(shown) +
           " where the reply gives " + HotelRowReading::quoted(*given);
}

std::optional<std::string> HotelPhotoPagesInvariant::afterStep() {
    const auto viewer = std::dynamic_pointer_cast<ImageViewController>(kit::visibleScreen());
    if (!viewer || !m_requests)
        return std::nullopt;
    const std::vector<Reply>& replies = m_replies.take(m_requests(WirePaths::kHotelPictures), replyOf);
    return pageDiffers(*viewer, replies);
}

} // namespace lirvo::explorer
