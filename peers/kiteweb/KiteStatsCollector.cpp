/*
 * Receives batches of statistics events by POST, decrypts and unpacks them, checks that they form
 * a JSON array of objects, and keeps each batch with its result. attach() registers a handler that
 * passes requests to State::serve(), which decodes through decodeBody() and answers 400 with the
 * reason on failure. Accepted batches can be answered with an encrypted configuration set by
 * replyWithConfig(). Other threads read copies of the batches or wait for a number of them.
 */
#include "kiteweb/KiteStatsCollector.h"

#include "kiteweb/KiteWebServer.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <array>
#include <chrono>
#include <cstdio>

namespace kiteweb {

namespace {

std::string lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<std::string> gunzip(const std::string& data, std::string* error) {
    z_stream stream{};
    // 15 is zlib's largest window, and adding 16 makes it accept only a gzip header and trailer.
    if (inflateInit2(&stream, 15 + 16) != Z_OK) {
        *error = "inflate cannot start";
        return std::nullopt;
    }
    // The cast only satisfies zlib's non-const pointer type; inflate reads its input without
    // changing it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    std::array<char, 16384> chunk{};
    int status = Z_OK;
    // Each round fills the chunk from its start and appends what was written: 40000 bytes come out
    // as 16384, 16384 and 7232. Input that ends too early leads to Z_BUF_ERROR, which stops the
    // loop.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(chunk.data(), chunk.size() - stream.avail_out);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    // Z_STREAM_END is reached only once the gzip trailer's checksum and length have matched, so
    // cut or damaged data ends up here.
    if (status != Z_STREAM_END) {
        *error = "not a whole gzip stream (zlib status " + std::to_string(status) + ")";
        return std::nullopt;
    }
    return out;
}

} // namespace

// Shared with the page handler, so requests can still be served after the collector is destroyed.
// The mutex guards the batches, the numbering and the configuration fields; the key is set in the
// constructor and only read afterwards, without the lock.
struct KiteStatsCollector::State {
    std::string key;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Batch> batches;
    std::size_t nextSequence{1};
    std::string configReply;
    std::string configEncoding;
    // Accepted batches still to be answered with the configuration: 0 for none, a negative value
    // for no limit.
    int configTimes{0};

    KiteWebServer::PlainReply serve(const KiteLoggedRequest& request);
};

KiteStatsCollector::KiteStatsCollector(std::string rc4Key)
    : m_state(std::make_shared<State>()) {
    m_state->key = std::move(rc4Key);
}

KiteStatsCollector::~KiteStatsCollector() = default;

void KiteStatsCollector::attach(KiteWebServer& server) {
    std::shared_ptr<State> state = m_state;
    server.addPlain(kPath, [state](const KiteLoggedRequest& request) { return state->serve(request); });
}

// RC4 XORs the data with a key stream, so the same call encrypts and decrypts. The state is
// rebuilt on each call, so every body starts at the beginning of the stream.
std::string KiteStatsCollector::rc4(std::string data, std::string_view key) {
    // An empty key means no encryption, and returning here also avoids a remainder by zero in the
    // key setup.
    if (key.empty())
        return data;
    std::array<unsigned char, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    unsigned j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key repeats over the 256 steps: with a key of 3 bytes, step 3 uses its first byte
        // again.
        j = (j + s[i] + static_cast<unsigned char>(key[static_cast<std::size_t>(i) % key.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    unsigned x = 0;
    unsigned y = 0;
    for (char& c : data) {
        x = (x + 1) & 0xff;
        y = (y + s[x]) & 0xff;
        std::swap(s[x], s[y]);
        c = static_cast<char>(static_cast<unsigned char>(c) ^ s[(s[x] + s[y]) & 0xff]);
    }
    return data;
}

std::optional<std::string> KiteStatsCollector::decodeBody(const std::string& body,
                                                          const std::string& contentEncoding,
                                                          std::string_view key,
                                                          std::optional<std::uint32_t>* declaredLength,
                                                          std::string* error) {
    std::string why;
    // Decryption comes first because the sender encrypted last: under "rc4,gzip" the length and
    // the gzip stream are both inside the encrypted data.
    const std::string plain = rc4(body, key);
    const std::string encoding = lower(contentEncoding);
    if (encoding == "rc4")
        return plain;
    // Case is ignored but blanks are not, so "RC4,GZIP" is accepted and "rc4, gzip" is refused.
    if (encoding != "rc4,gzip") {
        if (error)
            *error = "unknown Content-Encoding \"" + contentEncoding + "\"";
        return std::nullopt;
    }
    if (plain.size() < 4) {
        if (error)
            *error = "no length before the gzip stream";
        return std::nullopt;
    }
    const auto byte = [&](std::size_t i) {
        // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended
        // and spoil the higher bits of the length.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(plain[i]));
    };
    // The length is big-endian: the bytes 00 00 01 2C give 256 + 44 = 300.
    const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    // Stored before inflating, so the caller learns the announced length even when a later step
    // fails.
    if (declaredLength)
        *declaredLength = length;
    std::optional<std::string> json = gunzip(plain.substr(4), &why);
    if (!json) {
        if (error)
            *error = why;
        return std::nullopt;
    }
    // The announced length is that of the inflated text, without the four length bytes.
    if (json->size() != length) {
        if (error)
            *error = "length " + std::to_string(length) + " announced, " + std::to_string(json->size()) +
                     " inflated";
        return std::nullopt;
    }
    return json;
}

KiteWebServer::PlainReply KiteStatsCollector::State::serve(const KiteLoggedRequest& request) {
    Batch batch;
    batch.contentEncoding = request.header("Content-Encoding");
    batch.body = request.body;
    std::string error;
    // The first failed check gives the reason, and decoding is then skipped. Content-Type must
    // match exactly, while Connection is compared without regard to case.
    if (request.method != "POST")
        error = "not a POST";
    else if (request.header("Content-Type") != "json")
        error = "Content-Type is \"" + request.header("Content-Type") + "\", not \"json\"";
    else if (lower(request.header("Connection")) != "keep-alive")
        error = "Connection is \"" + request.header("Connection") + "\", not \"keep-alive\"";
    std::optional<std::string> json;
    if (error.empty())
        json = decodeBody(request.body, batch.contentEncoding, key, &batch.declaredLength, &error);
    if (json) {
        batch.json = *json;
        // With exceptions turned off, bad JSON yields a discarded value, so it becomes an error
        // reply and does not throw out of the handler.
        nlohmann::json parsed = nlohmann::json::parse(*json, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_array()) {
            error = "not a JSON array";
        } else {
            for (const auto& event : parsed) {
                // Events before the bad one stay in the batch, though the request as a whole is
                // refused. An empty array is accepted with no events.
                if (!event.is_object()) {
                    error = "an event that is no object";
                    break;
                }
                batch.events.push_back(event.dump());
            }
        }
    }

    KiteWebServer::PlainReply reply;
    reply.contentType = "text/plain; charset=utf-8";
    // The lock is taken only after decoding, so requests can be decoded in parallel; the numbers
    // therefore follow the order of completion, not of arrival.
    std::lock_guard lock(mutex);
    if (!error.empty()) {
        reply.status = 400;
        reply.body = error;
        batch.error = error;
    } else if (configTimes != 0) {
        // The configuration is encrypted with the collector's key, but the encoding is only sent
        // as a header and does not change how the body is made.
        reply.body = rc4(configReply, key);
        reply.contentType = "application/octet-stream";
        reply.headers.emplace_back("Content-Encoding", configEncoding);
        if (configTimes > 0)
            --configTimes;
    }
    // Status and number are filled in before the move, so a woken waiter sees a finished batch.
    // Refused batches are stored and counted as well.
    batch.status = reply.status;
    batch.sequence = nextSequence++;
    batches.push_back(std::move(batch));
    changed.notify_all();
    return reply;
}

std::vector<KiteStatsCollector::Batch> KiteStatsCollector::batches() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->batches;
}

std::size_t KiteStatsCollector::batchCount() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->batches.size();
}

bool KiteStatsCollector::waitForBatches(std::size_t count, double timeoutSeconds) const {
    std::unique_lock lock(m_state->mutex);
    // Counts the batches now stored, including earlier and refused ones; returns false if there
    // are still too few when the time is up.
    return m_state->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                     [&] { return m_state->batches.size() >= count; });
}

void KiteStatsCollector::clear() {
    std::lock_guard lock(m_state->mutex);
    // The numbering goes on, so a batch after clear() does not reuse an earlier number.
    m_state->batches.clear();
}

void KiteStatsCollector::replyWithConfig(std::string json, std::string contentEncoding, int times) {
    std::lock_guard lock(m_state->mutex);
    m_state->configReply = std::move(json);
    m_state->configEncoding = std::move(contentEncoding);
    // Replaces what was left of an earlier setting: with 2, the next two accepted batches get the
    // configuration and the third does not.
    m_state->configTimes = times;
}

} // namespace kiteweb
