/*
 * Converts an app id between its decimal form and its "Kite" form of eight hex digits.
 * InitWithAppId() recognises the form given, looks up the partner number in a table and writes
 * both texts into one shared record, which the two text getters then read. The getters therefore
 * answer for the latest InitWithAppId() call, and give empty texts after clear().
 */
#include "connect/CHXAppidConvert.h"

#include "core/Bundle.h"
#include "core/Hex.h"
#include "core/PropertyList.h"

#include <cstdio>
#include <cstring>
#include <optional>

namespace lirvo {

namespace {

struct Record {
    std::array<char, CHXAppidConvert::kFieldSize> connection{};
    std::array<char, CHXAppidConvert::kFieldSize> mkite{};
};

Record gRecord;
std::optional<std::vector<CHXAppidConvert::Row>> gTable;

std::vector<CHXAppidConvert::Row> loadTable() {
    std::vector<CHXAppidConvert::Row> rows;
    const std::string path = core::Bundle::pathForResource(CHXAppidConvert::kTableResource, "plist");
    if (!path.empty()) {
        const core::Value table = core::PropertyList::readFile(path);
        for (std::size_t i = 0; table.isArray() && i < table.size(); ++i) {
            const core::Value& row = table.at(i);
            // A row that is not a pair of integers is skipped, so one malformed entry does not
            // cost the rest of the table.
            if (!row.isArray() || row.size() != 2 || !row.at(0).isInteger() || !row.at(1).isInteger())
                continue;
            rows.push_back({static_cast<std::uint32_t>(row.at(0).asInteger()),
                            static_cast<std::uint32_t>(row.at(1).asInteger())});
        }
    }
    // The zero row marks the end for the searches in InitWithAppId(), and is there even when the
    // resource is missing or is not an array.
    rows.push_back({0, 0});
    return rows;
}

} // namespace

int CHXAppidConvert::IsConnectionAppId(std::string_view text) {
    // Nine digits at most keep the number within 32 bits: 999999999 is below 4294967295, so the
    // sum in InitWithAppId() cannot overflow.
    if (text.size() > 9)
        return 0;
    for (char c : text)
        if (c < '0' || c > '9')
            return 0;
    return 1;
}

int CHXAppidConvert::IsMKiteAppId(std::string_view text) {
    if (text.size() != 12 || text.substr(0, 4) != "Kite" || !core::Hex::number(text.substr(4)))
        return 0;
    return 1;
}

void CHXAppidConvert::clear() {
    gRecord = Record{};
}

int CHXAppidConvert::InitWithAppId(std::string_view text) {
    // Clearing first means a text of neither form leaves both fields empty, not filled from an
    // earlier call.
    clear();
    std::uint32_t connection = 0;
    std::uint32_t mkite = 0;
    const std::vector<Row>& table = GetAppIdTable();
    if (IsConnectionAppId(text)) {
        for (char c : text)
            connection = connection * 10 + static_cast<std::uint32_t>(c - '0');
        // Without a matching row the number stands for itself in both forms: "100" gives "100" and
        // "Kite00000064". The first matching row wins, and a zero in the searched column ends the
        // search.
        mkite = connection;
        for (const Row& row : table) {
            if (row.connection == 0)
                break;
            if (row.connection == connection) {
                mkite = row.mkite;
                break;
            }
        }
    } else if (IsMKiteAppId(text)) {
        mkite = static_cast<std::uint32_t>(*core::Hex::number(text.substr(4)));
        connection = mkite;
        for (const Row& row : table) {
            if (row.mkite == 0)
                break;
            if (row.mkite == mkite) {
                connection = row.connection;
                break;
            }
        }
    } else {
        return 0;
    }
    std::snprintf(gRecord.connection.data(), kFieldSize, "%u", connection);
    std::snprintf(gRecord.mkite.data(), kFieldSize, "Kite%s",
                  core::Hex::digits(mkite, 8, core::Hex::Case::Upper).c_str());
    return 1;
}

std::string CHXAppidConvert::connectionText() {
    return std::string(gRecord.connection.data());
}

std::string CHXAppidConvert::mkiteText() {
    return std::string(gRecord.mkite.data());
}

const std::vector<CHXAppidConvert::Row>& CHXAppidConvert::GetAppIdTable() {
    if (!gTable)
        gTable = loadTable();
    // The reference points into gTable: setAppIdTable() changes what it shows, and
    // resetForTesting() ends its validity.
    return *gTable;
}

void CHXAppidConvert::setAppIdTable(std::vector<Row> rows) {
    rows.push_back({0, 0});
    gTable = std::move(rows);
}

void CHXAppidConvert::resetForTesting() {
    gTable.reset();
    clear();
}

} // namespace lirvo
