#pragma once

// Answers every request of the process from the fuzz input, with no network:
// installed as the request engine's default cache, it says every request may
// be answered from it and hands over the reply of the current input (status,
// headers and body). Code that sends requests (services, analytics, screens)
// then reads the input as the server's reply, deterministically and at once,
// and nothing ever leaves the machine.

#include "foundation/http/CacheDelegate.h"
#include "foundation/http/HTTPRequest.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

namespace fuzzing {

class ReplyCache final : public lirvo::CacheDelegate {
public:
    // The body is also kept in a file under `folder`, for requests that download to a file.
    explicit ReplyCache(std::string folder)
        : m_bodyPath(std::move(folder) + "/reply.body") {}

    // Makes a cache the default of every request made from now on.
    static std::shared_ptr<ReplyCache> install(const std::string& folder) {
        auto cache = std::make_shared<ReplyCache>(folder);
        lirvo::HTTPRequest::setDefaultCache(cache);
        return cache;
    }

    void setReply(int statusCode, const std::string& contentType, const core::Bytes& body) {
        std::lock_guard guard(m_lock);
        m_statusCode = statusCode;
        m_contentType = contentType;
        m_body = body;
        // Written and renamed into place, never flushed to the disk: a flush
        // for each input (the file and its folder) was most of what an input
        // of the push target cost, and only a crash of the machine needs it.
        const std::string written = m_bodyPath + ".new";
        std::ofstream(written, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
        std::rename(written.c_str(), m_bodyPath.c_str());
        ++m_generation;
    }
    // How many requests were answered.
    std::uint64_t answered() const {
        std::lock_guard guard(m_lock);
        return m_answered;
    }

    int defaultCachePolicy() override { return lirvo::CachePolicy::kDontLoad; }
    bool canUseCachedDataForRequest(lirvo::HTTPRequest&) override { return true; }
    core::Value cachedResponseHeadersForURL(const core::Url&) override {
        std::lock_guard guard(m_lock);
        ++m_answered;
        return core::Value::dictionary({
            {"Content-Type", core::Value(m_contentType)},
            {"Content-Length", core::Value(std::to_string(m_body.size()))},
            {"X-HTTPRequest-Response-Status-Code", core::Value(static_cast<std::int64_t>(m_statusCode))},
        });
    }
    std::optional<core::Bytes> cachedResponseDataForURL(const core::Url&) override {
        std::lock_guard guard(m_lock);
        return m_body;
    }
    std::string pathToCachedResponseDataForURL(const core::Url&) override { return m_bodyPath; }
    void updateExpiryForRequest(lirvo::HTTPRequest&, double) override {}
    void storeResponseForRequest(lirvo::HTTPRequest&, double) override {}
    void clearCachedResponsesForStoragePolicy(int) override {}

private:
    mutable std::mutex m_lock;
    std::string m_bodyPath;
    int m_statusCode{200};
    std::string m_contentType{"application/json;charset=utf-8"};
    core::Bytes m_body;
    std::uint64_t m_generation{0};
    std::uint64_t m_answered{0};
};

} // namespace fuzzing
