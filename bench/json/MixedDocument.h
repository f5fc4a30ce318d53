#pragma once

#include <cstddef>
#include <string>

// A document that exercises every kind of JSON text, about `bytes` long:
// small and large integers (near and past the 64-bit limits), fractions and
// exponents, plain ASCII, Cyrillic, CJK and emoji text, every escape
// including surrogate pairs, booleans and nulls, and containers nested
// eight deep. The same text on every call.
std::string mixedDocument(std::size_t bytes);
