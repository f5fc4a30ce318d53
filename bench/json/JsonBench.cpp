// Our JSON parser and writer against RapidJSON and nlohmann-json on three
// documents: a 1 MB hotel-list reply, 5 MB of every kind of JSON text and
// 5 MB of coordinate pairs (Documents.h). Each side builds its own tree and
// frees it inside the timed loop ("parse and free").
//
// RapidJSON runs two ways: as it comes ("rapidjson", which takes any bytes in
// strings) and checking UTF-8 as our parser and writer always do
// ("rapidjson_utf8"). Before a benchmark counts, what its side produced is
// compared with what the other side produced (TreeComparison.h); a mismatch
// ends that benchmark with an error instead of a figure.
//
// Compare ratios from one run with interleaved repetitions, for example
//   bench_json --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//              --benchmark_out=json.json --benchmark_out_format=json
// and then: python3 bench/ratios.py json.json

#include "BenchmarkRun.h"
#include "Documents.h"
#include "ScreenRead.h"
#include "TreeComparison.h"

#include "foundation/json/JsonParser.h"
#include "foundation/json/JsonWriter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr unsigned kRapidUtf8 = rapidjson::kParseValidateEncodingFlag;
// Correctly rounded doubles: the trees the checks compare against.
constexpr unsigned kRapidExact = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseFullPrecisionFlag;

// Our tree of each document, read once: what the peers' results are checked against.
const core::Value& ourTree(int document) {
    static std::array<std::optional<core::Value>, documents::kCount> trees;
    auto& tree = trees[static_cast<std::size_t>(document)];
    if (!tree) {
        lirvo::JsonParser parser;
        tree = parser.objectWithString(documents::text(document)).value_or(core::Value());
    }
    return *tree;
}

// Ends the benchmark with an error unless the check passed.
bool checked(benchmark::State& state, bool same, const std::string& where) {
    if (!same)
        state.SkipWithError(("results differ at " + where).c_str());
    return same;
}

bool sameAsOurs(benchmark::State& state, int document, const rapidjson::Document& theirs) {
    std::string where;
    if (theirs.HasParseError())
        return checked(state, false, "the peer's parse");
    return checked(state, treecheck::same(ourTree(document), theirs, where), where);
}

bool sameAsOurs(benchmark::State& state, int document, const nlohmann::json& theirs) {
    std::string where;
    return checked(state, treecheck::same(ourTree(document), theirs, where), where);
}

// Written text holds our tree when an independent reader finds it there.
bool writtenAsOurs(benchmark::State& state, int document, const std::string& written) {
    auto read = nlohmann::json::parse(written, nullptr, false);
    if (read.is_discarded())
        return checked(state, false, "the written text (not JSON)");
    return sameAsOurs(state, document, read);
}

void countBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// ---- parse and free ----

void parseLirvo(benchmark::State& state, int document) {
    const std::string& text = documents::text(document);
    {
        // Our fresh result against RapidJSON's correctly rounded one.
        lirvo::JsonParser parser;
        auto value = parser.objectWithString(text);
        rapidjson::Document theirs;
        theirs.Parse<kRapidExact>(text.data(), text.size());
        std::string where;
        if (!checked(state, value && !theirs.HasParseError() && treecheck::same(*value, theirs, where),
                     where))
            return;
    }
    for (auto _ : state) {
        lirvo::JsonParser parser;
        auto value = parser.objectWithString(text);
        benchmark::DoNotOptimize(value);
    }
    countBytes(state, text.size());
}

template <unsigned Flags> void parseRapidJson(benchmark::State& state, int document) {
    const std::string& text = documents::text(document);
    {
        rapidjson::Document dom;
        dom.Parse<Flags>(text.data(), text.size());
        if (!sameAsOurs(state, document, dom))
            return;
    }
    for (auto _ : state) {
        rapidjson::Document dom;
        dom.Parse<Flags>(text.data(), text.size());
        benchmark::DoNotOptimize(dom);
    }
    countBytes(state, text.size());
}

void parseNlohmann(benchmark::State& state, int document) {
    const std::string& text = documents::text(document);
    if (!sameAsOurs(state, document, nlohmann::json::parse(text)))
        return;
    for (auto _ : state) {
        auto dom = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(dom);
    }
    countBytes(state, text.size());
}

// ---- write ----

void writeLirvo(benchmark::State& state, int document) {
    const core::Value& value = ourTree(document);
    std::size_t written = 0;
    {
        lirvo::JsonWriter writer;
        auto text = writer.stringWithObject(value);
        if (!checked(state, text.has_value(), "our write") || !writtenAsOurs(state, document, *text))
            return;
        written = text->size();
    }
    for (auto _ : state) {
        lirvo::JsonWriter writer;
        auto text = writer.stringWithObject(value);
        benchmark::DoNotOptimize(text);
    }
    countBytes(state, written);
}

template <unsigned WriteFlags> std::string rapidJsonText(const rapidjson::Document& dom) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      WriteFlags>
        writer(buffer);
    dom.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

template <unsigned WriteFlags> void writeRapidJson(benchmark::State& state, int document) {
    const std::string& source = documents::text(document);
    rapidjson::Document dom;
    dom.Parse<kRapidExact>(source.data(), source.size());
    const std::string first = rapidJsonText<WriteFlags>(dom);
    if (!writtenAsOurs(state, document, first))
        return;
    for (auto _ : state) {
        std::string text = rapidJsonText<WriteFlags>(dom);
        benchmark::DoNotOptimize(text);
    }
    countBytes(state, first.size());
}

void writeNlohmann(benchmark::State& state, int document) {
    auto dom = nlohmann::json::parse(documents::text(document));
    const std::string first = dom.dump();
    if (!writtenAsOurs(state, document, first))
        return;
    for (auto _ : state) {
        std::string text = dom.dump();
        benchmark::DoNotOptimize(text);
    }
    countBytes(state, first.size());
}

// ---- parse, then read every value as the screens do ----
// On 100 MB of hotel list: each iteration parses and then reads the whole
// tree (ScreenRead.h); "parse_ms" and "read_ms" split the time. "calls" reads
// with items(), entries(), asString() and asDouble(), "views" with the
// reading views; RapidJSON (checking UTF-8, as ours does) with its own calls.
// Every reading is checked against RapidJSON's before it counts.

const std::string& hotels100MB() {
    static const std::string text = documents::make(0, screenread::kHotelsBytes);
    return text;
}

const screenread::Totals& rapidJsonReading() {
    static const screenread::Totals totals = [] {
        const std::string& text = hotels100MB();
        rapidjson::Document dom;
        dom.Parse<kRapidUtf8>(text.data(), text.size());
        return screenread::readRapidJson(dom);
    }();
    return totals;
}

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void splitTimes(benchmark::State& state, double parseMs, double readMs) {
    state.counters["parse_ms"] = benchmark::Counter(parseMs, benchmark::Counter::kAvgIterations);
    state.counters["read_ms"] = benchmark::Counter(readMs, benchmark::Counter::kAvgIterations);
}

void parseReadLirvo(benchmark::State& state, bool views) {
    const std::string& text = hotels100MB();
    rapidJsonReading(); // made before the clock runs
    double parseMs = 0;
    double readMs = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        lirvo::JsonParser parser;
        auto value = parser.objectWithString(text);
        const Clock::time_point parsed = Clock::now();
        screenread::Totals totals;
        if (value)
            totals = views ? screenread::readWithViews(*value) : screenread::readWithCalls(*value);
        const Clock::time_point read = Clock::now();
        parseMs += msBetween(start, parsed);
        readMs += msBetween(parsed, read);
        std::string why;
        if (!checked(state, screenread::same(totals, rapidJsonReading(), why), why))
            return;
    }
    splitTimes(state, parseMs, readMs);
    countBytes(state, text.size());
}

void parseReadRapidJson(benchmark::State& state, bool) {
    const std::string& text = hotels100MB();
    double parseMs = 0;
    double readMs = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        rapidjson::Document dom;
        dom.Parse<kRapidUtf8>(text.data(), text.size());
        const Clock::time_point parsed = Clock::now();
        screenread::Totals totals = screenread::readRapidJson(dom);
        const Clock::time_point read = Clock::now();
        parseMs += msBetween(start, parsed);
        readMs += msBetween(parsed, read);
        benchmark::DoNotOptimize(totals);
    }
    splitTimes(state, parseMs, readMs);
    countBytes(state, text.size());
}

using Body = void (*)(benchmark::State&, int);

void add(const std::string& name, Body body, int document) {
    benchmark::RegisterBenchmark(name.c_str(), body, document)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    for (int document = 0; document < documents::kCount; ++document) {
        const std::string on = std::string("/") + documents::name(document) + "/";
        add("parse" + on + "lirvo", parseLirvo, document);
        add("parse" + on + "rapidjson", parseRapidJson<rapidjson::kParseDefaultFlags>, document);
        add("parse" + on + "rapidjson_utf8", parseRapidJson<kRapidUtf8>, document);
        add("parse" + on + "nlohmann", parseNlohmann, document);
        add("write" + on + "lirvo", writeLirvo, document);
        add("write" + on + "rapidjson", writeRapidJson<rapidjson::kWriteDefaultFlags>, document);
        add("write" + on + "rapidjson_utf8", writeRapidJson<rapidjson::kWriteValidateEncodingFlag>, document);
        add("write" + on + "nlohmann", writeNlohmann, document);
    }
    benchmark::RegisterBenchmark("parse_read/hotels100MB/lirvo_calls", parseReadLirvo, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("parse_read/hotels100MB/lirvo_views", parseReadLirvo, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("parse_read/hotels100MB/rapidjson_utf8", parseReadRapidJson, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return BenchmarkRun::runSpecified(argc, argv);
}
