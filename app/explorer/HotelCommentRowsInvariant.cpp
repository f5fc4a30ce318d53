/*
 * Holds the visible rows of a hotel's comment list against the comments that accepted replies for
 * the same hotel gave. replyOf turns a logged request into a Reply, afterStep gathers these when
 * the comment list is in front, and rowsDiffer looks for a comment that commentRowDiffers finds no
 * fault with. One agreeing comment settles a row. A row is reported only if at least one comment
 * was compared with it and none agreed.
 */
#include "explorer/HotelCommentRowsInvariant.h"

#include "explorer/HotelRowReading.h"
#include "explorer/ListStateInvariant.h"
#include "explorer/ScreenTextScan.h"
#include "explorer/WirePaths.h"
#include "launcher/KitDriver.h"
#include "review/CommentListViewController.h"
#include "review/CommentRowView.h"
#include "ui/Button.h"
#include "ui/TableView.h"

#include <cstdio>
#include <cstdlib>

namespace lirvo::explorer {

namespace kit = launcher::kit;

namespace {

// The overall score as a row shows it: one decimal, "10" for exactly ten; none for a text that is no
// plain score of ten at most.
std::optional<std::string> scoreShown(const std::string& score) {
    // The length limit and the amount test keep strtod to short plain numbers, so its result needs
    // no error check.
    if (!ScreenTextScan::isAmount(score) || score.size() > 12)
        return std::nullopt;
    const auto value = static_cast<float>(std::strtod(score.c_str(), nullptr));
    if (value > 10.0f)
        return std::nullopt;
    char out[32];
    // "8" becomes "8.0", "8.46" becomes "8.5" and "10" stays "10". The comparison with 10 is
    // exact, so only a score equal to ten loses its decimal.
    std::snprintf(out, sizeof out, value == 10.0f ? "%.0f" : "%.1f", static_cast<double>(value));
    return std::string(out);
}

std::optional<std::string> commentRowDiffers(CommentRowView& row, const nlohmann::json& comment) {
    const auto differ = [](const char* field, const std::string& shown, const std::string& given) {
        return std::optional<std::string>("the " + std::string(field) + " " + HotelRowReading::quoted(shown) +
                                          " where the reply gives " + HotelRowReading::quoted(given));
    };
    // Each tuple holds the reply's key, the word used in the message and the label that shows the
    // field. A key that is absent or not a text is passed over.
    for (const auto& [key, field, label] : {std::tuple{"content", "text", &row.commentView()},
                                            std::tuple{"username", "writer", &row.phoneLabel()},
                                            std::tuple{"time", "time", &row.dateLabel()}}) {
        if (comment.contains(key) && comment[key].is_string() &&
            comment[key].get<std::string>() != label->text())
            return differ(field, label->text(), comment[key].get<std::string>());
    }
    if (comment.contains("zongfen") && comment["zongfen"].is_string()) {
        const std::string shown = row.iconButton().titleForState(ui::controlState::kNormal).value_or("");
        // Both sides are compared as displayed text: the reply's score is formatted first, so "8"
        // agrees with a button titled "8.0".
        if (const std::optional<std::string> score = scoreShown(comment["zongfen"].get<std::string>());
            score && *score != shown)
            return differ("score", shown, *score);
    }
    return std::nullopt;
}

} // namespace

std::optional<HotelCommentRowsInvariant::Reply>
HotelCommentRowsInvariant::replyOf(const booking::LoggedRequest& request) {
    const std::optional<nlohmann::json> accepted = ListStateInvariant::acceptedResult(request);
    if (!accepted || !accepted->is_object() || !accepted->contains("list") || !(*accepted)["list"].is_array())
        return std::nullopt;
    Reply read;
    read.hotel = request.param("hid");
    // A request without a page parameter counts as the first page.
    read.firstPage = !request.has("page") || request.param("page") == "1";
    // Leaving out entries that are no objects moves the later ones up, and the row comparison
    // relies on these closed-up positions.
    for (const nlohmann::json& comment : (*accepted)["list"])
        if (comment.is_object())
            read.comments.push_back(comment);
    return read;
}

std::optional<std::string> HotelCommentRowsInvariant::rowsDiffer(CommentListViewController& list,
                                                                 const std::vector<Reply>& replies) {
    const std::shared_ptr<ui::TableView>& table = list.commentTableView();
    if (!list.isViewLoaded() || !table || table->isHidden())
        return std::nullopt;
    const std::size_t count = list.hotelCommentArray().size();
    for (const ui::IndexPath& path : table->indexPathsForVisibleRows()) {
        const auto row = static_cast<std::size_t>(path.row);
        // Skips a row that the list's own comment array does not cover, since there is no comment
        // behind it to judge.
        if (path.row < 0 || row >= count)
            continue;
        const auto cell = std::dynamic_pointer_cast<CommentRowView>(table->cellForRowAtIndexPath(path));
        if (!cell)
            continue;
        std::optional<std::string> difference;
        bool matched = false;
        for (const Reply& reply : replies) {
            if (reply.hotel != list.hotelId())
                continue;
            for (std::size_t at = 0; at < reply.comments.size() && !matched; ++at) {
                // A first page pins its comments to their rows: row index 3 is compared with its
                // comment 3 alone. Comments of a later page are tried one after another, as the
                // Reply does not record where that page begins in the list.
                if (reply.firstPage && at != row)
                    continue;
                const std::optional<std::string> differs = commentRowDiffers(*cell, reply.comments[at]);
                matched = !differs;
                // Keeps the first difference, so the message names one concrete field even when
                // several comments fail to match.
                if (differs && !difference)
                    difference = differs;
            }
            if (matched)
                break;
        }
        // With no comparable comment there is no difference to give, and the row passes without a
        // report.
        if (!matched && difference)
            return "the hotel's comments' row " + std::to_string(row + 1) + " (" + cell->phoneLabel().text() +
                   " " + cell->dateLabel().text() + ") shows " + *difference;
    }
    return std::nullopt;
}

std::optional<std::string> HotelCommentRowsInvariant::afterStep() {
    const auto list = std::dynamic_pointer_cast<CommentListViewController>(kit::visibleScreen());
    if (!list || !m_requests)
        return std::nullopt;
    const std::vector<Reply>& replies = m_replies.take(m_requests(WirePaths::kHotelComments), replyOf);
    return rowsDiffer(*list, replies);
}

} // namespace lirvo::explorer
