#pragma once

#include <cstddef>
#include <string>

// A hotel-list reply of the booking service as JSON text, about `bytes` long:
// paging fields, then hotels with Chinese names and addresses, coordinates,
// prices, scores, tags, facilities and rooms with rate plans. The same text
// on every call.
std::string hotelListDocument(std::size_t bytes);
