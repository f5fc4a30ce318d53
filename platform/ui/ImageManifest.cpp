/*
 * Answers picture lookups from a map of file names to sizes and scales, filled from a JSON file.
 * load() streams the file through a SAX reader that gathers raw entries, then checks them and
 * swaps the whole map in. Lookup, counting and adding first go through loadBundleIfNeeded(), which
 * reads nothing while m_loaded is set; useBundleDirectory() clears that flag, so the next such
 * call reads the disk again.
 */
#include "ui/ImageManifest.h"

#include "core/FileSystem.h"
#include "core/Log.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

namespace ui {

namespace {

constexpr const char* kManifestFileName = "images.json";
constexpr const char* kErrorDomain = "ImageManifest";

// Returns false whatever the arguments, so load() can report and leave in one statement. The log
// line must come first, since the message is moved into the error.
bool fail(core::Error* error, int code, std::string message) {
    core::Log::line("image manifest: " + message);
    if (error) {
        *error = core::Error{kErrorDomain, code, std::move(message), {}};
    }
    return false;
}

// A dot counts as an extension only after the last slash: "a.b/icon" becomes "a.b/icon.png", while
// "icon.jpg" stays as it is.
std::string withExtension(std::string_view name) {
    std::string n(name);
    auto slash = n.find_last_of('/');
    auto dot = n.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        n += ".png";
    }
    return n;
}

std::string retinaName(const std::string& name) {
    auto dot = name.find_last_of('.');
    return name.substr(0, dot) + "@2x" + name.substr(dot);
}

// Reads the manifest's entries as the parser meets them, without making the
// document: an entry keeps whether it is an object and its numeric width,
// height and scale (a later key of the same name wins, as in a document).
// Entries are checked afterwards in name order, so the first one refused is
// the same whatever the file's order.
class ManifestReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    struct Found {
        bool isObject{false};
        std::optional<double> width;
        std::optional<double> height;
        std::optional<double> scale;
    };

    bool rootIsObject() const { return m_rootIsObject; }
    const std::map<std::string, Found>& entries() const { return m_entries; }

    bool null() override { return scalar(std::nullopt); }
    bool boolean(bool) override { return scalar(std::nullopt); }
    bool number_integer(number_integer_t value) override { return scalar(static_cast<double>(value)); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(static_cast<double>(value)); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(value); }
    bool string(string_t&) override { return scalar(std::nullopt); }
    bool binary(binary_t&) override { return scalar(std::nullopt); }

    // The depth before this brace tells what opens: 0 the document, 1 an entry, 2 a value inside
    // an entry. Deeper levels are only counted.
    bool start_object(std::size_t) override {
        if (m_depth == 0) {
            m_rootIsObject = true;
        } else if (m_depth == 1) {
            m_entries[m_entry] = Found{true, {}, {}, {}};
        } else if (m_depth == 2) {
            field(std::nullopt);
        }
        ++m_depth;
        return true;
    }
    bool end_object() override {
        --m_depth;
        return true;
    }
    bool start_array(std::size_t) override {
        if (m_depth == 1) {
            // Numbers in this array can still reach field() under the last key seen, but isObject
            // stays false and load() refuses the entry.
            m_entries[m_entry] = Found{};
        } else if (m_depth == 2) {
            field(std::nullopt);
        }
        ++m_depth;
        return true;
    }
    bool end_array() override {
        --m_depth;
        return true;
    }
    // Keys deeper than an entry's own are ignored, so a "width" in a nested object leaves the
    // entry's width alone.
    bool key(string_t& name) override {
        if (m_depth == 1) {
            m_entry = name;
        } else if (m_depth == 2) {
            m_field = name;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool scalar(std::optional<double> number) {
        if (m_depth == 1) {
            m_entries[m_entry] = Found{};
        } else if (m_depth == 2) {
            field(number);
        }
        return true;
    }
    // A value straight inside an entry: only a number counts as a size or scale.
    void field(std::optional<double> number) {
        Found& found = m_entries[m_entry];
        if (m_field == "width") {
            found.width = number;
        } else if (m_field == "height") {
            found.height = number;
        } else if (m_field == "scale") {
            found.scale = number;
        }
    }

    std::map<std::string, Found> m_entries;
    std::string m_entry;
    std::string m_field;
    int m_depth{0};
    bool m_rootIsObject{false};
};
} // namespace

ImageManifest& ImageManifest::shared() {
    static ImageManifest manifest;
    return manifest;
}

bool ImageManifest::load(const std::string& path, core::Error* error) {
    const std::optional<core::Bytes> text = core::FileSystem::readFile(path);
    if (!text) {
        return fail(error, 1, "cannot read " + path);
    }
    ManifestReader reader;
    if (!nlohmann::json::sax_parse(*text, &reader) || !reader.rootIsObject()) {
        return fail(error, 2, path + " is not a JSON object");
    }
    // Entries gather in a local map, so a refusal halfway through leaves m_entries as it was.
    std::map<std::string, Entry, std::less<>> entries;
    for (const auto& [name, found] : reader.entries()) {
        if (!found.isObject || !found.width || !found.height) {
            return fail(error, 3, path + ": entry \"" + name + "\" needs a numeric width and height");
        }
        // A scale that is missing or not a number counts as 1.
        double scale = found.scale.value_or(1.0);
        if (scale <= 0) {
            return fail(error, 3, path + ": entry \"" + name + "\" has a scale of 0 or less");
        }
        entries[name] = Entry{name, {*found.width, *found.height}, scale};
    }
    m_entries = std::move(entries);
    // Keeps the lazy bundle read from later replacing what was loaded here.
    m_loaded = true;
    return true;
}

void ImageManifest::useBundleDirectory(const std::string& directory) {
    m_bundleDirectory = directory;
    m_loaded = false;
    m_entries.clear();
}

void ImageManifest::add(std::string name, Size size, double scale) {
    // Loading first matters: a bundle read after the insertion would replace the map and lose the
    // new entry.
    loadBundleIfNeeded();
    m_entries[name] = Entry{name, size, scale};
}

void ImageManifest::clear() {
    m_entries.clear();
    // Marked as loaded so that the next lookup finds an empty map instead of reading the bundle
    // again.
    m_loaded = true;
}

void ImageManifest::resetForTesting() {
    useBundleDirectory({});
}

std::size_t ImageManifest::count() {
    loadBundleIfNeeded();
    return m_entries.size();
}

std::optional<ImageManifest::Entry> ImageManifest::find(std::string_view name, double screenScale) {
    loadBundleIfNeeded();
    if (name.empty()) {
        return std::nullopt;
    }
    std::string full = withExtension(name);
    bool saysRetina = full.find("@2x.") != std::string::npos;
    if (screenScale >= 2 && !saysRetina) {
        auto retina = m_entries.find(retinaName(full));
        if (retina != m_entries.end()) {
            // The scale returned is the one the manifest gives; it is not derived from the "@2x"
            // in the name.
            return retina->second;
        }
    }
    auto it = m_entries.find(full);
    if (it != m_entries.end()) {
        return it->second;
    }
    return std::nullopt;
}

void ImageManifest::loadBundleIfNeeded() {
    if (m_loaded) {
        return;
    }
    // Set before reading, so a missing or damaged manifest is logged once and not read again on
    // every lookup.
    m_loaded = true;
    std::string directory =
        m_bundleDirectory.empty() ? core::FileSystem::bundleDirectory() : m_bundleDirectory;
    load(directory + "/" + kManifestFileName);
}

} // namespace ui
