#pragma once

#include "booking/Catalog.h"
#include "booking/FormFields.h"

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace booking {

// Order states as the service numbers them; the client shows `orderStatusText`.
enum OrderStatus : int {
    kOrderWaiting = 1,    // 待确认
    kOrderConfirmed = 2,  // 已确认
    kOrderGuaranteed = 3, // 已担保
    kOrderCancelled = 4,  // 已取消
    kOrderChanging = 5,   // 处理中
    kOrderCheckedIn = 6,  // 已入住
    kOrderCheckedOut = 7, // 已离店
    kOrderNoShow = 8,     // 未入住
};
std::string orderStatusText(int status);
// Orders still running ("on" in the order list); the others are finished ("off").
bool isOrderRunning(int status);

struct Guest {
    std::string id;
    std::string name;
    std::string phone;
};

struct SavedCard {
    std::string bank;     // bank code, for example "CMB"
    std::string lastFour; // last four digits of the card number
};

struct OrderComment {
    std::string haoping; // "1" good, "0" neutral, "-1" bad
    std::string price, facilities, location, health, content;
    std::string time;
    std::string shenhe{"0"}; // review state: 1 passed, 0 waiting, -1 rejected
    std::string yuanyin;     // reason of a rejection
    std::string jiangjin{"10"};
};

struct StayPhoto {
    std::string id;
    std::string type;        // category code of the photo ("sid")
    std::string shenhe{"0"}; // review state as for comments
    std::string jiangjin{"2"};
    std::string yuanyin;
    std::string uptime;
    std::string imageMd5; // of uploaded bytes, to refuse the same picture twice
};

struct Order {
    std::string orderid;
    std::string userid; // empty for a booking made without login
    std::string hid, rid, pid;
    int rooms{1};
    std::string tm1, tm2;
    std::string guest, mobile;
    std::string latetime;
    std::string iscard{"0"};
    int status{kOrderWaiting};
    std::string zPrice, jiangjin;
    std::string formtime;
    std::string key; // the order's own key, returned by the booking
    std::optional<OrderComment> comment;
    std::vector<StayPhoto> photos;
    bool seeded{false}; // part of the data files, not booked during this run
};

struct User {
    std::string userid;
    std::string mobile;
    std::string password;
    std::string nickname;
    std::string money{"0"};
    std::string loginKey; // empty until the first login
    std::vector<Guest> guests;
    std::vector<SavedCard> cards;
    std::vector<std::string> favouriteHotels; // older interface's "my hotels"
};

// A password-reset code sent to a mobile number.
struct ResetCode {
    std::string code;
    int sent{0}; // how many codes this number has asked for
};

// Everything the service remembers during one run. Not locked itself: the
// server holds its state lock while a call or a test touches it.
class ServiceState final {
public:
    static constexpr int kMaxResetCodes = 3; // per mobile number and run

    explicit ServiceState(const Catalog& catalog);

    User* userByMobile(const std::string& mobile);
    User* userById(const std::string& userid);
    User& addUser(const std::string& mobile, const std::string& password);
    // A fresh login key for the user (the previous one stops working).
    const std::string& logIn(User& user);

    Order* order(const std::string& orderid);
    Order& addOrder(Order order); // gives it an id and a key
    // The user's orders, newest first.
    std::vector<Order*> ordersOf(const std::string& userid);
    // Every order, in the order they were made (data first).
    std::vector<const Order*> allOrders() const;

    std::string newGuestId() { return std::to_string(m_nextGuestId++); }
    std::string newPhotoId() { return "p" + std::to_string(m_nextPhotoId++); }
    // A new six-digit reset code; empty when the number has had kMaxResetCodes.
    std::string sendResetCode(const std::string& mobile);
    const ResetCode* resetCode(const std::string& mobile) const;
    void consumeResetCode(const std::string& mobile);

    // Rooms of a room type booked during this run (not cancelled).
    int bookedRooms(const std::string& rid) const;

    // Posts that the service only records, for tests to read.
    std::vector<FormFields> crashRecords;
    std::vector<FormFields> feedback;                // current feedback form, values decoded once more
    std::vector<FormFields> statistics;              // device statistics reports
    std::vector<FormFields> legacyPosts;             // older calls that only answer "ok"
    std::map<std::string, std::string> deviceTokens; // token -> device name
    std::vector<std::string> badgeClears;            // tokens whose badge was cleared
    std::set<std::string> passesMade;                // ids the pass call made a pass for
    std::map<std::string, std::vector<std::uint8_t>> uploadedPictures; // picture id -> bytes

private:
    std::string randomHex();

    std::map<std::string, User> m_users; // by user id
    std::map<std::string, Order> m_orders;
    std::vector<std::string> m_orderSequence; // ids in creation order
    std::map<std::string, ResetCode> m_resetCodes;
    std::mt19937_64 m_random{20130501}; // fixed seed: the same run gives the same keys and codes
    std::int64_t m_nextUserId{5101};
    std::int64_t m_nextOrderId{13050100001};
    std::int64_t m_nextGuestId{901};
    std::int64_t m_nextPhotoId{1};
};

} // namespace booking
