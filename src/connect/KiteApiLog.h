#pragma once

#include <cstdarg>

namespace lirvo {

// The Kite share's log: every line goes to the system log as
// "<time> -KITEAPI- <file>:<line> <message>" and to Documents/"KiteApi.log".
// The file is opened at the first call (and again while it cannot be); one
// over 1 MiB is first cut to its last 512 KiB (through "KiteApiTemp.log").
// Meant for one thread (the main one).
void KiteApiLog(const char* file, int line, const char* in_format, ...) __attribute__((format(printf, 3, 4)));
void KiteApiLogV(const char* file, int line, const char* in_format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

// Closes the log file so that the next line opens (and may cut) it again.
void KiteApiLogCloseForTesting();

#define KITE_API_LOG(...) ::lirvo::KiteApiLog(__FILE__, __LINE__, __VA_ARGS__)

} // namespace lirvo
