/*
 * Compares the status each stay photo's tile carries with what became of that photo's uploads in
 * the request log. Every step adds the photo screen on show to a list of weak references, then
 * walks the tiles of all the screens still alive. A tile is tied to its uploads only by a file
 * name rebuilt here, and a per-photo sequence mark keeps an upload from being judged twice. The
 * first mismatch ends the walk with a sentence describing it.
 */
#include "explorer/PhotoTileInvariant.h"

#include "explorer/ChangeFate.h"
#include "launcher/KitDriver.h"
#include "review/CustomUploadView.h"
#include "review/PUFirstViewController.h"

#include <algorithm>
#include <cstdio>

namespace lirvo::explorer {

namespace kit = launcher::kit;

using changeFate::described;
using changeFate::Fate;
using changeFate::fateOf;
using changeFate::fateWord;
using changeFate::heldAtTheService;
using changeFate::rowName;
using changeFate::stillPending;

namespace {

// The upload's file name for a tile's photo, as the tile names it.
std::string uploadNameOf(const UploadRequestRecord& record) {
    char time[64];
    // "%f" gives six decimals, so a time of 1.5 ends the name as "__1.500000"; the match below is
    // exact, so any other format would find no upload.
    std::snprintf(time, sizeof time, "%f", CustomUploadView::photoTime(record.DateTime));
    return record.userid + "__" + record.sid + "__" + record.orderid + "__" + time;
}

const char* photoStatusWords(int status) {
    if (status == PhotoRecord::kUploaded)
        return "uploaded";
    // Failure is a range of codes, from kFailed up to but not including kMayBeStored.
    if (status >= PhotoRecord::kFailed && status < PhotoRecord::kMayBeStored)
        return "failed";
    return status == PhotoRecord::kMayBeStored ? "may be stored" : "not sent";
}

} // namespace

std::optional<std::string> PhotoTileInvariant::afterStep() {
    if (const auto screen = std::dynamic_pointer_cast<PUFirstViewController>(kit::visibleScreen());
        screen && std::none_of(m_photoScreens.begin(), m_photoScreens.end(),
                               [&screen](const auto& seen) { return seen.lock() == screen; }))
        m_photoScreens.push_back(screen);
    std::erase_if(m_photoScreens, [](const auto& seen) { return seen.expired(); });
    // Marks are keyed by weak reference, not address, so a new photo placed where a dead one lay
    // does not inherit its mark.
    std::erase_if(m_photosJudged, [](const auto& judged) { return judged.first.expired(); });
    if (m_photoScreens.empty())
        return std::nullopt;
    // The log source must be set before a photo screen is met: calling an empty std::function
    // throws.
    const std::vector<booking::LoggedRequest> uploads = m_requests(CustomUploadView::kPath);
    for (const auto& seen : m_photoScreens) {
        const auto screen = std::static_pointer_cast<PUFirstViewController>(seen.lock());
        if (!screen || !screen->isViewLoaded())
            continue;
        for (int index = 0; index < static_cast<int>(screen->allArray()->size()); ++index) {
            const std::shared_ptr<CustomUploadView> tile = screen->tileAt(index);
            if (!tile || !tile->dic() || !tile->requestDic())
                continue;
            const std::shared_ptr<PhotoRecord>& photo = tile->dic();
            // Not told yet (not sent, or on its way).
            if (photo->status < PhotoRecord::kUploaded)
                continue;
            auto judged = std::find_if(m_photosJudged.begin(), m_photosJudged.end(),
                                       [&photo](const auto& each) { return each.first.lock() == photo; });
            if (judged == m_photosJudged.end()) {
                m_photosJudged.emplace_back(std::weak_ptr<const void>(photo), 0);
                // Adding an entry may move the vector's storage, so the iterator is taken afresh.
                judged = std::prev(m_photosJudged.end());
            }
            // Its newest upload not judged yet, by the file name the tile gives it (tiles whose photos
            // share a name are told apart only when their uploads met the same fate).
            const std::string name = uploadNameOf(*tile->requestDic());
            std::vector<const booking::LoggedRequest*> mine;
            for (const booking::LoggedRequest& upload : uploads)
                if (upload.sequence > judged->second && !upload.files.empty() &&
                    upload.files.front().fileName == name)
                    mine.push_back(&upload);
            // With a mark of 12 and nothing newer, the status was already weighed against upload
            // 12 and stands; only a mark of 0 makes "uploaded" unfounded.
            if (mine.empty()) {
                // Marked uploaded with none of its uploads since the last one judged (or ever).
                if (photo->status == PhotoRecord::kUploaded && judged->second == 0)
                    return "the stay photo's tile " + std::to_string(index + 1) +
                           " is marked uploaded and none of its uploads reached the service";
                continue;
            }
            const booking::LoggedRequest& last = *mine.back();
            // The mark stays put here, so the same uploads are gathered again next step.
            if (stillPending(last))
                continue;
            // Moved before the checks below, so an upload they skip, or a mismatch they report, is
            // not taken up again.
            judged->second = last.sequence;
            if (heldAtTheService(last))
                continue;
            const Fate fate = fateOf(last, false);
            // If uploads 14 and 15 share the name and one got a yes, the other a no, either could
            // be this tile's, so neither is held against it.
            if (std::any_of(mine.begin(), mine.end(), [fate](const auto* each) {
                    return !heldAtTheService(*each) && fateOf(*each, false) != fate;
                }))
                continue;
            // A fate that is neither yes nor no accepts only kMayBeStored.
            const bool fits = fate == Fate::kSaidYes  ? photo->status == PhotoRecord::kUploaded
                              : fate == Fate::kSaidNo ? photo->status >= PhotoRecord::kFailed &&
                                                            photo->status < PhotoRecord::kMayBeStored
                                                      : photo->status == PhotoRecord::kMayBeStored;
            if (!fits)
                return "the stay photo's tile " + std::to_string(index + 1) + " is marked " +
                       photoStatusWords(photo->status) + " (status " + std::to_string(photo->status) +
                       ") after " + described(last) + ": " + fateWord(last, fate) + ", and its row (" +
                       rowName(fate) + ") marks it " +
                       (fate == Fate::kSaidYes  ? "uploaded"
                        : fate == Fate::kSaidNo ? "failed"
                                                : "may be stored");
        }
    }
    return std::nullopt;
}

} // namespace lirvo::explorer
