#pragma once

#include <cstddef>
#include <string>

// A document that is nearly all numbers, about `bytes` long: routes made of
// coordinate pairs written with 15 to 17 significant digits, as a map
// service sends them. The same text on every call.
std::string numberDocument(std::size_t bytes);
