// What a picture from the network costs the main thread, which decodes it
// (ui::Image::imageWithData, within the downloaded pictures' 2048 x 2048):
// the ordinary forms at that size, the costliest forms the checks before the
// decoder let through (as many scans, tables or long strings as they allow),
// and how long the checks take to refuse the costlier ones. Each must stay
// well under the second a picture may hold the main thread. CPU time of this
// thread, the decoding's own.
#include "imaging/PictureDataCheck.h"
#include "support/CostlyPictures.h"
#include "ui/Image.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>

namespace {

using support::CostlyPictures;
using Scan = CostlyPictures::ExtraScan;

// The most of something (scans, tables) a picture may carry and still pass the checks.
core::Bytes mostAllowed(const std::function<core::Bytes(std::size_t)>& make) {
    std::size_t low = 0;         // passes
    std::size_t high = 1u << 20; // refused
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        (imaging::PictureDataCheck::mayBeDecoded(make(middle)) ? low : high) = middle;
    }
    return make(low);
}

void decode(benchmark::State& state, const core::Bytes& bytes, bool decodes) {
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        ui::ImagePtr image = ui::Image::imageWithData(bytes, 1, ui::Image::kMaxDownloadedPixels);
        if ((image != nullptr) != decodes)
            state.SkipWithError(decodes ? "refused" : "decoded");
        benchmark::DoNotOptimize(image);
    }
}

void BM_Ordinary_ProgressiveJpeg444(benchmark::State& state) {
    decode(state, CostlyPictures::progressiveColourJpeg(2048, 2048, false), true);
}
void BM_Ordinary_ProgressiveJpeg420(benchmark::State& state) {
    decode(state, CostlyPictures::progressiveColourJpeg(2048, 2048, true), true);
}
void BM_Ordinary_FlatGif(benchmark::State& state) {
    decode(state, CostlyPictures::flatGif(2048, 2048), true);
}
// The PNG forms of the picture tests' table at 2048 x 2048, the 16-bit
// interlaced one the costliest ordinary picture of all.
void BM_Ordinary_Png(benchmark::State& state, CostlyPictures::PngForm form) {
    decode(state, CostlyPictures::png(2048, 2048, form), true);
}

void BM_MostAllowed_BaselineScans(benchmark::State& state) {
    decode(state,
           mostAllowed([](std::size_t n) { return CostlyPictures::greyJpeg(2048, 2048, Scan::Baseline, n); }),
           true);
}
void BM_MostAllowed_AcScans(benchmark::State& state) {
    decode(state,
           mostAllowed([](std::size_t n) { return CostlyPictures::greyJpeg(2048, 2048, Scan::AcBand, n); }),
           true);
}
void BM_MostAllowed_AcRefinements(benchmark::State& state) {
    decode(state, mostAllowed([](std::size_t n) {
               return CostlyPictures::greyJpeg(2048, 2048, Scan::AcRefinement, n);
           }),
           true);
}
void BM_MostAllowed_DcRefinements(benchmark::State& state) {
    decode(state, mostAllowed([](std::size_t n) {
               return CostlyPictures::greyJpeg(2048, 2048, Scan::DcRefinement, n);
           }),
           true);
}
void BM_MostAllowed_ScansOnEightByEight(benchmark::State& state) {
    decode(state, mostAllowed([](std::size_t n) { return CostlyPictures::greyJpeg(8, 8, Scan::AcBand, n); }),
           true);
}
void BM_MostAllowed_HuffmanTables(benchmark::State& state) {
    decode(state, mostAllowed([](std::size_t n) { return CostlyPictures::jpegWithTables(n); }), true);
}

// Refused before decoding: what was tens of seconds is the walk of the bytes.
void BM_Refused_100000AcScans(benchmark::State& state) {
    decode(state, CostlyPictures::greyJpeg(2048, 2048, Scan::AcBand, 100000), false);
}
void BM_Refused_350000HuffmanTables(benchmark::State& state) {
    decode(state, CostlyPictures::jpegWithTables(350000), false);
}
void BM_Refused_GifOfOnePixelSpelling8MiB(benchmark::State& state) {
    decode(state, CostlyPictures::gifSpellingLongStrings(680), false);
}

} // namespace

BENCHMARK(BM_Ordinary_ProgressiveJpeg444)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ordinary_ProgressiveJpeg420)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ordinary_FlatGif)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ordinary_Png, Rgba8, CostlyPictures::PngForm::Rgba8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ordinary_Png, Rgba8Interlaced, CostlyPictures::PngForm::Rgba8Interlaced)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ordinary_Png, Rgba16, CostlyPictures::PngForm::Rgba16)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ordinary_Png, Rgba16Interlaced, CostlyPictures::PngForm::Rgba16Interlaced)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ordinary_Png, Rgb16Interlaced, CostlyPictures::PngForm::Rgb16Interlaced)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ordinary_Png, PaletteInterlaced, CostlyPictures::PngForm::PaletteInterlaced)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostAllowed_BaselineScans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostAllowed_AcScans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostAllowed_AcRefinements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostAllowed_DcRefinements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostAllowed_ScansOnEightByEight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MostAllowed_HuffmanTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refused_100000AcScans)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refused_350000HuffmanTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refused_GifOfOnePixelSpelling8MiB)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
