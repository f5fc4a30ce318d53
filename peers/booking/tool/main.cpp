// lirvo-booking-service: runs the booking web service stand-in until it is
// interrupted (SIGINT or SIGTERM).
//
//   lirvo-booking-service [--port N] [--data DIR] [--host ADDRESS] [--quiet]
//
// --port 0 (the default) takes any free port; the first line of output names
// the address actually listened on.

#include "booking/BookingServer.h"
#include "serving/ToolArguments.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: lirvo-booking-service [--port N] [--data DIR] [--host ADDRESS] [--quiet]\n";

void usage() {
    std::fputs(kUsage, stderr);
}

// --help (or -h): the options, on standard output.
void help() {
    std::fputs(kUsage, stdout);
    std::fputs(
        "Runs the booking service stand-in until Ctrl-C (SIGINT or SIGTERM); its first line names the\n"
        "address it listens on, then it lists every request it answers.\n"
        "  --port N          the port, 0 to 65535 (0, the default: any free one)\n"
        "  --data DIR        the data folder (default: the sample data, peers/booking/data)\n"
        "  --host ADDRESS    the address to listen on (default 127.0.0.1)\n"
        "  --quiet           lists no request\n"
        "  --help, -h        this help\n"
        "Each option once, its value as --port 8080 or --port=8080. Exit codes: 0 ended by a signal\n"
        "(or --help), 1 cannot listen (the port in use), 2 refused options.\n",
        stdout);
}

} // namespace

int main(int argc, char** argv) {
    booking::BookingServer::Options options;
    options.printRequests = true;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help();
            return 0;
        }
    // "--port 8080" or "--port=8080", each once.
    std::string error;
    const auto given = serving::ToolArguments::parse(
        argc, argv, {{"--port", true}, {"--data", true}, {"--host", true}, {"--quiet", false}}, &error);
    if (!given) {
        std::fprintf(stderr, "lirvo-booking-service: %s\n", error.c_str());
        usage();
        return 2;
    }
    for (const auto& [option, value] : *given) {
        if (option == "--port") {
            const std::optional<int> port = serving::ToolArguments::port(value);
            if (!port) {
                std::fprintf(stderr, "lirvo-booking-service: bad port '%s'\n", value.c_str());
                return 2;
            }
            options.port = *port;
        }
        if (option == "--data")
            options.dataDirectory = value;
        else if (option == "--host")
            options.host = value;
        else if (option == "--quiet")
            options.printRequests = false;
    }

    // The signals are taken by sigwait below; the server's threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    booking::BookingServer server(options);
    if (!server.start(&error)) {
        std::fprintf(stderr, "lirvo-booking-service: %s\n", error.c_str());
        return 1;
    }
    std::printf("lirvo-booking-service listening on %s\n", server.baseAddress().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
