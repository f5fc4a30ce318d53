#pragma once

#include "core/Value.h"

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <string>

// Whether a peer's tree holds what ours holds, so that a benchmark compares
// two parsers (or writers) that did the same work. Containers, keys, strings,
// booleans and nulls must match exactly; numbers by value: our integers and
// decimal texts against the peer's 64-bit integers exactly and its doubles to
// within a few units in the last place (RapidJSON's default reading of long
// fractions is not correctly rounded). On a difference, `where` names the
// path to it and both sides.
namespace treecheck {

bool same(const core::Value& ours, const rapidjson::Value& theirs, std::string& where);
bool same(const core::Value& ours, const nlohmann::json& theirs, std::string& where);

} // namespace treecheck
