/*
 * Finds the host's badge by tag and type, or adds one, so that setting the count and even reading
 * it leave a badge on the host.
 */
#include "shell/AddBadge.h"

namespace lirvo::addbadge {

std::shared_ptr<BadgeView> badgeView(ui::View& host) {
    for (const auto& subview : host.subviews()) {
        if (subview->tag() != kBadgeTag) {
            continue;
        }
        if (auto badge = std::dynamic_pointer_cast<BadgeView>(subview)) {
            return badge;
        }
    }
    // A host 320 wide gets its badge at x = 270.
    auto badge = std::make_shared<BadgeView>(ui::Rect{host.bounds().width() - 50, 0, 50, 33});
    badge->setTag(kBadgeTag);
    host.addSubview(badge);
    return badge;
}

void setBadgeNum(ui::View& host, std::int32_t value) {
    auto badge = badgeView(host);
    badge->setBadge(value);
    badge->setHidden(value == 0);
}

std::int32_t badgeNum(ui::View& host) {
    return badgeView(host)->badgeValue();
}

} // namespace lirvo::addbadge
