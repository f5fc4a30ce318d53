#pragma once

#include <cstddef>
#include <string>

// The documents the JSON benchmarks read and write, each made once per
// process on first use: "hotels" (a hotel-list reply), "mixed" (every kind of
// JSON text) and "numbers" (coordinate pairs).
namespace documents {

constexpr int kCount = 3;

const char* name(int document);
// The text of `document` at its benchmark size (1 MB, 5 MB, 5 MB).
const std::string& text(int document);
// The same kind of text at any size, made afresh.
std::string make(int document, std::size_t bytes);

} // namespace documents
