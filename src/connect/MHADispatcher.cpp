/*
 * Turns events into JSON, posts them to the collector and hands a configuration reply to
 * MHADataConfigHolder. The public sends only queue a block on m_taskQueue; there the texts are
 * joined into one array, makeBody packs and enciphers it, and nsRequest posts it and waits for the
 * answer. The caller's block hears the result on that queue, before the reply is decoded. Because
 * the queue is serial, a slow request holds back those queued after it.
 */
#include "connect/MHADispatcher.h"

#include "connect/HXJSONDecoder.h"
#include "connect/MHAConfig.h"
#include "connect/MHADataConfigHolder.h"
#include "connect/MHAEvent.h"
#include "connect/MHAHelper.h"
#include "core/Exception.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/Text.h"
#include "foundation/http/HTTPRequest.h"

namespace lirvo {

namespace {

// An empty needle is found in every text, since no character can differ at start 0. nsRequest
// needs a search, not a comparison, because "rc4" may be part of a longer value such as
// "rc4,gzip".
bool containsIgnoringCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size())
        return false;
    for (std::size_t start = 0; start + needle.size() <= text.size(); ++start) {
        bool same = true;
        // std::tolower is undefined for negative values other than EOF, so each char goes through
        // unsigned char first.
        for (std::size_t i = 0; i < needle.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(text[start + i])) ==
                   std::tolower(static_cast<unsigned char>(needle[i]));
        if (same)
            return true;
    }
    return false;
}

} // namespace

MHADispatcher& MHADispatcher::getInstance() {
    static MHADispatcher* const instance = new MHADispatcher(); // never released: its queue may run at exit
    return *instance;
}

std::string MHADispatcher::collectorAddress() {
    return core::Settings::string(kCollectorHostSetting, kDefaultCollectorHost) + kPath;
}

void MHADispatcher::waitForQueue() {
    // A serial queue cannot wait for itself: sync from one of its own blocks would never return,
    // so there the call comes back at once without waiting.
    if (!m_taskQueue.isCurrent())
        m_taskQueue.sync([] {});
}

// A null event is dropped without calling the block. The JSON text is built inside the queued
// block, so changes made to the event before that block runs are still sent.
void MHADispatcher::sendEvent(std::shared_ptr<MHAEvent> event, std::function<void(bool success)> callback) {
    if (!event)
        return;
    m_taskQueue.async([this, event = std::move(event), callback = std::move(callback)] {
        sendNow({event->toJsonString()}, callback);
    });
}

void MHADispatcher::send(std::vector<std::string> events, std::function<void(bool success)> callback) {
    if (events.empty())
        return;
    m_taskQueue.async(
        [this, events = std::move(events), callback = std::move(callback)] { sendNow(events, callback); });
}

// The texts go in unchanged, so each must already be JSON: {"a":1} and {"b":2} give
// [{"a":1},{"b":2}], and an empty list gives [].
core::Bytes MHADispatcher::makeJson(const std::vector<std::string>& events) {
    std::string json = "[";
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i > 0)
            json += ",";
        json += events[i];
    }
    json += "]";
    return core::bytesFromString(json);
}

std::optional<core::Bytes> MHADispatcher::makeBody(const core::Bytes& json, std::string* contentEncoding) {
    core::Bytes body;
    if (json.size() < kCompressFromBytes) {
        body = json;
        if (contentEncoding)
            *contentEncoding = "rc4";
    } else {
        core::Bytes compressed;
        if (MHAHelper::GZip(json, &compressed) != 0)
            return std::nullopt;
        const auto length = static_cast<std::uint32_t>(json.size());
        // The uncompressed length goes in front of the gzip data as four bytes, high byte first: a
        // J of 300 bytes starts with 00 00 01 2C.
        body = {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)};
        body.insert(body.end(), compressed.begin(), compressed.end());
        if (contentEncoding)
            *contentEncoding = "rc4,gzip";
    }
    // Runs last, so the length bytes are enciphered together with the data; the receiver has to
    // decipher before it can read the length.
    MHAHelper::ChiperRC4(body);
    return body;
}

void MHADispatcher::sendNow(const std::vector<std::string>& events,
                            const std::function<void(bool success)>& callback) {
    std::optional<core::Bytes> reply;
    if (!nsRequest(makeJson(events), &reply)) {
        if (callback)
            callback(false);
        return;
    }
    // Success means the collector answered 200. A reply that later fails to decode is only logged
    // and does not change what the block was told.
    if (callback)
        callback(true);
    if (!reply)
        return;
    try {
        core::Error error;
        HXJCValue decoded = HXJSONDecoder::decoderWithParseOptions(0)->objectWithData(*reply, &error);
        if (decoded.isNil()) {
            core::Log::line("Decode JSON error :" + error.message);
        } else if (decoded.dictionary() != nullptr) {
            MHAConfig::logDebug("Success decode JSON");
            if (MHADataConfigHolder* holder = MHADataConfigHolder::getInstance())
                holder->updateOnlineConfig(decoded);
        } else {
            core::Log::line("Not NSDictionary for decoded object:" + decoded.className());
        }
    } catch (const core::Exception& exception) {
        core::Log::line("Caught " + exception.name() + exception.reason());
    }
}

// True needs a request without error and a status of exactly 200. On failure reply is left
// untouched; on success it is reset for an empty body and filled otherwise.
bool MHADispatcher::nsRequest(const core::Bytes& json, std::optional<core::Bytes>* reply) {
    MHAConfig::logDebug("Send stat events to access server.");
    std::string contentEncoding;
    std::optional<core::Bytes> body = makeBody(json, &contentEncoding);
    if (!body) {
        core::Log::line("Failed to gzip data.");
        return false;
    }
    auto request = HTTPRequest::requestWithURL(collectorAddress());
    request->setRequestMethod("POST");
    request->setTimeOutSeconds(kTimeOutSeconds);
    request->setCountsAsNetworkActivity(false); // the Kite library's own traffic, not the app's
    request->setAllowCompressedResponse(false);
    request->addRequestHeader("Connection", "keep-alive");
    request->addRequestHeader("Content-Type", "json");
    request->addRequestHeader("Content-Encoding", contentEncoding);
    request->setPostBody(std::move(*body));
    request->startSynchronous();

    if (std::optional<core::Error> error = request->error()) {
        core::Log::line("Failed to send request for reason:" + error->message);
        return false;
    }
    const std::optional<SharedBytes> data = request->rawResponseData();
    const int status = request->responseStatusCode();
    if (status != 200) {
        core::Log::line("Receive invalid response:" + std::to_string(status));
        if (data && data->size() > 0)
            core::Log::line("[ERROR]" + std::string(data->begin(), data->end()));
        return false;
    }
    if (!data || data->size() == 0) {
        if (reply)
            reply->reset();
        return true;
    }
    core::Bytes received(data->begin(), data->end());
    const core::Value headers = request->responseHeaders();
    std::string encoding;
    // Names are compared without regard to case, and if several match, the last one wins. When the
    // headers are no dictionary, encoding stays empty and the body is taken as it came.
    for (std::size_t i = 0; headers.isDictionary() && i < headers.size(); ++i) {
        if (core::text::equalsIgnoringCase(headers.keyAt(i), "Content-Encoding"))
            encoding = headers.valueAt(i).asString();
    }
    if (containsIgnoringCase(encoding, "rc4"))
        MHAHelper::ChiperRC4(received);
    MHAConfig::logDebug("Report response content is " + std::string(received.begin(), received.end()) +
                        " with length:" + std::to_string(received.size()));
    if (reply)
        *reply = std::move(received);
    return true;
}

} // namespace lirvo
