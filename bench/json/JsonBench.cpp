#include "HotelListDocument.h"

#include "foundation/json/JsonParser.h"
#include "foundation/json/JsonWriter.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdlib>
#include <string>

namespace {

constexpr std::size_t kDocumentSize = 1024 * 1024; // bytes

const std::string& document() {
    static const std::string text = hotelListDocument(kDocumentSize);
    return text;
}

void parseLirvo(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        lirvo::JsonParser parser;
        auto value = parser.objectWithString(text);
        if (!value)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void parseRapidJson(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        rapidjson::Document dom;
        dom.Parse(text.data(), text.size());
        if (dom.HasParseError())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(dom);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void parseNlohmann(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        auto dom = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(dom);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void writeLirvo(benchmark::State& state) {
    lirvo::JsonParser parser;
    core::Value value = *parser.objectWithString(document());
    std::size_t written = 0;
    for (auto _ : state) {
        lirvo::JsonWriter writer;
        auto text = writer.stringWithObject(value);
        if (!text)
            state.SkipWithError("write failed");
        written = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}

void writeRapidJson(benchmark::State& state) {
    rapidjson::Document dom;
    dom.Parse(document().data(), document().size());
    std::size_t written = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        dom.Accept(writer);
        std::string text(buffer.GetString(), buffer.GetSize());
        written = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}

void writeNlohmann(benchmark::State& state) {
    auto dom = nlohmann::json::parse(document());
    std::size_t written = 0;
    for (auto _ : state) {
        std::string text = dom.dump();
        written = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}

} // namespace

BENCHMARK(parseLirvo)->Unit(benchmark::kMillisecond);
BENCHMARK(parseRapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(parseNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(writeLirvo)->Unit(benchmark::kMillisecond);
BENCHMARK(writeRapidJson)->Unit(benchmark::kMillisecond);
BENCHMARK(writeNlohmann)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
