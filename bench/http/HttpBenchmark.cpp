// The request engine against libcurl on the same loopback server and the same
// work: GETs of a 2 KB JSON reply, one after another over one kept-alive
// connection, and 100 at once through a queue four wide. The engine should
// cost at most 1.3 times what libcurl costs per request.

#include "core/OperationQueue.h"
#include "core/RunLoop.h"
#include "foundation/http/HTTPRequest.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "net/CharsetRegistry.h"
#include "support/MainLoop.h"
#include "support/TempHome.h"
#include "support/TestHttpServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kSequentialRequests = 1000;
constexpr int kConcurrentRequests = 100;
constexpr long kQueueWidth = 4;

std::string jsonReply() {
    std::string json = "{\"hotels\":[";
    for (int i = 0; json.size() < 2000; ++i)
        json += (i ? "," : "") + std::string("{\"id\":") + std::to_string(1000 + i) +
                ",\"name\":\"西湖国宾馆\",\"price\":688,\"star\":5}";
    json += "]}";
    return json;
}

// One server for the whole run: every benchmark talks to the same process.
support::TestHttpServer& server() {
    static support::TestHttpServer& shared = []() -> support::TestHttpServer& {
        auto& made = *new support::TestHttpServer();
        made.route("/hotels", [body = jsonReply()](const support::TestHttpRequest&) {
            return support::TestHttpReply::text(body, "application/json; charset=utf-8");
        });
        return made;
    }();
    return shared;
}

std::string url() {
    return server().url("/hotels");
}

// ---- the engine ----

// Takes the reply as the service layer does: on the main thread, as text.
class Receiver final : public lirvo::HTTPRequestDelegate {
public:
    void requestFinished(lirvo::HTTPRequest& request) override {
        bytes += request.responseString().value_or("").size();
        ++done;
    }
    void requestFailed(lirvo::HTTPRequest&) override { ++done; }
    int done{0};
    std::size_t bytes{0};
};

void startEngineRequest(const std::shared_ptr<Receiver>& receiver) {
    auto request = lirvo::HTTPRequest::requestWithURL(url());
    request->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
    request->setDelegate(receiver);
    request->startAsynchronous();
}

void EngineSequential(benchmark::State& state) {
    support::TempHome home;
    auto receiver = std::make_shared<Receiver>();
    for (auto _ : state) {
        for (int i = 0; i < kSequentialRequests; ++i) {
            int before = receiver->done;
            startEngineRequest(receiver);
            support::spinMainUntil([&] { return receiver->done > before; }, 10);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSequentialRequests);
    state.counters["bytes"] = static_cast<double>(receiver->bytes) / static_cast<double>(state.iterations());
}

void EngineSynchronousSequential(benchmark::State& state) {
    support::TempHome home;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSequentialRequests; ++i) {
            auto request = lirvo::HTTPRequest::requestWithURL(url());
            request->setDefaultResponseEncoding(net::StringEncoding::kUTF8);
            request->startSynchronous();
            bytes += request->responseString().value_or("").size();
        }
    }
    state.SetItemsProcessed(state.iterations() * kSequentialRequests);
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void EngineConcurrent(benchmark::State& state) {
    support::TempHome home;
    auto receiver = std::make_shared<Receiver>();
    for (auto _ : state) {
        int target = receiver->done + kConcurrentRequests;
        for (int i = 0; i < kConcurrentRequests; ++i)
            startEngineRequest(receiver);
        support::spinMainUntil([&] { return receiver->done >= target; }, 30);
    }
    state.SetItemsProcessed(state.iterations() * kConcurrentRequests);
    state.counters["bytes"] = static_cast<double>(receiver->bytes) / static_cast<double>(state.iterations());
}

// ---- libcurl ----

std::size_t collect(char* data, std::size_t size, std::size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

void CurlSequential(benchmark::State& state) {
    CURL* curl = curl_easy_init();
    std::string body;
    std::size_t bytes = 0;
    const std::string address = url();
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "gzip");
    for (auto _ : state) {
        for (int i = 0; i < kSequentialRequests; ++i) {
            body.clear();
            curl_easy_perform(curl);
            bytes += body.size();
        }
    }
    curl_easy_cleanup(curl);
    state.SetItemsProcessed(state.iterations() * kSequentialRequests);
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void CurlConcurrent(benchmark::State& state) {
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, kQueueWidth);
    const std::string address = url();
    std::vector<CURL*> handles(kConcurrentRequests);
    std::vector<std::string> bodies(kConcurrentRequests);
    for (int i = 0; i < kConcurrentRequests; ++i) {
        handles[i] = curl_easy_init();
        curl_easy_setopt(handles[i], CURLOPT_URL, address.c_str());
        curl_easy_setopt(handles[i], CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(handles[i], CURLOPT_WRITEDATA, &bodies[i]);
        curl_easy_setopt(handles[i], CURLOPT_ACCEPT_ENCODING, "gzip");
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kConcurrentRequests; ++i) {
            bodies[i].clear();
            curl_multi_add_handle(multi, handles[i]);
        }
        int running = 0;
        do {
            curl_multi_perform(multi, &running);
            if (running)
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    curl_multi_remove_handle(multi, message->easy_handle);
            }
        } while (running);
        for (const std::string& body : bodies)
            bytes += body.size();
    }
    for (CURL* handle : handles)
        curl_easy_cleanup(handle);
    curl_multi_cleanup(multi);
    state.SetItemsProcessed(state.iterations() * kConcurrentRequests);
    state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(CurlSequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineSequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineSynchronousSequential)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlConcurrent)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EngineConcurrent)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    core::RunLoop::main(); // the benchmarks run on the main thread and spin its loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
