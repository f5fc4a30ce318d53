/*
 * Keeps the environment and user records for the analytics code and does its byte work. getUser
 * loads the user from MHAStore once, then applies the day and version rule to the held record on
 * each call and writes it back when the rule asks for it. The cipher and the two zlib functions
 * keep no state between calls, so they need neither the instance nor its lock.
 */
#include "connect/MHAHelper.h"

#include "connect/MHAStore.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "device/DeviceFacts.h"

#include <zlib.h>

#include <array>
#include <utility>

namespace lirvo {

namespace {

std::uint32_t helperClockSeconds() {
    return static_cast<std::uint32_t>(core::Clock::now().timeIntervalSince1970());
}

// The day of the year (1...366) of an instant on the local wall clock.
long long localDayOfYear(std::uint32_t seconds) {
    const core::Date date(static_cast<double>(seconds));
    const core::dates::Components parts = core::dates::components(date);
    core::dates::Components newYear;
    newYear.year = parts.year;
    // New Year's Day is 0 days away from itself, hence the + 1: 1 February gives 31 + 1 = 32.
    return core::dates::daysBetween(core::dates::dateFromComponents(newYear), core::dates::startOfDay(date)) +
           1;
}

} // namespace

MHAHelper& MHAHelper::getInstance() {
    static MHAHelper* const instance = new MHAHelper(); // never released: queues may use it at exit
    // exchange reads and clears the flag in one step, so a single caller rebuilds the environment
    // after a reset.
    if (instance->m_envStale.exchange(false))
        instance->m_env = Env::make();
    return *instance;
}

MHAHelper::MHAHelper()
    : m_env(Env::make()) {}

void MHAHelper::resetForTesting() {
    m_envStale = true; // read at the next use, once the test has set up its phone
    std::lock_guard lock(m_userLock);
    m_user.reset();
}

std::shared_ptr<User> MHAHelper::getUser() {
    std::shared_ptr<User> held;
    {
        std::lock_guard lock(m_userLock);
        held = m_user;
    }
    if (!held) {
        // Loading waits for the store's queue (or runs at once on it), so the
        // lock is not held: a record being written there may need it.
        std::shared_ptr<User> loaded = MHAStore::getInstance().loadUser();
        if (!loaded)
            return nullptr;
        std::lock_guard lock(m_userLock);
        // Another thread may have filled m_user while this one was loading; the first record stays
        // and the later one is dropped, so all callers work on the same record.
        if (!m_user)
            m_user = std::move(loaded);
    }

    std::lock_guard lock(m_userLock);
    User& user = *m_user;
    std::int32_t newType = user.userType;
    const std::uint32_t now = helperClockSeconds();
    // A clock set back before tagTime does not count as a new day. On a new day userType gains bit
    // 2 while newType becomes 1, so the two differ and the record is stored below: userType 1
    // turns into 3, and tagTime moves to now, which keeps later calls on that day out of this
    // branch.
    if (now > user.tagTime && localDayOfYear(now) != localDayOfYear(user.tagTime)) {
        user.userType |= 2;
        newType = 1;
    }
    const std::string appVersion = m_env.app_version.value_or("");
    if (user.appVer != appVersion) {
        // After a new day newType is already 1, so a new version on the same call gives 1 | 2 = 3
        // whatever bits were set before. Without a new day the old bits are kept and bit 2 is
        // added.
        user.userType = newType | 2;
        user.appVer = appVersion;
    }
    if (user.userType != newType) {
        user.tagTime = now;
        MHAStore::getInstance().storeUser(user);
    }
    return std::make_shared<User>(user);
}

void MHAHelper::ChiperRC4(core::Bytes& data) {
    const std::string key = core::Settings::string(kRC4KeySetting, kDefaultRC4Key);
    ChiperRC4(data, key);
}

void MHAHelper::ChiperRC4(core::Bytes& data, std::string_view key) {
    // An empty key leaves the data as it is; without this test the key index below would be a
    // remainder by zero.
    if (data.empty() || key.empty())
        return;
    std::array<std::uint8_t, 256> state{};
    for (std::size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<std::uint8_t>(i);
    std::uint8_t j = 0;
    for (std::size_t i = 0; i < state.size(); ++i) {
        // The 8-bit casts wrap at 256, the size of the state, so j is always a valid index: 200 +
        // 100 gives 44.
        j = static_cast<std::uint8_t>(j + state[i] + static_cast<std::uint8_t>(key[i % key.size()]));
        std::swap(state[i], state[j]);
    }
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    for (std::uint8_t& byte : data) {
        x = static_cast<std::uint8_t>(x + 1);
        y = static_cast<std::uint8_t>(y + state[x]);
        std::swap(state[x], state[y]);
        // XOR keeps the length and undoes itself, so a second pass with the same key restores the
        // bytes. That works because the state is rebuilt from the key on each call.
        byte ^= state[static_cast<std::uint8_t>(state[x] + state[y])];
    }
}

int MHAHelper::GZip(const core::Bytes& input, core::Bytes* output) {
    if (input.empty() || output == nullptr)
        return -1;
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return -1;
    core::Bytes compressed(kGZipChunkBytes);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    int status = Z_OK;
    do {
        // Growing may move the buffer, so next_out is worked out anew from total_out on each pass.
        // A result of 10000 bytes fills the first 8192, then the buffer becomes 16384 and the
        // second pass finishes.
        if (stream.total_out >= compressed.size())
            compressed.resize(compressed.size() + kGZipChunkBytes);
        stream.next_out = compressed.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(compressed.size() - stream.total_out);
        status = deflate(&stream, Z_FINISH);
    } while (status == Z_OK || (status == Z_BUF_ERROR && stream.avail_out == 0));
    const uLong produced = stream.total_out;
    // Freed before the status is checked, so the failure path releases the stream too.
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        return -1;
    compressed.resize(produced);
    *output = std::move(compressed);
    return 0;
}

int MHAHelper::GUnzip(const core::Bytes& input, core::Bytes* output) {
    if (output == nullptr)
        return -1;
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    // Adding 32 lets zlib tell gzip from zlib data by the header.
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        core::Log::line("Failed to init gunzip.");
        return -1;
    }
    // At least one byte per step, so a one-byte input cannot loop for ever.
    const std::size_t step = std::max<std::size_t>(input.size() / 2, 1);
    core::Bytes inflated(input.size() + input.size() / 2);
    bool done = false;
    int status = Z_OK;
    while (!done) {
        // An input of 100 bytes starts with room for 150 and grows by 50 at a time. Input that is
        // empty or cut short ends the loop, because inflate reports Z_BUF_ERROR once it can make
        // no progress.
        if (stream.total_out >= inflated.size())
            inflated.resize(inflated.size() + step);
        stream.next_out = inflated.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(inflated.size() - stream.total_out);
        status = inflate(&stream, Z_SYNC_FLUSH);
        if (status == Z_STREAM_END)
            done = true;
        else if (status != Z_OK)
            break;
    }
    const uLong produced = stream.total_out;
    if (inflateEnd(&stream) != Z_OK) {
        core::Log::line("Gunzip inflateEnd failed.");
        return -1;
    }
    if (!done) {
        core::Log::line("Gunzip failed with status == " + std::to_string(status));
        return -1;
    }
    inflated.resize(produced);
    *output = std::move(inflated);
    return 0;
}

// Never returns an empty text for a failure: MHAEvent::toDictionary puts the result into "mc" as
// it comes, so the failure text is then sent in place of an address.
std::string MHAHelper::getMacAddress() {
    // The interface list stands in for the routing table's: no "en0" is the
    // failed name lookup, an "en0" without a link-level address the empty
    // message buffer.
    std::string failure;
    if (device::DeviceFacts::interfaceIndex("en0") == 0) {
        failure = "if_nametoindex failure";
    } else if (auto mac = device::DeviceFacts::macAddress("en0")) {
        return device::DeviceFacts::macAddressText(*mac);
    } else {
        failure = "sysctl msgBuffer failure";
    }
    core::Log::line("Error: " + failure);
    return failure;
}

bool MHAHelper::isWiFiAvailable() {
    for (const auto& interface : device::DeviceFacts::networkInterfaces()) {
        if (interface.name == "en0" && interface.ipv4 && !interface.loopback)
            return true;
    }
    return false;
}

} // namespace lirvo
