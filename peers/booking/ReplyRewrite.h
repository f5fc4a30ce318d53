#pragma once

#include <optional>
#include <string>
#include <vector>

namespace booking {

// A real reply of the service rewritten the way services out there answer
// now and then: nulls where texts were, values of the wrong type, fields
// missing, an empty result, negative totals, prices that are no numbers,
// list entries that are no dictionaries, very long texts. Only what is under
// the reply's "result" changes; "isok" and "msg" stay, so the client reads a
// reply that says it worked. A body that is not a JSON object stays as it is.
class ReplyRewrite final {
public:
    enum class Kind {
        Nulls,       // every text and number becomes null
        WrongTypes,  // texts become numbers, numbers and booleans texts
        Missing,     // every dictionary loses every other field
        EmptyResult, // "result" becomes an empty one of its kind
        Negative,    // counts, prices and totals become negative
        PriceText,   // prices and totals become a text that is no number
        EntryTexts,  // the dictionaries of every list become texts
        LongTexts,   // every text becomes thousands of characters long
    };

    // The kind a word names ("nulls", "types", ...), and the words in order.
    static std::optional<Kind> kindNamed(const std::string& word);
    static const std::vector<std::string>& kindWords();
    static std::string wordOf(Kind kind);

    // The body rewritten; nullopt when it is no JSON object (it goes out unchanged).
    static std::optional<std::string> apply(Kind kind, const std::string& body);
};

} // namespace booking
