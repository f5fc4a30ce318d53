#pragma once

#include <map>
#include <set>
#include <string>

namespace lirvo::launcher {

// The booking stand-in's sample data as steps name it: its members' mobile
// numbers and orders, its hotels, rooms, rate plans and telephone numbers, its cities,
// areas, chains and activities. A journey made against the stand-in signs in
// as its members and taps its texts; against a service with other data such
// a step fails, and its failure says what of the sample data the step named.
class SampleData final {
public:
    // The stand-in's own data folder's, read on first use (any thread).
    static const SampleData& standIn();
    // The sample data of a data folder (nothing when the folder cannot be read).
    explicit SampleData(const std::string& folder);

    // What the text names of the sample data ("a hotel", "a member's mobile number"): the text
    // itself, or one of its words ("22平米 含早价": a rate plan); empty when it names none.
    std::string kindOf(const std::string& text) const;
    // Whether the number is a member's mobile number.
    bool isMember(const std::string& mobile) const;
    // Whether the id is a hotel's.
    bool isHotel(const std::string& id) const;
    // Whether the id is one of its members' orders.
    bool isOrder(const std::string& id) const;

private:
    void add(const std::string& text, const char* kind);

    std::map<std::string, std::string> m_kinds; // a text: what it names
    std::set<std::string> m_members;            // mobile numbers
    std::set<std::string> m_hotels;             // hotel ids
    std::set<std::string> m_orders;             // order ids
};

} // namespace lirvo::launcher
