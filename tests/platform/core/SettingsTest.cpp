#include "core/Settings.h"
#include "core/Bundle.h"
#include "core/FileSystem.h"
#include "core/Log.h"
#include "core/PropertyList.h"
#include "core/Url.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using core::Bundle;
using core::FileSystem;
using core::Settings;
using core::Value;

TEST(Settings, ShippedHostsAreAbsoluteHttpAddresses) {
    for (const char* key : {"APIHost", "WWWAPIHost", "OpenGatewayHost", "UnionAPIHost", "ImageHost"}) {
        std::string host = Settings::string(key);
        std::optional<core::Url> url = core::Url::parse(host);
        ASSERT_TRUE(url) << key << " = " << host;
        EXPECT_EQ(url->scheme(), "http") << key;
        EXPECT_FALSE(url->host().empty()) << key;
        EXPECT_EQ(url->path(), "") << key << " has no trailing slash";
    }
    EXPECT_EQ(Settings::string("RequestCodeSalt"), "portalkey&*!#@%vbnmq");
    EXPECT_EQ(Settings::string("PictureDigestSuffix"), "TeroMo.kv");
}

TEST(Settings, OverridesWinUntilCleared) {
    EXPECT_EQ(Settings::string("NoSuchKey", "fallback"), "fallback");
    EXPECT_TRUE(Settings::value("NoSuchKey").isNull());

    Settings::setOverride("APIHost", "http://127.0.0.1:18080");
    Settings::setOverride("Port", 8080);
    Settings::setOverride("ImageHost", Value()); // hides the file's value
    EXPECT_EQ(Settings::string("APIHost"), "http://127.0.0.1:18080");
    EXPECT_EQ(Settings::string("Port"), "8080");
    EXPECT_EQ(Settings::value("Port").asInteger(), 8080);
    EXPECT_EQ(Settings::string("ImageHost", "documented"), "documented");

    Settings::clearOverrides();
    EXPECT_EQ(Settings::string("APIHost"), "http://api.lirvo.example");
    EXPECT_EQ(Settings::string("Port", "none"), "none");
}

TEST(Settings, FollowsTheBundleFolderAndSurvivesADamagedFile) {
    support::TempDir bundle;
    FileSystem::setBundleDirectory(bundle.path());
    ASSERT_TRUE(core::PropertyList::writeFile(bundle.file("Settings.plist"),
                                              Value::dictionary({{"APIHost", "http://10.0.0.1"}})));
    EXPECT_EQ(Settings::string("APIHost"), "http://10.0.0.1");

    ASSERT_TRUE(
        FileSystem::writeAtomically(bundle.file("Settings.plist"), core::bytesFromString("<plist><dict>")));
    Settings::reload();
    core::Log::Capture log;
    EXPECT_EQ(Settings::string("APIHost", "http://documented"), "http://documented");
    EXPECT_TRUE(log.contains("Settings.plist is not a dictionary property list"));
    FileSystem::setBundleDirectory("");
    EXPECT_EQ(Settings::string("APIHost"), "http://api.lirvo.example");
}

TEST(Bundle, InfoDictionaryAndResources) {
    EXPECT_EQ(Bundle::identifier(), "com.lirvo.client");
    EXPECT_EQ(Bundle::objectForInfoDictionaryKey("CFBundleName").asString(), "Lirvo");
    Value info = Bundle::infoDictionary();
    info.set("CFBundleIdentifier", "changed by a caller");
    EXPECT_EQ(Bundle::identifier(), "com.lirvo.client") << "callers get their own copy";

    EXPECT_EQ(Bundle::pathForResource("Settings", "plist"),
              FileSystem::bundleDirectory() + "/Settings.plist");
    EXPECT_EQ(Bundle::pathForResource("NoSuchFile", "png"), "");

    support::TempDir bare;
    ASSERT_TRUE(FileSystem::createDirectories(bare.path() + "/Sdk.bundle/images"));
    ASSERT_TRUE(FileSystem::writeAtomically(bare.path() + "/Sdk.bundle/images/icon.png", core::Bytes{1}));
    FileSystem::setBundleDirectory(bare.path());
    EXPECT_EQ(Bundle::identifier(), "") << "a bundle without Info.plist names no identifier";
    EXPECT_EQ(Bundle::pathForResource("Sdk", "bundle"), bare.path() + "/Sdk.bundle");
    EXPECT_EQ(Bundle::pathForResource("icon", "png", "Sdk.bundle/images"),
              bare.path() + "/Sdk.bundle/images/icon.png");
    FileSystem::setBundleDirectory("");
}
