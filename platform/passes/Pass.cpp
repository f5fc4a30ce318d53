/*
 * Builds a Pass from the bytes of a zip archive held in memory. passJSONOf() takes out the text of
 * pass.json, and initWithData() parses it and copies the fields it needs. Every failure is
 * described through failWith(), which tolerates a null error, and ends in a null pass.
 */
#include "passes/Pass.h"

#include <nlohmann/json.hpp>
#include <zip.h>

namespace passes {

namespace {

// Checked before the buffer is allocated, because the size comes from the archive itself.
constexpr std::uint64_t kMaxPassJSONBytes = 1024 * 1024;

bool failWith(core::Error* error, const std::string& why) {
    if (error)
        *error = core::Error{Pass::kErrorDomain, Pass::kInvalidDataCode, "The pass is invalid: " + why,
                             core::Value()};
    return false;
}

// The text of "pass.json" in the archive, or none (and the error).
std::optional<std::string> passJSONOf(const core::Bytes& data, core::Error* error) {
    if (data.empty()) {
        failWith(error, "no data");
        return std::nullopt;
    }
    zip_error_t zipError;
    zip_error_init(&zipError);
    // The 0 leaves the bytes with the caller. The source reads them in place, so they must outlast
    // the archive, which is discarded before this function returns.
    zip_source_t* source = zip_source_buffer_create(data.data(), data.size(), 0, &zipError);
    if (!source) {
        zip_error_fini(&zipError);
        failWith(error, "the data cannot be read");
        return std::nullopt;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zipError);
    if (!archive) {
        // A failed open leaves the source with us; after a successful one the archive owns it.
        zip_source_free(source);
        zip_error_fini(&zipError);
        failWith(error, "not a pass archive");
        return std::nullopt;
    }
    zip_error_fini(&zipError);
    std::optional<std::string> text;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size may be used only if its bit in valid is set.
    if (zip_stat(archive, "pass.json", 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) {
        failWith(error, "no pass.json");
    } else if (stat.size > kMaxPassJSONBytes) {
        failWith(error, "pass.json is too large");
    } else if (zip_file_t* file = zip_fopen(archive, "pass.json", 0)) {
        std::string buffer(static_cast<std::size_t>(stat.size), '\0');
        // An empty entry skips the read and yields empty text, which initWithData() then rejects
        // as JSON. A short read or an error return fails the size comparison below.
        const zip_int64_t read = buffer.empty() ? 0 : zip_fread(file, buffer.data(), buffer.size());
        zip_fclose(file);
        if (read == static_cast<zip_int64_t>(buffer.size()))
            text = std::move(buffer);
        else
            failWith(error, "pass.json cannot be read");
    } else {
        failWith(error, "pass.json cannot be opened");
    }
    zip_discard(archive); // frees the source too
    return text;
}

// Integers are taken as well as strings, so 1063 and "1063" both give "1063". A missing key or a
// value of another kind gives an empty string.
std::string textOf(const nlohmann::json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end())
        return {};
    if (found->is_string())
        return found->get<std::string>();
    if (found->is_number_integer())
        return std::to_string(found->get<long long>());
    return {};
}

} // namespace

std::shared_ptr<Pass> Pass::initWithData(const core::Bytes& data, core::Error* error) {
    std::optional<std::string> text = passJSONOf(data, error);
    if (!text)
        return nullptr;
    // The false turns parse exceptions off; bad text gives a discarded value instead.
    nlohmann::json doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        failWith(error, "pass.json is not a JSON object");
        return nullptr;
    }
    auto pass = std::make_shared<Pass>();
    pass->m_serialNumber = textOf(doc, "serialNumber");
    pass->m_passTypeIdentifier = textOf(doc, "passTypeIdentifier");
    pass->m_organizationName = textOf(doc, "organizationName");
    pass->m_description = textOf(doc, "description");
    pass->m_passJSON = std::move(*text);
    // Only these two are required; the organization name and description may stay empty.
    if (pass->m_serialNumber.empty() || pass->m_passTypeIdentifier.empty()) {
        failWith(error, "pass.json has no serialNumber or passTypeIdentifier");
        return nullptr;
    }
    return pass;
}

} // namespace passes
