// The heap a parsed 50 MB document holds, for our parser and the two peers,
// on each of the three kinds of document (Documents.h). For each side:
//   peak_MiB  the most the process held at once while the side parsed
//   held_MiB  what the tree holds once parsing is over
//   blocks    the heap blocks the tree holds
// Counted by HeapCounter (malloc's usable size plus its header per block).
// The figures do not depend on time; one iteration each is enough. Each
// side's tree is compared with ours before its figures count.

#include "BenchmarkRun.h"
#include "Documents.h"
#include "HeapCounter.h"
#include "ScreenRead.h"
#include "TreeComparison.h"

#include "foundation/json/JsonParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <array>
#include <optional>
#include <string>

namespace {

constexpr std::size_t kDocumentSize = 50 * 1024 * 1024; // bytes

const std::string& bigText(int document) {
    static std::array<std::string, documents::kCount> made;
    std::string& text = made[static_cast<std::size_t>(document)];
    if (text.empty())
        text = documents::make(document, kDocumentSize);
    return text;
}

// Our tree of the big document, kept for the peers' checks (outside the count).
const core::Value& ourTree(int document) {
    static std::array<std::optional<core::Value>, documents::kCount> trees;
    auto& tree = trees[static_cast<std::size_t>(document)];
    if (!tree) {
        lirvo::JsonParser parser;
        tree = parser.objectWithString(bigText(document)).value_or(core::Value());
    }
    return *tree;
}

void report(benchmark::State& state, const HeapCounter::Figures& held) {
    constexpr double kMebibyte = 1024.0 * 1024.0;
    state.counters["peak_MiB"] = static_cast<double>(held.peakBytes) / kMebibyte;
    state.counters["held_MiB"] = static_cast<double>(held.liveBytes) / kMebibyte;
    state.counters["blocks"] = static_cast<double>(held.liveBlocks);
}

void memoryLirvo(benchmark::State& state, int document) {
    const std::string& text = bigText(document);
    for (auto _ : state) {
        std::optional<core::Value> tree;
        HeapCounter::start();
        {
            lirvo::JsonParser parser;
            tree = parser.objectWithString(text);
        }
        const HeapCounter::Figures held = HeapCounter::read();
        HeapCounter::stop();
        rapidjson::Document theirs;
        theirs.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
        std::string where;
        if (!tree || !treecheck::same(*tree, theirs, where)) {
            state.SkipWithError(("results differ at " + where).c_str());
            return;
        }
        report(state, held);
    }
}

void memoryRapidJson(benchmark::State& state, int document) {
    const std::string& text = bigText(document);
    for (auto _ : state) {
        std::optional<rapidjson::Document> dom;
        HeapCounter::start();
        dom.emplace();
        dom->Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
        const HeapCounter::Figures held = HeapCounter::read();
        HeapCounter::stop();
        std::string where;
        if (dom->HasParseError() || !treecheck::same(ourTree(document), *dom, where)) {
            state.SkipWithError(("results differ at " + where).c_str());
            return;
        }
        report(state, held);
    }
}

void memoryNlohmann(benchmark::State& state, int document) {
    const std::string& text = bigText(document);
    for (auto _ : state) {
        nlohmann::json dom;
        HeapCounter::start();
        dom = nlohmann::json::parse(text);
        const HeapCounter::Figures held = HeapCounter::read();
        HeapCounter::stop();
        std::string where;
        if (!treecheck::same(ourTree(document), dom, where)) {
            state.SkipWithError(("results differ at " + where).c_str());
            return;
        }
        report(state, held);
    }
}

// ---- held after reading every value as the screens do (ScreenRead.h) ----
// On 100 MB of hotel list: what the tree holds once parsed and read through
// ("held_MiB"), and the most held on the way ("peak_MiB").

const std::string& hotels100MB() {
    static const std::string text = documents::make(0, screenread::kHotelsBytes);
    return text;
}

void readMemoryLirvo(benchmark::State& state, int views) {
    const std::string& text = hotels100MB();
    for (auto _ : state) {
        std::optional<core::Value> tree;
        HeapCounter::start();
        {
            lirvo::JsonParser parser;
            tree = parser.objectWithString(text);
        }
        screenread::Totals totals;
        if (tree)
            totals = views ? screenread::readWithViews(*tree) : screenread::readWithCalls(*tree);
        const HeapCounter::Figures held = HeapCounter::read();
        HeapCounter::stop();
        benchmark::DoNotOptimize(totals);
        if (!tree) {
            state.SkipWithError("parse failed");
            return;
        }
        report(state, held);
    }
}

void readMemoryRapidJson(benchmark::State& state, int) {
    const std::string& text = hotels100MB();
    for (auto _ : state) {
        std::optional<rapidjson::Document> dom;
        HeapCounter::start();
        dom.emplace();
        dom->Parse<rapidjson::kParseValidateEncodingFlag>(text.data(), text.size());
        screenread::Totals totals = screenread::readRapidJson(*dom);
        const HeapCounter::Figures held = HeapCounter::read();
        HeapCounter::stop();
        benchmark::DoNotOptimize(totals);
        if (dom->HasParseError()) {
            state.SkipWithError("parse failed");
            return;
        }
        report(state, held);
    }
}

using Body = void (*)(benchmark::State&, int);

void add(const std::string& name, Body body, int document) {
    benchmark::RegisterBenchmark(name.c_str(), body, document)->Unit(benchmark::kMillisecond)->Iterations(1);
}

} // namespace

int main(int argc, char** argv) {
    for (int document = 0; document < documents::kCount; ++document) {
        const std::string on = std::string("memory/") + documents::name(document) + "/";
        add(on + "lirvo", memoryLirvo, document);
        add(on + "rapidjson", memoryRapidJson, document);
        add(on + "nlohmann", memoryNlohmann, document);
    }
    add("memory_read/hotels100MB/lirvo_calls", readMemoryLirvo, 0);
    add("memory_read/hotels100MB/lirvo_views", readMemoryLirvo, 1);
    add("memory_read/hotels100MB/rapidjson_utf8", readMemoryRapidJson, 0);
    return BenchmarkRun::runSpecified(argc, argv);
}
