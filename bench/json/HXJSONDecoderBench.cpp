// The connect layer's second JSON reader on the same hotel-list reply as the
// first codec's benchmarks (JsonBench.cpp): a fresh decoder per parse (its
// cache cold) and one decoder kept across parses (its cache warm).
#include "HotelListDocument.h"

#include "connect/HXJCSerializer.h"
#include "connect/HXJSONDecoder.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kDocumentSize = 1024 * 1024; // bytes

// The static is filled by the first caller and reused by the others, and each benchmark takes the
// reference before its loop, so building the text is never timed.
const std::string& document() {
    static const std::string text = hotelListDocument(kDocumentSize);
    return text;
}

void parseHXJSONDecoderCold(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) {
        // Declared inside the loop, so each parse starts from a new decoder; making and destroying
        // both the decoder and the value are part of the measured time.
        lirvo::HXJSONDecoder decoder;
        lirvo::HXJCValue value = decoder.objectWithUTF8String(text.data(), text.size());
        if (value.isNil())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void parseHXJSONDecoderWarm(benchmark::State& state) {
    const std::string& text = document();
    // Outlives the loop, so whatever the decoder keeps from one parse is there for the next; only
    // the first iteration of a run meets it new.
    lirvo::HXJSONDecoder decoder;
    for (auto _ : state) {
        lirvo::HXJCValue value = decoder.objectWithUTF8String(text.data(), text.size());
        if (value.isNil())
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void writeHXJCSerializer(benchmark::State& state) {
    const std::string& text = document();
    lirvo::HXJSONDecoder decoder;
    lirvo::HXJCValue value = decoder.objectWithUTF8String(text.data(), text.size());
    std::size_t written = 0;
    for (auto _ : state) {
        core::Value out =
            lirvo::HXJCSerializer::serialize(value, 0, lirvo::HXJCSerializer::HXJCEncodeOptionAsString);
        // Throughput is based on the length of the text written, which need not equal that of the
        // source, so the size is kept for use after the loop.
        written = out.asString().size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}

} // namespace

BENCHMARK(parseHXJSONDecoderCold)->Unit(benchmark::kMillisecond);
BENCHMARK(parseHXJSONDecoderWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(writeHXJCSerializer)->Unit(benchmark::kMillisecond);
