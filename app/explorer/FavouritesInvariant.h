#pragma once

#include "explorer/ListGate.h"
#include "explorer/ListReadings.h"

#include <optional>
#include <string>
#include <vector>

namespace lirvo::explorer {

// The favourites tab shows the app's local store of favourite hotels: as many rows as the store keeps
// (its newest 100), newest first, each row showing the hotel the store keeps in its place: its name,
// score, stars, area, distance, price, cash back and facilities. Read after
// every step the tab is in front (whatever alert is up: the tab reads nothing of the service), from
// the store's file itself (opened read-only here,
// never through the app's data layer), so a favourite taken off the screen but kept in the store, or
// stored but never shown, is seen the step it happens.
class FavouritesInvariant final {
public:
    static constexpr int kMostShown = 100;

    // The hotel names the store at `path` keeps, newest first, at most kMostShown; an empty list when the
    // file or its table is not there yet, none when the file cannot be read.
    static std::optional<std::vector<std::string>> storedNames(const std::string& path);
    // What the rows of the store at `path` show, newest first, at most kMostShown, on this check's own
    // reading of the stored texts; an empty list when there is no file or table yet, none when the
    // file or a column cannot be read.
    static std::optional<std::vector<ExpectedRow>> storedRows(const std::string& path);

    // After a step (the app running, in front): why the favourites on show are not the store's, if so.
    std::optional<std::string> afterStep(const ListGate& gate);
};

} // namespace lirvo::explorer
