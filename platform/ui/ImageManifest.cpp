#include "ui/ImageManifest.h"

#include "core/FileSystem.h"
#include "core/Log.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace ui {

namespace {

constexpr const char* kManifestFileName = "images.json";
constexpr const char* kErrorDomain = "ImageManifest";

bool fail(core::Error* error, int code, std::string message) {
    core::Log::line("image manifest: " + message);
    if (error) {
        *error = core::Error{kErrorDomain, code, std::move(message), {}};
    }
    return false;
}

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

} // namespace

ImageManifest& ImageManifest::shared() {
    static ImageManifest manifest;
    return manifest;
}

bool ImageManifest::load(const std::string& path, core::Error* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail(error, 1, "cannot read " + path);
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    nlohmann::json doc = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        return fail(error, 2, path + " is not a JSON object");
    }
    std::map<std::string, Entry, std::less<>> entries;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& v = it.value();
        if (!v.is_object() || !v.contains("width") || !v.contains("height") || !v["width"].is_number() ||
            !v["height"].is_number()) {
            return fail(error, 3, path + ": entry \"" + it.key() + "\" needs a numeric width and height");
        }
        double scale = v.contains("scale") && v["scale"].is_number() ? v["scale"].get<double>() : 1.0;
        if (scale <= 0) {
            return fail(error, 3, path + ": entry \"" + it.key() + "\" has a scale of 0 or less");
        }
        entries[it.key()] = Entry{it.key(), {v["width"].get<double>(), v["height"].get<double>()}, scale};
    }
    m_entries = std::move(entries);
    m_loaded = true;
    return true;
}

void ImageManifest::useBundleDirectory(const std::string& directory) {
    m_bundleDirectory = directory;
    m_loaded = false;
    m_entries.clear();
}

void ImageManifest::add(std::string name, Size size, double scale) {
    loadBundleIfNeeded();
    m_entries[name] = Entry{name, size, scale};
}

void ImageManifest::clear() {
    m_entries.clear();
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
    m_loaded = true;
    std::string directory =
        m_bundleDirectory.empty() ? core::FileSystem::bundleDirectory() : m_bundleDirectory;
    load(directory + "/" + kManifestFileName);
}

} // namespace ui
