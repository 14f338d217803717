// Parsing scene-sized JSON: a wide array of objects and one object with many
// keys, the two shapes that go quadratic when a parser is careless. The floor
// is one pass over the same bytes that only counts quotes.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/json.hpp"

using namespace tillmark;

namespace {

std::string document(int entities, int keys) {
    std::string text = "{\"entities\":[";
    for (int i = 0; i < entities; ++i) {
        if (i) text += ",\n";
        text += "{\"id\":" + std::to_string(i) + ",\"position\":[1.5,0.25,-3],\"label\":\"cell\"}";
    }
    text += "],\"lookup\":{";
    for (int i = 0; i < keys; ++i) {
        if (i) text += ",";
        text += "\"n" + std::to_string(i) + "\":" + std::to_string(i);
    }
    return text + "}}";
}

void Parse(benchmark::State& state) {
    const std::string text = document(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) * 5);
    for (auto _ : state) {
        JsonError error;
        auto doc = parseJson(text, error);
        if (!doc) state.SkipWithError(error.message.c_str());
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void FloorCountQuotes(benchmark::State& state) {
    const std::string text = document(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) * 5);
    for (auto _ : state) {
        std::size_t quotes = 0;
        for (char c : text) quotes += c == '"';
        benchmark::DoNotOptimize(quotes);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

// Ten times the entries should cost about ten times the time, not a hundred.
BENCHMARK(Parse)->Arg(600)->Arg(6000);
BENCHMARK(FloorCountQuotes)->Arg(600)->Arg(6000);
BENCHMARK_MAIN();
