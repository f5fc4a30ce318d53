/*
 * Builds the description of an app from this bundle or from a dictionary, and writes it back to a
 * dictionary; a field that is unset on one side is absent on the other. currentApp() copies the
 * key RobinSDK holds at the time of the call, so a later registration does not reach an object
 * already made. The key alone yields the callback scheme, which isAppInstalled() puts to the
 * system.
 */
#include "social/RobinSDK3rdApp.h"

#include "core/Bundle.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "social/RobinSDK.h"
#include "ui/Application.h"

namespace lirvo {

namespace {

// An empty file counts as missing, so the caller moves on to its next candidate.
std::optional<core::Bytes> resourceBytes(const std::string& name) {
    const std::string path = core::Bundle::pathForResource(name, "");
    if (path.empty())
        return std::nullopt;
    std::optional<core::Bytes> bytes = core::FileSystem::readFile(path);
    if (!bytes || bytes->empty())
        return std::nullopt;
    return bytes;
}

std::optional<core::Bytes> iconBytes() {
    core::Value files = core::Bundle::objectForInfoDictionaryKey("CFBundleIconFiles");
    // The nested list is read only when the top-level entry is no array; an empty top-level array
    // leads straight to the fallbacks.
    if (!files.isArray())
        files = core::Bundle::objectForInfoDictionaryKey(
            "CFBundleIcons")["CFBundlePrimaryIcon"]["CFBundleIconFiles"];
    std::optional<core::Bytes> bytes;
    if (files.isArray() && !files.empty()) {
        // Only this one entry is tried: if it is no string or does not load, the other listed
        // names are passed over for the fallbacks.
        const core::Value& name = files.size() >= 2 ? files.at(1) : files.at(0);
        if (name.isString())
            bytes = resourceBytes(name.asString());
    }
    // Testing before loading keeps an icon found above and stops at the first fallback that loads.
    for (const char* fallback : RobinSDK3rdApp::kFallbackIcons) {
        if (bytes)
            break;
        bytes = resourceBytes(fallback);
    }
    return bytes;
}

// A value of another type is treated like an absent key.
std::optional<std::string> appTextFor(const core::Value& dictionary, const char* key) {
    const core::Value& value = dictionary[key];
    if (!value.isString())
        return std::nullopt;
    return value.asString();
}

} // namespace

std::shared_ptr<RobinSDK3rdApp> RobinSDK3rdApp::currentApp() {
    auto app = std::make_shared<RobinSDK3rdApp>();
    const core::Value name = core::Bundle::objectForInfoDictionaryKey("CFBundleDisplayName");
    if (name.isString())
        app->name = name.asString();
    const std::string identifier = core::Bundle::identifier();
    // An empty identifier stays unset, since operator== tells an empty string from none.
    if (!identifier.empty())
        app->bundleID = identifier;
    app->appKey = RobinSDK::registeredAppKey();
    app->iconData = iconBytes();
    return app;
}

std::string RobinSDK3rdApp::callbackSchemeWithAppKey(const std::string& appKey) {
    return std::string(kCallbackSchemePrefix) + appKey + "://";
}

std::optional<std::string> RobinSDK3rdApp::callbackScheme() const {
    if (!appKey)
        return std::nullopt;
    return callbackSchemeWithAppKey(*appKey);
}

bool RobinSDK3rdApp::isAppInstalled() const {
    if (!appKey || appKey->empty()) {
        if (RobinSDK::isDebugMode())
            core::Log::line("RobinSDK3rdApp isAppInstalled appKey 为空，默认返回未安装！");
        return false;
    }
    return ui::Application::shared().canOpenURL(*callbackScheme());
}

bool RobinSDK3rdApp::same(const std::shared_ptr<RobinSDK3rdApp>& a,
                          const std::shared_ptr<RobinSDK3rdApp>& b) {
    // Past this test both pointers can be dereferenced.
    if (!a || !b)
        return !a && !b;
    return a == b || *a == *b;
}

core::Value RobinSDK3rdApp::dictionaryWithApp(const RobinSDK3rdApp& app) {
    core::Value dictionary = core::Value::dictionary();
    if (app.name)
        dictionary.set("name", *app.name);
    if (app.appKey)
        dictionary.set("appKey", *app.appKey);
    if (app.bundleID)
        dictionary.set("bundleID", *app.bundleID);
    if (app.iconData)
        dictionary.set("iconData", *app.iconData);
    return dictionary;
}

// A dictionary without usable entries still gives an app, with its fields unset.
std::shared_ptr<RobinSDK3rdApp> RobinSDK3rdApp::appWithDictionary(const core::Value& dictionary) {
    if (!dictionary.isDictionary())
        return nullptr;
    auto app = std::make_shared<RobinSDK3rdApp>();
    app->name = appTextFor(dictionary, "name");
    app->appKey = appTextFor(dictionary, "appKey");
    app->bundleID = appTextFor(dictionary, "bundleID");
    if (dictionary["iconData"].isData())
        app->iconData = dictionary["iconData"].asData();
    return app;
}

} // namespace lirvo
