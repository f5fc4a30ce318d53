#pragma once

#include "booking/Call.h"
#include "booking/Catalog.h"
#include "booking/ServiceState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace booking {

// How the service describes hotels, rooms, prices and orders in its replies.
class HotelFacts final {
public:
    // A JSON value as text: strings as they are, numbers in decimal, missing as "".
    static std::string text(const Json& object, const char* key);
    static double number(const Json& object, const char* key);
    static double distanceMetres(double lat1, double lng1, double lat2, double lng2);

    // A hotel as the lists show it. `juli` is the distance text ("" when the
    // search had no position).
    static Json listEntry(const Json& hotel, const std::string& juli, bool withRenovation,
                          ServiceState& state);

    // The guests' comments of a hotel, newest first: the data's and those members
    // wrote on their stays, each with the keys the comment list reads.
    static std::vector<Json> comments(const Call& call, ServiceState& state, const std::string& hotelId);

    // A stay: the first night and the number of nights.
    struct Stay {
        std::int64_t firstDay{0};
        int nights{1};
    };
    // The stay of tm1/tm2, defaulting to tonight; empty when the dates are
    // malformed, in the wrong order or longer than kMaxNights.
    static constexpr int kMaxNights = 28;
    static std::optional<Stay> stay(const std::string& tm1, const std::string& tm2, std::int64_t today);

    // Night-by-night prices of a plan: [{date, price, jiangjin}] and their sum.
    static Json nights(const Json& plan, const Stay& stay, int* total);
    static int roomsLeft(const Json& room, const ServiceState& state);
    static bool planFull(const Json& room, const Json& plan, const ServiceState& state);
    // A room with its plans priced for the stay.
    static Json roomEntry(const Json& room, const Stay& stay, const ServiceState& state);

    // One order with its hotel, as the order detail reads it.
    static Json orderDetail(const Order& order, const Catalog& catalog);
    // One order as the order list shows it.
    static Json orderListEntry(const Order& order, const Catalog& catalog);
    // The service's paging: page n (from 1) of `items` by `pageSize`.
    static Json page(const std::vector<Json>& items, int page, int pageSize, int* pages);
};

} // namespace booking
