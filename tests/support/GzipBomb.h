#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace support {

// A gzip body of `inflatedBytes` zero bytes, made piece by piece so that the
// test never holds the inflated form: about a thousandth of its size on the
// wire. For tests that bound what inflating a hostile body may cost.
std::shared_ptr<const std::string> gzipOfZeros(std::uint64_t inflatedBytes);

} // namespace support
