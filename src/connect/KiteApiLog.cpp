/*
 * Formats a log line once and writes it to both the system log and a file in the documents
 * directory. The file is opened lazily by the first line, and openLog trims an oversized file
 * before appending to it. The open handle and the name buffer are unsynchronised globals, which
 * ties the code to one thread. Trimming happens only while no handle is open, so a file can grow
 * past the limit until it is next opened.
 */
#include "connect/KiteApiLog.h"

#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace lirvo {

namespace {

constexpr long kLogLimit = 1048576;
constexpr long kKeptTail = 524288;
constexpr std::size_t kCopyBlock = 16384;

std::FILE* g_file = nullptr;
char g_baseName[64] = {0};

std::string logPath() {
    return core::FileSystem::documentsDirectory() + "/KiteApi.log";
}
std::string tempPath() {
    return core::FileSystem::documentsDirectory() + "/KiteApiTemp.log";
}

std::string formatLogText(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// Output beyond 127 characters is cut off, so this suits only short pieces such as time stamps and
// file names. Messages of free length are measured first in KiteApiLogV.
std::string formatLogText(const char* pattern, ...) {
    va_list arguments;
    va_start(arguments, pattern);
    char buffer[128];
    std::vsnprintf(buffer, sizeof buffer, pattern, arguments);
    va_end(arguments);
    return buffer;
}

// Keeps the last 512 KiB of a log over 1 MiB.
void cutLog() {
    const std::string path = logPath();
    std::FILE* log = std::fopen(path.c_str(), "rb");
    if (!log)
        return;
    std::fseek(log, 0, SEEK_END);
    long size = std::ftell(log);
    // A log of exactly 1048576 bytes is left alone, and so is one whose size cannot be told, since
    // ftell then gives -1.
    if (size <= kLogLimit) {
        std::fclose(log);
        return;
    }
    const std::string temp = tempPath();
    std::remove(temp.c_str());
    std::FILE* copy = std::fopen(temp.c_str(), "wb");
    if (!copy) {
        std::fclose(log);
        return;
    }
    // The cut is made by bytes, not by lines: a log of 1500000 bytes is copied from offset 975712,
    // so the first kept line may be partial.
    std::fseek(log, size - kKeptTail, SEEK_SET);
    std::vector<char> block(kCopyBlock);
    bool whole = true;
    for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), log)) > 0;)
        if (std::fwrite(block.data(), 1, got, copy) != got) {
            whole = false;
            break;
        }
    std::fclose(log);
    // Closing flushes buffered bytes and can fail as well, so its result counts as much as that of
    // the writes.
    if (std::fclose(copy) != 0 || !whole) {
        std::remove(temp.c_str()); // a short copy must not replace the log
        return;
    }
    // The old log is removed only after the copy was closed successfully. If it cannot be removed,
    // the copy is dropped and the old log stays in use.
    if (std::remove(path.c_str()) != 0) {
        std::remove(temp.c_str());
        return;
    }
    std::rename(temp.c_str(), path.c_str());
}

void openLog(const core::dates::Components& now) {
    cutLog();
    // Append mode keeps the existing text and creates the file when there is none. On failure the
    // handle stays null, so the next line tries again.
    g_file = std::fopen(logPath().c_str(), "a+");
    if (!g_file)
        return;
    std::fprintf(g_file, "\n\n\n\n\n********** BEGIN LOG ON %s **********\n",
                 formatLogText("%04lld-%02d-%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour,
                               now.minute, static_cast<int>(now.second))
                     .c_str());
    std::fflush(g_file);
}

} // namespace

void KiteApiLogV(const char* file, int line, const char* in_format, va_list arguments) {
    if (!in_format)
        return;
    core::Date date = core::Clock::now();
    core::dates::Components now = core::dates::components(date);
    double whole = std::floor(date.timeIntervalSince1970());
    // Rounded to the microsecond first, so a clock value a hair below a whole
    // millisecond still names it.
    int millisecond = static_cast<int>(std::llround((date.timeIntervalSince1970() - whole) * 1e6) / 1000);
    // Rounding can reach a full second: a fraction of 0.9999996 becomes 1000000 microseconds, thus
    // 1000. The seconds are already fixed, so it is held at 999 to keep three digits.
    if (millisecond > 999)
        millisecond = 999;
    std::string stamp = formatLogText("%.4lld-%.2d-%.2d:%.2d:%.2d:%.2d:%.3d", now.year, now.month, now.day,
                                      now.hour, now.minute, static_cast<int>(now.second), millisecond);

    std::string where;
    if (file) {
        const char* slash = std::strrchr(file, '/');
        // Names are cut to 63 characters, which leaves room for the colon, line number and space
        // within formatLogText's 128 bytes.
        std::snprintf(g_baseName, sizeof g_baseName, "%s", slash ? slash + 1 : file);
        if (g_baseName[0] != '\0')
            where = formatLogText("%s:%d ", g_baseName, line);
    }
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves the original
    // for the real formatting.
    va_copy(copy, arguments);
    int length = std::vsnprintf(nullptr, 0, in_format, copy);
    va_end(copy);
    std::string message(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The extra byte is for the terminator, which falls on the string's own closing null. A
    // formatting error or empty result leaves the message empty, but the line is still logged with
    // its stamp.
    if (length > 0)
        std::vsnprintf(message.data(), message.size() + 1, in_format, arguments);

    core::Log::line(stamp + " -KITEAPI- " + where + message);
    if (!g_file)
        openLog(now);
    if (g_file) {
        std::fprintf(g_file, "%s-KITEAPI- %s%s\n", stamp.c_str(), where.c_str(), message.c_str());
        // Flushed after each line, so that text does not linger in the process's buffer and get
        // lost in a crash.
        std::fflush(g_file);
    }
}

void KiteApiLog(const char* file, int line, const char* in_format, ...) {
    va_list arguments;
    va_start(arguments, in_format);
    KiteApiLogV(file, line, in_format, arguments);
    va_end(arguments);
}

void KiteApiLogCloseForTesting() {
    if (g_file)
        std::fclose(g_file);
    g_file = nullptr;
}

} // namespace lirvo
