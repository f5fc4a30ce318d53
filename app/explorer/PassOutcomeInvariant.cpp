#include "explorer/PassOutcomeInvariant.h"

#include "core/FileSystem.h"
#include "core/ValueText.h"
#include "explorer/ChangeFate.h"
#include "explorer/WirePaths.h"
#include "hotel/OrderDetailsViewController.h"
#include "launcher/KitDriver.h"
#include "passes/Pass.h"
#include "passes/PassLibrary.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace lirvo::explorer {

namespace kit = launcher::kit;

using changeFate::described;
using changeFate::stillPending;

namespace {

// Whether the pass download's reply reached the app as the service's pass: its own answer, whole
// (a rewrite of a JSON body leaves a pass as it is), and no JSON (a refusal is one).
bool passReachedWhole(const booking::LoggedRequest& request) {
    if (request.status != 200 || !request.served)
        return false;
    for (const std::string& mark : request.scriptMarks)
        if (mark != "held" && mark.rfind("delayed", 0) != 0 && mark.rfind("rewritten", 0) != 0)
            return false;
    return request.replyBody.empty() ||
           nlohmann::json::parse(request.replyBody, nullptr, false).is_discarded();
}

std::string passFateWords(const booking::LoggedRequest& request) {
    return passReachedWhole(request) ? "the pass of order " + request.param("orderid") + " reached the app"
                                     : "no pass reached the app";
}

// The pass files in the app's Library folder, by name, with their bytes.
std::map<std::string, std::string> storedPassFiles() {
    std::map<std::string, std::string> files;
    const std::string folder = core::FileSystem::libraryDirectory();
    if (auto names = core::FileSystem::contentsOfDirectory(folder)) {
        for (const std::string& name : *names) {
            if (!name.ends_with(".pkpass"))
                continue;
            if (auto bytes = core::FileSystem::readFile(folder + "/" + name))
                files[name] = core::stringFromBytes(*bytes);
        }
    }
    return files;
}

// A stored pass file's serial number; empty when it is no pass.
std::string serialOf(const std::string& bytes) {
    const std::shared_ptr<passes::Pass> pass = passes::Pass::initWithData(core::bytesFromString(bytes));
    return pass ? pass->serialNumber() : std::string();
}

} // namespace

void PassOutcomeInvariant::beforeStep(const std::shared_ptr<ui::ViewController>& screenBefore) {
    m_screenBefore = screenBefore;
    m_passFilesBefore = storedPassFiles();
    m_passViewsBefore = passes::PassLibrary::shared().presentations().size();
}

std::optional<std::string> PassOutcomeInvariant::afterStep() {
    std::vector<booking::LoggedRequest> requests = m_requests(WirePaths::kPass);
    std::size_t& judged = m_judgedUpTo;
    std::erase_if(requests,
                  [judged](const booking::LoggedRequest& request) { return request.sequence <= judged; });
    // The newest download not judged: what the app may have heard last.
    const booking::LoggedRequest* last = requests.empty() ? nullptr : &requests.back();
    // Judged once it and every download before it ended at the stand-in (one still held may yet be
    // answered, after a later one that failed at once).
    for (const booking::LoggedRequest& request : requests) {
        if (stillPending(request))
            break;
        judged = std::max(judged, request.sequence);
    }
    const bool whole = last && passReachedWhole(*last);
    const std::string after = last ? "after " + described(*last) + ": " + passFateWords(*last)
                                   : std::string("with no pass asked for");
    // The stored pass is replaced only by the order's pass as the service gave it.
    const std::map<std::string, std::string> files = storedPassFiles();
    for (const auto& [name, bytes] : files) {
        const auto before = m_passFilesBefore.find(name);
        if (before != m_passFilesBefore.end() && before->second == bytes)
            continue;
        const std::string serial = serialOf(bytes);
        if (whole && !serial.empty() && serial == last->param("orderid"))
            continue;
        return "the stored pass " + name + " changed (now " +
               (serial.empty() ? std::string("no pass") : "the pass of order " + serial) + ") " + after;
    }
    const std::vector<passes::PassLibrary::Presentation> shown =
        passes::PassLibrary::shared().presentations();
    if (shown.size() <= m_passViewsBefore)
        return std::nullopt;
    // The order detail it shows over: its record's "id" is the pass's serial.
    std::shared_ptr<OrderDetailsViewController> detail =
        std::dynamic_pointer_cast<OrderDetailsViewController>(m_screenBefore.lock());
    for (ui::ViewController* screen : kit::visibleChain())
        if (!detail)
            if (auto* found = dynamic_cast<OrderDetailsViewController*>(screen))
                detail = std::dynamic_pointer_cast<OrderDetailsViewController>(found->shared_from_this());
    if (!detail)
        return std::nullopt;
    const std::string id = core::textOrEmpty(detail->detailDic()["id"]);
    for (std::size_t i = m_passViewsBefore; i < shown.size(); ++i) {
        for (const std::string& serial : shown[i].serialNumbers)
            if (serial != id)
                return "the add-pass view shows the pass of order " + serial + " over the detail of order " +
                       id;
    }
    if (last) {
        if (!whole || last->param("orderid") != id)
            return "the add-pass view shows " + after;
        return std::nullopt;
    }
    if (std::none_of(m_passFilesBefore.begin(), m_passFilesBefore.end(),
                     [&id](const auto& file) { return serialOf(file.second) == id; }))
        return "the add-pass view shows with no pass asked for and none of order " + id + " stored";
    return std::nullopt;
}

} // namespace lirvo::explorer
