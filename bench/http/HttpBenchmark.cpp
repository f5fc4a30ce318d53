// The request engine against libcurl on the same loopback server and the same
// work: GETs of a 2 KB and of a 1 MB JSON reply, one after another over one
// kept-alive connection (asynchronously, as the services send, and
// synchronously), and batches of 100 at once through a queue four wide. Both
// sides take each reply as a new string; "CurlSequentialOneBuffer" (libcurl
// writing every reply into one string that keeps its room) is there for
// reference.
//
// The engine works on its network thread and hands replies to the main
// thread, so every figure is real time (and the CPU column is the whole
// process's, server included, for both sides alike). Before a benchmark
// counts, one reply of each side is compared byte for byte with what the
// server sent, and every timed reply must have the full length.
//
// With --loaded (or --loaded=N) the run is a loaded sitting: a busy process
// on every core but one (or N of them) for the whole run (LoadedSitting.h);
// the context line "sitting" says which sitting a figure comes from.
//
// The concurrent benchmarks report the median batch ("batch_median_ms"). The
// libcurl loop waits on its sockets with a short time-out, and a batch in
// which one wait outlasted the slowest request of that batch (a stall, not
// work) ends the benchmark with an error.

#include "core/RunLoop.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "net/CharsetRegistry.h"
#include "support/MainLoop.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include "BenchmarkRun.h"
#include "LoadedSitting.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kConcurrentRequests = 100;
constexpr long kQueueWidth = 4;
constexpr std::int64_t kSmallBody = 2 * 1024;    // bytes
constexpr std::int64_t kLargeBody = 1024 * 1024; // bytes
constexpr int kCurlPollMilliseconds = 5;

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Fewer requests per iteration for the large body, so both sizes take a
// comparable time.
int sequentialRequests(std::int64_t bodyBytes) {
    return bodyBytes > kSmallBody ? 100 : 1000;
}

std::string jsonReply(std::size_t bytes) {
    std::string json = "{\"hotels\":[";
    for (int i = 0; json.size() + 60 < bytes; ++i)
        json += (i ? "," : "") + std::string("{\"id\":") + std::to_string(1000 + i) +
                ",\"name\":\"云溪国宾馆\",\"price\":688,\"star\":5}";
    json += "]}";
    return json;
}

const std::string& body(std::int64_t bytes) {
    static const std::string small = jsonReply(kSmallBody);
    static const std::string large = jsonReply(kLargeBody);
    return bytes > kSmallBody ? large : small;
}

// One server for the whole run: every benchmark talks to the same process.
support::TestHttpServer& server() {
    static support::TestHttpServer& shared = []() -> support::TestHttpServer& {
        auto& made = *new support::TestHttpServer();
        // Each body is made once and sent from where it lies, so the
        // server's share of the work is small beside both clients'.
        for (std::int64_t size : {kSmallBody, kLargeBody}) {
            auto prepared = std::make_shared<const std::string>(body(size));
            made.route("/hotels/" + std::to_string(size), [prepared](const support::TestHttpRequest&) {
                return support::TestHttpReply::prepared(prepared, "application/json; charset=utf-8");
            });
        }
        return made;
    }();
    return shared;
}

std::string url(std::int64_t bodyBytes) {
    return server().url("/hotels/" + std::to_string(bodyBytes));
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Ends the benchmark with an error unless every reply had the full body.
void expectBytes(benchmark::State& state, std::size_t received, std::size_t expected) {
    if (received != expected)
        state.SkipWithError(
            ("received " + std::to_string(received) + " bytes, expected " + std::to_string(expected))
                .c_str());
}

// ---- the engine ----

// Takes the reply as the service layer does: on the main thread, as text.
class Receiver final : public lirvo::HTTPRequestDelegate {
public:
    void requestFinished(lirvo::HTTPRequest& request) override {
        last = request.responseString().value_or("");
        bytes += last.size();
        ++done;
    }
    void requestFailed(lirvo::HTTPRequest&) override { ++done; }
    int done{0};
    std::size_t bytes{0};
    std::string last;
};

void startEngineRequest(const std::shared_ptr<Receiver>& receiver, const std::string& address) {
    auto request = lirvo::HTTPRequest::requestWithURL(address);
    request->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
    request->setDelegate(receiver);
    request->startAsynchronous();
}

// One asynchronous GET, waited for; false when its reply is not the body.
bool engineReplyIsBody(const std::shared_ptr<Receiver>& receiver, std::int64_t bodyBytes) {
    const int before = receiver->done;
    startEngineRequest(receiver, url(bodyBytes));
    support::spinMainUntil([&] { return receiver->done > before; }, 10);
    return receiver->last == body(bodyBytes);
}

void EngineSequential(benchmark::State& state) {
    support::TempHome home;
    const std::int64_t bodyBytes = state.range(0);
    const int requests = sequentialRequests(bodyBytes);
    const std::string address = url(bodyBytes);
    auto receiver = std::make_shared<Receiver>();
    if (!engineReplyIsBody(receiver, bodyBytes)) {
        state.SkipWithError("the engine's reply differs from the body sent");
        return;
    }
    receiver->bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < requests; ++i) {
            const int before = receiver->done;
            startEngineRequest(receiver, address);
            support::spinMainUntil([&] { return receiver->done > before; }, 10);
        }
    }
    expectBytes(state, receiver->bytes,
                static_cast<std::size_t>(state.iterations()) * requests * body(bodyBytes).size());
    state.SetItemsProcessed(state.iterations() * requests);
}

void EngineSynchronousSequential(benchmark::State& state) {
    support::TempHome home;
    const std::int64_t bodyBytes = state.range(0);
    const int requests = sequentialRequests(bodyBytes);
    const std::string address = url(bodyBytes);
    auto get = [&] {
        auto request = lirvo::HTTPRequest::requestWithURL(address);
        request->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
        request->startSynchronous();
        return request->responseString().value_or("");
    };
    if (get() != body(bodyBytes)) {
        state.SkipWithError("the engine's reply differs from the body sent");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < requests; ++i)
            bytes += get().size();
    }
    expectBytes(state, bytes,
                static_cast<std::size_t>(state.iterations()) * requests * body(bodyBytes).size());
    state.SetItemsProcessed(state.iterations() * requests);
}

void EngineConcurrent(benchmark::State& state) {
    support::TempHome home;
    const std::string address = url(kSmallBody);
    auto receiver = std::make_shared<Receiver>();
    if (!engineReplyIsBody(receiver, kSmallBody)) {
        state.SkipWithError("the engine's reply differs from the body sent");
        return;
    }
    receiver->bytes = 0;
    std::vector<double> batches;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const int target = receiver->done + kConcurrentRequests;
        for (int i = 0; i < kConcurrentRequests; ++i)
            startEngineRequest(receiver, address);
        support::spinMainUntil([&] { return receiver->done >= target; }, 30);
        batches.push_back(millisecondsSince(start));
    }
    expectBytes(state, receiver->bytes,
                static_cast<std::size_t>(state.iterations()) * kConcurrentRequests * body(kSmallBody).size());
    state.SetItemsProcessed(state.iterations() * kConcurrentRequests);
    state.counters["batch_median_ms"] = median(batches);
}

// ---- libcurl ----

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

CURL* curlHandle(const std::string& address, std::string* into) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, into);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    return curl;
}

// Each reply taken as a new string, as the engine hands each one to the
// service layer (and as a plain libcurl caller returns it); with
// `oneBuffer`, every reply goes into the same string, whose room is kept.
void curlSequential(benchmark::State& state, bool oneBuffer) {
    const std::int64_t bodyBytes = state.range(0);
    const int requests = sequentialRequests(bodyBytes);
    const std::string address = url(bodyBytes);
    std::string received;
    std::string last;
    CURL* curl = curlHandle(address, &received);
    if (curl_easy_perform(curl) != CURLE_OK || received != body(bodyBytes)) {
        curl_easy_cleanup(curl);
        state.SkipWithError("libcurl's reply differs from the body sent");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < requests; ++i) {
            if (oneBuffer) {
                received.clear();
                curl_easy_perform(curl);
                bytes += received.size();
            } else {
                std::string reply;
                curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
                curl_easy_perform(curl);
                last = std::move(reply);
                bytes += last.size();
            }
        }
    }
    curl_easy_cleanup(curl);
    expectBytes(state, bytes,
                static_cast<std::size_t>(state.iterations()) * requests * body(bodyBytes).size());
    state.SetItemsProcessed(state.iterations() * requests);
}

void CurlSequential(benchmark::State& state) {
    curlSequential(state, false);
}

void CurlSequentialOneBuffer(benchmark::State& state) {
    curlSequential(state, true);
}

void CurlConcurrent(benchmark::State& state) {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, kQueueWidth);
    const std::string address = url(kSmallBody);
    std::vector<std::string> received(kConcurrentRequests);
    std::vector<CURL*> handles;
    for (int i = 0; i < kConcurrentRequests; ++i)
        handles.push_back(curlHandle(address, &received[static_cast<std::size_t>(i)]));
    std::size_t bytes = 0;
    std::vector<double> batches;
    double longestStall = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (std::size_t i = 0; i < handles.size(); ++i) {
            received[i].clear();
            curl_multi_add_handle(multi, handles[i]);
        }
        double longestWait = 0;
        int running = 0;
        do {
            curl_multi_perform(multi, &running);
            if (running) {
                const Clock::time_point waiting = Clock::now();
                curl_multi_poll(multi, nullptr, 0, kCurlPollMilliseconds, nullptr);
                longestWait = std::max(longestWait, millisecondsSince(waiting));
            }
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    curl_multi_remove_handle(multi, message->easy_handle);
            }
        } while (running);
        batches.push_back(millisecondsSince(start));
        double slowest = 0;
        for (std::size_t i = 0; i < handles.size(); ++i) {
            curl_off_t total = 0;
            curl_easy_getinfo(handles[i], CURLINFO_TOTAL_TIME_T, &total);
            slowest = std::max(slowest, static_cast<double>(total) / 1000.0);
            bytes += received[i].size();
        }
        if (longestWait > slowest)
            longestStall = std::max(longestStall, longestWait);
    }
    if (received.front() != body(kSmallBody))
        state.SkipWithError("libcurl's reply differs from the body sent");
    else if (longestStall > 0)
        state.SkipWithError(("the libcurl loop stalled for " + std::to_string(longestStall) + " ms").c_str());
    else
        expectBytes(state, bytes,
                    static_cast<std::size_t>(state.iterations()) * kConcurrentRequests *
                        body(kSmallBody).size());
    for (CURL* handle : handles)
        curl_easy_cleanup(handle);
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kConcurrentRequests);
    state.counters["batch_median_ms"] = median(batches);
}

void bodySizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("body")->Arg(kSmallBody)->Arg(kLargeBody);
}

} // namespace

BENCHMARK(CurlSequential)
    ->Apply(bodySizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(CurlSequentialOneBuffer)
    ->Apply(bodySizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(EngineSequential)
    ->Apply(bodySizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(EngineSynchronousSequential)
    ->Apply(bodySizes)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
BENCHMARK(CurlConcurrent)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(EngineConcurrent)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    const auto sitting = LoadedSitting::fromCommandLine(argc, argv); // before any thread starts
    curl_global_init(CURL_GLOBAL_DEFAULT);
    core::RunLoop::main(); // the benchmarks run on the main thread and spin its loop
    const int status = BenchmarkRun::runSpecified(argc, argv);
    curl_global_cleanup();
    return status;
}
