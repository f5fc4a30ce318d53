#pragma once

#include "shell/BadgeView.h"
#include "ui/View.h"

#include <cstdint>
#include <memory>

// A numeric badge on any view: the tab bar's message count, for one. The
// badge is the host's subview with tag 1322, 50 x 33 in its top right corner.
namespace lirvo::addbadge {

constexpr int kBadgeTag = 1322;

// The host's badge, made and added on first use.
std::shared_ptr<BadgeView> badgeView(ui::View& host);
// Shows the count (hidden for 0).
void setBadgeNum(ui::View& host, std::int32_t value);
std::int32_t badgeNum(ui::View& host);

} // namespace lirvo::addbadge
