#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

// The app id record of the Kite connect layer: the decimal connection id of
// the open platform and the MKite id ("Kite" and eight upper-case hex
// digits) under which the Kite application knows this application. One
// record for the whole process. Main thread.
class CHXAppidConvert final {
public:
    CHXAppidConvert() = delete;

    // Bytes per field, NUL included: "Kite" and eight digits need all 13.
    static constexpr std::size_t kFieldSize = 13;
    static constexpr const char* kTableResource = "KiteAppIdTable";

    // One row of the conversion table: (MKite number, connection number).
    struct Row {
        std::uint32_t mkite{0};
        std::uint32_t connection{0};
    };

    // Clears the record, then converts; 1 when converted, 0 when the text is
    // in neither form.
    static int InitWithAppId(std::string_view text);
    // Clears both fields.
    static void clear();
    // At most 9 decimal digits (the empty text included).
    static int IsConnectionAppId(std::string_view text);
    // "Kite" and exactly eight hexadecimal digits of either case (12
    // characters in all).
    static int IsMKiteAppId(std::string_view text);

    // The record's two fields ("" while cleared).
    static std::string connectionText();
    static std::string mkiteText();

    // The table, ending in a row of two zeros: the bundle's
    // "KiteAppIdTable.plist" (an array of [MKite, connection] pairs), read
    // once; empty when the bundle has none.
    static const std::vector<Row>& GetAppIdTable();
    // Replaces the table (a closing row of zeros is added).
    static void setAppIdTable(std::vector<Row> rows);
    // Tests: clears the record; the next use reads the bundle's table again.
    static void resetForTesting();
};

} // namespace lirvo
