// lirvo-kiteweb: runs the Kite vendor's web services stand-in until it is
// interrupted (SIGINT or SIGTERM).
//
//   lirvo-kiteweb [--open-api-port N] [--plain-port N] [--certificate FILE] [--quiet]
//
// Port 0 (the default) takes any free port; the first two lines of output
// name the addresses actually listened on. --certificate writes the TLS
// certificate (PEM) that clients must trust as an anchor.

#include "kiteweb/KiteLoginEndpoints.h"
#include "kiteweb/KiteStatsCollector.h"
#include "kiteweb/KiteWebServer.h"
#include "kiteweb/NestDiskStorage.h"
#include "serving/ToolArguments.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: lirvo-kiteweb [--open-api-port N] [--plain-port N] [--certificate FILE] [--quiet]\n";

void usage() {
    std::fputs(kUsage, stderr);
}

// --help (or -h): the options, on standard output.
void help() {
    std::fputs(kUsage, stdout);
    std::fputs(
        "Runs the Kite vendor's web services stand-in until Ctrl-C (SIGINT or SIGTERM); its first two\n"
        "lines name the addresses it listens on.\n"
        "  --open-api-port N   the Open API's TLS port, 0 to 65535 (0, the default: any free one)\n"
        "  --plain-port N      the plain port (login pages, statistics, storage), 0 to 65535\n"
        "  --certificate FILE  writes the TLS certificate (PEM) clients must trust\n"
        "  --quiet             lists no request\n"
        "  --help, -h          this help\n"
        "Each option once, its value as --plain-port 8081 or --plain-port=8081. Exit codes: 0 ended\n"
        "by a signal (or --help), 1 cannot start, 2 refused options.\n",
        stdout);
}

} // namespace

int main(int argc, char** argv) {
    kiteweb::KiteWebServer::Options options;
    options.printRequests = true;
    std::string certificatePath;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help();
            return 0;
        }
    // "--plain-port 8081" or "--plain-port=8081", each once.
    std::string error;
    const auto given = serving::ToolArguments::parse(
        argc, argv,
        {{"--open-api-port", true}, {"--plain-port", true}, {"--certificate", true}, {"--quiet", false}},
        &error);
    if (!given) {
        std::fprintf(stderr, "lirvo-kiteweb: %s\n", error.c_str());
        usage();
        return 2;
    }
    for (const auto& [option, value] : *given) {
        if (option == "--open-api-port" || option == "--plain-port") {
            const std::optional<int> port = serving::ToolArguments::port(value);
            if (!port) {
                std::fprintf(stderr, "lirvo-kiteweb: bad port '%s'\n", value.c_str());
                return 2;
            }
            (option == "--open-api-port" ? options.openApiPort : options.plainPort) = *port;
        } else if (option == "--certificate") {
            certificatePath = value;
        } else if (option == "--quiet") {
            options.printRequests = false;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    kiteweb::KiteWebServer server(options);
    kiteweb::KiteStatsCollector collector; // the analytics collector on the plain listener
    collector.attach(server);
    kiteweb::NestDiskStorage storage; // the cloud-storage tickets and the storage server
    storage.attach(server);
    kiteweb::KiteLoginEndpoints login(server); // the login pages, redirecting with a token
    if (!server.start(&error)) {
        std::fprintf(stderr, "lirvo-kiteweb: %s\n", error.c_str());
        return 1;
    }
    if (!certificatePath.empty()) {
        std::ofstream out(certificatePath, std::ios::binary | std::ios::trunc);
        out << server.certificatePem();
        if (!out) {
            std::fprintf(stderr, "lirvo-kiteweb: cannot write %s\n", certificatePath.c_str());
            return 1;
        }
    }
    std::printf("lirvo-kiteweb open API on %s\n", server.openApiAddress().c_str());
    std::printf("lirvo-kiteweb other hosts on %s\n", server.plainAddress().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server.stop();
    return 0;
}
