/*
 * Holds the users, orders and reset codes of one run in memory. The constructor copies the
 * catalog's users, with their orders, into maps keyed by id, and later calls add to the same maps.
 * Lookups hand out pointers into those maps; they stay valid because std::map does not move its
 * nodes and no method here erases one. Each order is stored twice over, as a map entry and as an
 * id in m_orderSequence, and the two must stay in step because the listing methods walk the
 * sequence.
 */
#include "booking/ServiceState.h"
#include "booking/JsonRead.h"
#include "core/Hex.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace booking {

// Numbers outside 1 to 8 get the default text, which matters because seed data can carry any
// status.
std::string orderStatusText(int status) {
    switch (status) {
    case kOrderWaiting:
        return "待确认";
    case kOrderConfirmed:
        return "已确认";
    case kOrderGuaranteed:
        return "已担保";
    case kOrderCancelled:
        return "已取消";
    case kOrderChanging:
        return "处理中";
    case kOrderCheckedIn:
        return "已入住";
    case kOrderCheckedOut:
        return "已离店";
    case kOrderNoShow:
        return "未入住";
    default:
        return "未知";
    }
}

// An unknown status counts as finished, as do cancelled, checked in, checked out and no-show;
// bookedRooms relies on this split.
bool isOrderRunning(int status) {
    return status == kOrderWaiting || status == kOrderConfirmed || status == kOrderGuaranteed ||
           status == kOrderChanging;
}

namespace {

// Accepts a member of any JSON type, so data may write 3 or "3" alike. A missing key gives an
// empty string, while a JSON null gives the text "null".
std::string text(const Json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end())
        return {};
    // Strings are taken directly because dump() would put quotes around them.
    if (it->is_string())
        return it->get<std::string>();
    return it->dump();
}

} // namespace

ServiceState::ServiceState(const Catalog& catalog) {
    for (const auto& seed : catalog.users()) {
        User user;
        user.userid = text(seed, "userid");
        user.mobile = text(seed, "mobile");
        user.password = text(seed, "password");
        user.nickname = text(seed, "nickname");
        user.money = text(seed, "money");
        for (const auto& guest : JsonRead::list(seed, "guests"))
            user.guests.push_back({text(guest, "id"), text(guest, "name"), text(guest, "phone")});
        for (const auto& card : JsonRead::list(seed, "cards"))
            user.cards.push_back({text(card, "bank"), text(card, "last_four")});
        for (const auto& seedOrder : JsonRead::list(seed, "orders")) {
            Order order;
            order.orderid = text(seedOrder, "orderid");
            order.userid = user.userid;
            order.hid = text(seedOrder, "hid");
            order.rid = text(seedOrder, "rid");
            order.pid = text(seedOrder, "pid");
            // A missing or non-numeric count becomes 0 in atoi and is raised to 1, so an order
            // holds at least one room.
            order.rooms = std::max(1, std::atoi(text(seedOrder, "rooms").c_str()));
            order.tm1 = text(seedOrder, "tm1");
            order.tm2 = text(seedOrder, "tm2");
            order.guest = text(seedOrder, "guest");
            order.mobile = text(seedOrder, "mobile");
            order.latetime = text(seedOrder, "latetime");
            order.iscard = text(seedOrder, "iscard");
            // Unlike the text fields, a status has to be a JSON number; without one the order is
            // waiting.
            order.status = seedOrder.value("status", 1);
            order.zPrice = text(seedOrder, "z_price");
            order.jiangjin = text(seedOrder, "jiangjin");
            order.formtime = text(seedOrder, "formtime");
            order.key = text(seedOrder, "key");
            // Keeps orders from the data out of bookedRooms.
            order.seeded = true;
            if (seedOrder.contains("comment")) {
                const Json& c = JsonRead::object(seedOrder, "comment");
                OrderComment comment;
                comment.haoping = text(c, "haoping");
                comment.price = text(c, "price");
                comment.facilities = text(c, "facilities");
                comment.location = text(c, "location");
                comment.health = text(c, "health");
                comment.content = text(c, "content");
                comment.time = text(c, "time");
                comment.shenhe = text(c, "shenhe");
                comment.yuanyin = text(c, "yuanyin");
                comment.jiangjin = text(c, "jiangjin");
                order.comment = comment;
            }
            for (const auto& p : JsonRead::list(seedOrder, "photos")) {
                StayPhoto photo;
                photo.id = text(p, "id");
                photo.type = text(p, "type");
                photo.shenhe = text(p, "shenhe");
                photo.jiangjin = text(p, "jiangjin");
                photo.yuanyin = text(p, "yuanyin");
                photo.uptime = text(p, "uptime");
                order.photos.push_back(photo);
            }
            // The id has to be recorded before the next line moves the order away.
            m_orderSequence.push_back(order.orderid);
            m_orders[order.orderid] = std::move(order);
        }
        m_users[user.userid] = std::move(user);
    }
}

// The map is keyed by user id, so this scans it; if two users share a number, the one whose id
// sorts first as text is found.
User* ServiceState::userByMobile(const std::string& mobile) {
    for (auto& [id, user] : m_users) {
        if (user.mobile == mobile)
            return &user;
    }
    return nullptr;
}

User* ServiceState::userById(const std::string& userid) {
    auto it = m_users.find(userid);
    return it == m_users.end() ? nullptr : &it->second;
}

User& ServiceState::addUser(const std::string& mobile, const std::string& password) {
    User user;
    user.userid = std::to_string(m_nextUserId++);
    user.mobile = mobile;
    user.password = password;
    // A mobile ending in 1234 gives "用户1234". The length check keeps size() - 4 from wrapping
    // below zero.
    user.nickname = mobile.size() >= 4 ? "用户" + mobile.substr(mobile.size() - 4) : "用户";
    auto& stored = m_users[user.userid];
    stored = std::move(user);
    return stored;
}

std::string ServiceState::randomHex() {
    // Two separate statements fix which draw comes first. Within one expression the order would be
    // up to the compiler, and the fixed seed would no longer promise the same keys.
    const std::string high = core::Hex::digits(m_random(), 16);
    return high + core::Hex::digits(m_random(), 16);
}

// The returned reference is to the user's own field, so its text changes at the next login.
const std::string& ServiceState::logIn(User& user) {
    user.loginKey = randomHex();
    return user.loginKey;
}

Order* ServiceState::order(const std::string& orderid) {
    auto it = m_orders.find(orderid);
    return it == m_orders.end() ? nullptr : &it->second;
}

// Any id, key or seeded flag the caller filled in is overwritten; the other fields are kept as
// given.
Order& ServiceState::addOrder(Order order) {
    order.orderid = std::to_string(m_nextOrderId++);
    order.key = randomHex();
    order.seeded = false;
    m_orderSequence.push_back(order.orderid);
    auto& stored = m_orders[order.orderid];
    stored = std::move(order);
    return stored;
}

std::vector<Order*> ServiceState::ordersOf(const std::string& userid) {
    std::vector<Order*> result;
    // Walking backwards puts later bookings first, and the stable sort keeps that among equal
    // dates. Orders A, B, C for 05-02, 05-03, 05-02 are read as C, B, A and end as B, C, A. The
    // dates are compared as text, so they need a year-first, zero-padded form.
    for (auto it = m_orderSequence.rbegin(); it != m_orderSequence.rend(); ++it) {
        Order& order = m_orders[*it];
        if (order.userid == userid)
            result.push_back(&order);
    }
    // Newest stay first; among equal dates the later booking first.
    std::stable_sort(result.begin(), result.end(),
                     [](const Order* a, const Order* b) { return a->tm1 > b->tm1; });
    return result;
}

std::vector<const Order*> ServiceState::allOrders() const {
    std::vector<const Order*> result;
    for (const auto& id : m_orderSequence)
        result.push_back(&m_orders.at(id));
    return result;
}

std::string ServiceState::sendResetCode(const std::string& mobile) {
    // Creates the entry on the first request. After three codes the call returns empty and leaves
    // the third code in force.
    ResetCode& entry = m_resetCodes[mobile];
    if (entry.sent >= kMaxResetCodes)
        return {};
    ++entry.sent;
    // The remainder is 0 to 899999, so the code lies between 100000 and 999999 and has no leading
    // zero: a draw of 1234567 gives 434567.
    entry.code = std::to_string(100000 + m_random() % 900000);
    return entry.code;
}

const ResetCode* ServiceState::resetCode(const std::string& mobile) const {
    auto it = m_resetCodes.find(mobile);
    return it == m_resetCodes.end() ? nullptr : &it->second;
}

// Only the code is emptied. The count stays, so using a code does not earn the number another one,
// and resetCode still returns the entry.
void ServiceState::consumeResetCode(const std::string& mobile) {
    auto it = m_resetCodes.find(mobile);
    if (it != m_resetCodes.end())
        it->second.code.clear();
}

// Adds up rooms, not orders: a confirmed order for 2 rooms and a cancelled one for 1 give 2.
int ServiceState::bookedRooms(const std::string& rid) const {
    int booked = 0;
    for (const auto& [id, order] : m_orders) {
        if (!order.seeded && order.rid == rid && isOrderRunning(order.status))
            booked += order.rooms;
    }
    return booked;
}

} // namespace booking
