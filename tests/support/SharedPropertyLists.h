#pragma once

#include "core/Bytes.h"

#include <cstddef>
#include <string>

namespace support {

// Binary property lists that share one object many times, as a hostile file
// or pasteboard item would: `levels` arrays, each holding the next one twice,
// over one string of `leafBytes` letters. A few bytes an array and the string
// once stand for 2^levels copies of the string (16 levels over 1 KiB: 1,222
// bytes standing for 64 MiB). For tests that bound what reading a list may
// cost.
core::Bytes sharedArrays(int levels, std::size_t leafBytes);

// The same tree as the value of `key` in a dictionary, beside a plain entry
// ("name": `plain`): a record whose one entry is hostile.
core::Bytes sharedArraysUnderKey(const std::string& key, int levels, std::size_t leafBytes,
                                 const std::string& plain = "plain");

// The same tree as the root object of a keyed archive ("$top" {"root": it}).
core::Bytes sharedArraysArchive(int levels, std::size_t leafBytes);

} // namespace support
