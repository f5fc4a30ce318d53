#pragma once

#include "connect/Env.h"

#include "connect/User.h"
#include "core/Bytes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace lirvo {

// The analytics engine's helper: one shared instance holding the environment
// record (built once) and the user record (loaded from the store on first
// need), and class operations for the byte work of the dispatcher: RC4,
// gzip, gunzip, the Wi-Fi MAC address and a Wi-Fi test.
class MHAHelper final {
public:
    // The RC4 key of the collector's wire; the shipped key is the default.
    static constexpr const char* kRC4KeySetting = "MHARC4Key";
    static constexpr const char* kDefaultRC4Key = "c85d1e07a9f342b6e18d5c0a7f93b2e4";
    static constexpr std::size_t kGZipChunkBytes = 8192; // the output buffer's first size and its step

    // Made on first use (building the environment), never released.
    static MHAHelper& getInstance();

    MHAHelper(const MHAHelper&) = delete;
    MHAHelper& operator=(const MHAHelper&) = delete;

    const Env& getEnv() const { return m_env; }
    // The user record after the day and version rule; null when the store
    // has none to give. A copy: the held record changes only under the lock.
    std::shared_ptr<User> getUser();
    // Tests (while no queue runs): the next use reads the phone's facts and
    // loads the user from the store again.
    void resetForTesting();

    // RC4 over the bytes in place, a fresh keystream per call (the same call
    // deciphers), keyed with the setting.
    static void ChiperRC4(core::Bytes& data);
    static void ChiperRC4(core::Bytes& data, std::string_view key);
    // gzip of the whole input (default level, window 15 + 16, memory level 8).
    // 0, or -1 for an empty input, no output or a compressor that cannot start.
    static int GZip(const core::Bytes& input, core::Bytes* output);
    // Inflates gzip or zlib data (window 15 + 32). 0 or -1, with a log line.
    static int GUnzip(const core::Bytes& input, core::Bytes* output);
    // "%02X:%02X:%02X:%02X:%02X:%02X" of "en0", or the failure text in its
    // place ("if_nametoindex failure", ..., logged as "Error: <text>").
    static std::string getMacAddress();
    // "en0" has an IPv4 address and is no loopback interface.
    static bool isWiFiAvailable();

private:
    MHAHelper();

    Env m_env;                           // made again only after a test reset, while no queue runs
    std::atomic<bool> m_envStale{false}; // a test reset asks for m_env anew
    std::mutex m_userLock;               // guards m_user; never held while the store is asked
    std::shared_ptr<User> m_user;
};

} // namespace lirvo
