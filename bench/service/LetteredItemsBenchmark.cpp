// Filling the lettered lists (business districts, hotel chains, railway
// stations) from a reply with many letters, on the main thread. The reply of
// 40,000 letters, one entry each, is about 300 KB of JSON; the fill must take
// under 50 ms. Rows of 10,000, 20,000 and 40,000 letters show it grows in
// step with the letters, not with their square. A letter listed twice keeps
// its first place (checked before anything is timed).

#include "BenchmarkRun.h"
#include "foundation/json/Json.h"
#include "service/LetteredItems.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct District {
    std::string id;
    std::string name;
};

// {"letters": ["L00000", ...], "districts": {"L00000": [{"id": ..., "name": ...}], ...}},
// as the older interface sends it, parsed by the app's JSON reader.
core::Value reply(int letters) {
    std::string text = "{\"letters\":[";
    for (int i = 0; i < letters; ++i) {
        char letter[16];
        std::snprintf(letter, sizeof letter, "L%05d", i);
        text += (i ? ",\"" : "\"") + std::string(letter) + "\"";
    }
    text += "],\"districts\":{";
    for (int i = 0; i < letters; ++i) {
        char entry[96];
        std::snprintf(entry, sizeof entry, "%s\"L%05d\":[{\"id\":\"%d\",\"name\":\"D%d\"}]", i ? "," : "", i,
                      i, i);
        text += entry;
    }
    text += "}}";
    return lirvo::json::JSONValue(text);
}

std::shared_ptr<District> districtOf(const core::Value& entry) {
    return std::make_shared<District>(District{entry["id"].stringValue(), entry["name"].stringValue()});
}

void checkFill(const lirvo::LetteredItems<District>& list, int letters) {
    const auto* last = list.items("L" + std::to_string(100000 + letters - 1).substr(1));
    if (list.groupLetters().size() != static_cast<std::size_t>(letters) || !last || last->size() != 1) {
        std::fprintf(stderr, "the lettered list did not fill\n");
        std::abort();
    }
}

void BM_FillLetteredItems(benchmark::State& state) {
    const int letters = static_cast<int>(state.range(0));
    const core::Value payload = reply(letters);
    lirvo::LetteredItems<District> list;
    list.fill(payload, districtOf, [](std::size_t, const lirvo::ItemList<District>&) {});
    checkFill(list, letters);
    for (auto _ : state) {
        list.fill(payload, districtOf, [](std::size_t, const lirvo::ItemList<District>&) {});
        benchmark::DoNotOptimize(list.count());
    }
    state.SetItemsProcessed(state.iterations() * letters);
}
BENCHMARK(BM_FillLetteredItems)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

// One letter listed 50,000 times, its district of 3,000 entries: about
// 266 KB of JSON, which must fill in under 50 ms (the entries are made once,
// not once for each time the letter is listed).
core::Value repeatedLetterReply() {
    std::string text = "{\"letters\":[";
    for (int i = 0; i < 50000; ++i)
        text += i ? ",\"A\"" : "\"A\"";
    text += "],\"districts\":{\"A\":[";
    for (int i = 0; i < 3000; ++i) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%s{\"id\":\"%d\",\"name\":\"D%d\"}", i ? "," : "", i, i);
        text += entry;
    }
    text += "]}}";
    static bool told = false;
    if (!told)
        std::printf("[ figures ] the repeated-letter reply: %zu bytes\n", text.size());
    told = true;
    return lirvo::json::JSONValue(text);
}

void BM_FillRepeatedLetter(benchmark::State& state) {
    const core::Value payload = repeatedLetterReply();
    lirvo::LetteredItems<District> list;
    list.fill(payload, districtOf, [](std::size_t, const lirvo::ItemList<District>&) {});
    if (list.groupLetters().size() != 1 || list.items("A")->size() != 3000) {
        std::fprintf(stderr, "the repeated letter did not fill\n");
        std::abort();
    }
    for (auto _ : state) {
        list.fill(payload, districtOf, [](std::size_t, const lirvo::ItemList<District>&) {});
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_FillRepeatedLetter)->Unit(benchmark::kMillisecond);

// A letter listed twice keeps its first place and takes the later group.
bool duplicatesKeepTheirPlace() {
    lirvo::LetteredItems<District> list;
    list.setItems("A", {});
    list.setItems("B", {});
    list.setItems("A", {std::make_shared<District>()});
    return list.groupLetters() == std::vector<std::string>{"A", "B"} && list.items("A")->size() == 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!duplicatesKeepTheirPlace()) {
        std::fprintf(stderr, "a letter listed twice moved\n");
        return 1;
    }
    return BenchmarkRun::runSpecified(argc, argv);
}
