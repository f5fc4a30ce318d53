#pragma once

#include "booking/LoggedRequest.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class ViewController;
}

namespace lirvo::explorer {

// Each stay photo's tile, by the fate of its own upload: done only after a yes that reached the
// app, refused after a no, may be stored after anything else that went out whole. The stay-photo
// screens met are judged while they live, covered or not.
class PhotoTileInvariant final {
public:
    using Requests = std::function<std::vector<booking::LoggedRequest>(const std::string& path)>;
    void setRequests(Requests requests) { m_requests = std::move(requests); }

    // After a step: why a tile tells what its upload's answer did not, if so.
    std::optional<std::string> afterStep();

private:
    Requests m_requests;
    // The stay-photo screens met, and by photo the log's sequence of its last upload judged.
    std::vector<std::weak_ptr<ui::ViewController>> m_photoScreens;
    std::vector<std::pair<std::weak_ptr<const void>, std::size_t>> m_photosJudged;
};

} // namespace lirvo::explorer
