#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiteweb {

class KiteWebServer;

// The Kite vendor's analytics collector: POST "/kiteconnectutil/sdk" on the
// plain listener. It checks the headers ("Content-Type" "json",
// "Content-Encoding" "rc4" or "rc4,gzip", "Connection" "keep-alive"),
// deciphers the body with its own RC4, takes the 4-byte big-endian length of
// a compressed body and inflates the rest with zlib, parses the JSON array
// with nlohmann-json and logs each batch. It answers 200 with an empty body,
// or, when scripted, with an enciphered configuration reply. Status 500,
// empty replies, drops and holds are the server's own scripts on kPath.
//
//   kiteweb::KiteStatsCollector collector;
//   collector.attach(server);
//   core::Settings::setOverride("MHACollectorHost", server.plainAddress());
class KiteStatsCollector final {
public:
    static constexpr const char* kPath = "/kiteconnectutil/sdk";
    static constexpr const char* kDefaultRC4Key = "c85d1e07a9f342b6e18d5c0a7f93b2e4";

    // One request as the collector read it.
    struct Batch {
        std::size_t sequence{0}; // 1 for the first batch
        std::string contentEncoding;
        std::string body;                            // the enciphered bytes as received
        std::optional<std::uint32_t> declaredLength; // the length prefix of a compressed body
        std::string json;                            // J: the JSON text the client built
        std::vector<std::string> events;             // each event object, as nlohmann-json writes it
        int status{0};                               // the collector's answer
        std::string error;                           // why it refused the batch
    };

    explicit KiteStatsCollector(std::string rc4Key = kDefaultRC4Key);
    ~KiteStatsCollector();
    KiteStatsCollector(const KiteStatsCollector&) = delete;
    KiteStatsCollector& operator=(const KiteStatsCollector&) = delete;

    // Adds kPath to the server's plain listener (the state it uses outlives
    // this object while the server runs).
    void attach(KiteWebServer& server);

    std::vector<Batch> batches() const;
    std::size_t batchCount() const;
    bool waitForBatches(std::size_t count, double timeoutSeconds) const;
    void clear();

    // The next `times` accepted batches are answered with this JSON text,
    // enciphered, under the header "Content-Encoding" given ("rc4", "RC4").
    void replyWithConfig(std::string json, std::string contentEncoding = "rc4", int times = 1);

    static std::string rc4(std::string data, std::string_view key);
    // J of a body as the client sends it; none (with the reason) when it
    // does not decipher, inflate or fit its length.
    static std::optional<std::string> decodeBody(const std::string& body, const std::string& contentEncoding,
                                                 std::string_view key,
                                                 std::optional<std::uint32_t>* declaredLength,
                                                 std::string* error);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace kiteweb
