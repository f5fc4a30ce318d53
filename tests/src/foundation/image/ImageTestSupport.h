/*
 * Gives image tests their shared helpers: picture bytes to serve, a text form of an image's size,
 * and delegates that turn what they hear into lines of text. Tests compare these lines exactly, so
 * changing their wording changes what tests must expect. Recorders of loader messages write
 * through a shared pointer to one EventLog, which puts calls from several of them in a single
 * order. The recorder of cache lookups keeps its own list instead.
 */
#pragma once

#include "booking/PictureMaker.h"
#include "core/Bytes.h"
#include "core/RunLoop.h"
#include "foundation/image/ImageCacheDelegate.h"
#include "foundation/image/WebImageManagerDelegate.h"
#include "ui/Geometry.h"

#include <memory>
#include <string>
#include <vector>

namespace lirvo::testing {

// Picture bytes drawn by the booking stand-in's own painter (PNG below 300
// pixels wide, JPEG from there), never by the code under test.
inline core::Bytes pictureBytes(const std::string& id, int width) {
    booking::PictureMaker maker;
    std::string bytes = maker.picture(id, width).bytes;
    return core::Bytes(bytes.begin(), bytes.end());
}

// A null image gives "nil", so a message without a picture still leaves a line. The casts cut off
// fractions: 200.7 by 150 becomes "200x150".
inline std::string sizeText(const ui::ImagePtr& image) {
    if (!image)
        return "nil";
    return std::to_string(static_cast<int>(image->size().width)) + "x" +
           std::to_string(static_cast<int>(image->size().height));
}

// A shared, ordered record of what several delegates heard, each line
// prefixed with the delegate's name.
struct EventLog {
    std::vector<std::string> lines;
    // Once false it stays false, even if the lines are cleared: one call off the main thread marks
    // the whole log.
    bool allOnMainThread{true};

    void add(const std::string& line) {
        lines.push_back(line);
        if (!core::RunLoop::isMainThread())
            allOnMainThread = false;
    }
    // Compares whole lines, name included: after "a image nil", counting "image nil" gives 0.
    std::size_t count(const std::string& line) const {
        std::size_t n = 0;
        for (const auto& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }
};

// Stands for a remote image view: records each message of the loader.
class RecordingView : public WebImageManagerDelegate {
public:
    RecordingView(std::string name, std::shared_ptr<EventLog> log)
        : m_name(std::move(name))
        , m_log(std::move(log)) {}

    void webImageManagerReceiveResponse(WebImageManager&) override { m_log->add(m_name + " response"); }
    void webImageManagerDidProgressWithImage(WebImageManager&, const std::string& progress) override {
        m_log->add(m_name + " progress " + progress);
    }
    void webImageManagerDidFinishWithImage(WebImageManager&, const ui::ImagePtr& image) override {
        lastImage = image;
        ++outcomes;
        m_log->add(m_name + " image " + sizeText(image));
    }
    void webImageManagerDidFailWithError(WebImageManager&, const std::optional<core::Error>& error) override {
        lastError = error;
        ++outcomes;
        m_log->add(m_name + " failed " + (error ? error->domain + " " + std::to_string(error->code) : "nil"));
    }

    ui::ImagePtr lastImage;
    std::optional<core::Error> lastError;
    // Counts finishes and failures together, so a second ending of either kind shows as 2.
    int outcomes{0};

private:
    std::string m_name;
    std::shared_ptr<EventLog> m_log;
};

// Records the answers of cache lookups.
class RecordingLookup : public ImageCacheDelegate {
public:
    void imageCacheDidFindImage(ImageCache&, const ui::ImagePtr& image, const std::string& key,
                                const core::Value& userInfo) override {
        answers.push_back("found " + key + " " + sizeText(image) + " " + userInfo["tag"].stringValue());
        lastImage = image;
    }
    void imageCacheDidNotFindImageForKey(ImageCache&, const std::string& key,
                                         const core::Value& userInfo) override {
        // A miss leaves lastImage as it was, so it may still hold an earlier hit.
        answers.push_back("not found " + key + " " + userInfo["tag"].stringValue());
    }

    std::vector<std::string> answers;
    ui::ImagePtr lastImage;
};

} // namespace lirvo::testing
