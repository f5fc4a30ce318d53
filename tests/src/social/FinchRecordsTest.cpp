/*
 * Checks the archived form of the two record classes from both sides. A record is filled and
 * archived, written to a file in the test's folder, and listed by a Python program that follows
 * the archive's own references to the root object and prints the type and value of its keys. The
 * same bytes then go through KeyedUnarchiver to show that the fields come back. The listing is
 * compared as one string, so the order of the keys matters as well as their names and kinds.
 */
#include "FinchTestSupport.h"

#include "core/KeyedArchiver.h"
#include "core/KeyedUnarchiver.h"
#include "social/AppRegisterInfo.h"
#include "social/AppSettingItem.h"

using core::Bytes;
using namespace lirvo;
using namespace lirvo::testing;

namespace {

using FinchRecordsTest = FinchTest;

// Each archive key of the record's object as plistlib sees it: "int", "bool"
// or "str" (a reference resolved), in the order of the object's keys.
constexpr const char* kKindsProgram = "import plistlib,sys\n"
                                      "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                      "objs = a['$objects']\n"
                                      "o = objs[a['$top']['root'].data]\n"
                                      "print(objs[o['$class'].data]['$classname'])\n"
                                      "for k, v in o.items():\n"
                                      "    if k == '$class': continue\n"
                                      "    if isinstance(v, plistlib.UID): v = objs[v.data]\n"
                                      "    print(k, type(v).__name__, v)\n";

} // namespace

TEST_F(FinchRecordsTest, AnAppSettingItemArchivesEveryKeyWithItsKind) {
    auto item = std::make_shared<AppSettingItem>();
    item->appID = kAppId;
    item->openID = "o_42";
    // The top bit is set on purpose. The unsigned value 2147483649 does not fit a signed 32-bit
    // integer and is archived as 2147483649 - 4294967296 = -2147483647, which the listing below
    // expects.
    item->flag = 0x80000001u;
    item->appAddedByUser = true;
    std::optional<Bytes> data = core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(item));
    ASSERT_TRUE(data);

    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before Python opens it.
    std::ofstream(dir().file("item.archive"), std::ios::binary)
        .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    // The first line is the class name stored in the archive. The flag must be listed as "bool"
    // and not as "int", since plistlib tells the two apart.
    EXPECT_EQ(python(kKindsProgram, dir().file("item.archive")),
              "AppSettingItem\nappID str fn8a2c6e0b4d9f1357\nopenID str o_42\nflag int -2147483647\n"
              "appAddedByUser bool True");

    // The class name is passed as the list of classes allowed for the root, and objectAs then
    // gives the typed pointer. ASSERT_TRUE stops the test before a null result is dereferenced.
    auto back = core::KeyedUnarchiver::unarchivedObjectOfClasses({AppSettingItem::kClassName}, *data)
                    .objectAs<AppSettingItem>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->appID, std::optional<std::string>(kAppId));
    // The negative number in the archive turns back into the same 32 bits, so the unsigned field
    // is unchanged.
    EXPECT_EQ(back->flag, 0x80000001u);
    EXPECT_TRUE(back->appAddedByUser);
}

TEST_F(FinchRecordsTest, AnAppRegisterInfoArchivesEveryKeyWithItsKind) {
    auto info = std::make_shared<AppRegisterInfo>();
    // Archive keys do not simply repeat the field names: this field is stored as "added",
    // appDescription as "description" and appInstallUrl as "appurl". Renaming a field must leave
    // its key alone.
    info->appAddedByUser = true;
    info->appID = kAppId;
    info->appIdentifier = "com.lirvo.client";
    info->appName = "Lirvo";
    info->appName4ZhTw = "訂酒店";
    info->appName4EnUs = "Lirvo Hotels";
    info->appDescription = "订酒店";
    info->appDescription4EnUs = "Hotels";
    info->appDescription4ZhTw = "訂房";
    info->appInstallUrl = "http://store.example/app";
    info->needUpdateInfo = true;
    info->needUpdateWatermark = true;
    info->appInfoVer = 7;
    info->appIconUrl = "http://img.example/icon.png";
    info->appWatermarkUrl = "http://img.example/mark.png";
    info->lastUpdateInfoTime = 1367370000;
    info->lastUpdateWatermarkTime = 1367370001;
    // This is above 2147483647, yet it is listed as a positive 4000000000, unlike the flag of
    // AppSettingItem. The time is therefore archived in a wider integer.
    info->lastUpdateIconTime = 4000000000u;
    info->appTypeList = "1,2";
    info->appDevInfo = "dev";
    info->appInfoFlag = 3;
    info->appUpdateVersion = 12;
    info->isNewApp = true;
    std::optional<Bytes> data = core::KeyedArchiver::archivedDataWithRootObject(core::ArchiveObject(info));
    ASSERT_TRUE(data);

    std::ofstream(dir().file("info.archive"), std::ios::binary)
        .write(reinterpret_cast<const char*>(data->data()), static_cast<std::streamsize>(data->size()));
    // needUpdateIcon and appcanshownew are not set above and still appear, as False: a flag is
    // written even when it is off.
    EXPECT_EQ(python(kKindsProgram, dir().file("info.archive")),
              "AppRegisterInfo\n"
              "added bool True\nappID str fn8a2c6e0b4d9f1357\nappIdentifier str com.lirvo.client\n"
              "appName str Lirvo\nappName4ZhTw str 訂酒店\nappName4EnUs str Lirvo Hotels\n"
              "description str 订酒店\ndescription4EnUs str Hotels\ndescription4ZhTw str 訂房\n"
              "appurl str http://store.example/app\nneedUpdateInfo bool True\nneedUpdateIcon bool False\n"
              "needUpdateWaterMark bool True\nappInfoVer int 7\nappiconurl str http://img.example/icon.png\n"
              "appwatermarkurl str http://img.example/mark.png\nlastUpdateInfoTime int 1367370000\n"
              "lastUpdateWatermarkTime int 1367370001\nlastUpdateIconTime int 4000000000\n"
              "apptypelist str 1,2\nappdevinfo str dev\nappinfoflag int 3\nappupdateversion int 12\n"
              "appcanshownew bool False\nisnewapp bool True");

    auto back = core::KeyedUnarchiver::unarchivedObjectOfClasses({AppRegisterInfo::kClassName}, *data)
                    .objectAs<AppRegisterInfo>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->description(), "{ name:Lirvo appid:fn8a2c6e0b4d9f1357}");
    EXPECT_EQ(back->lastUpdateIconTime, 4000000000u);
    // Text outside ASCII has to survive the round trip unchanged.
    EXPECT_EQ(back->appName4ZhTw, std::optional<std::string>("訂酒店"));
    EXPECT_TRUE(back->needUpdateWatermark);
    EXPECT_FALSE(back->needUpdateIcon);
    // Strings that were not set print as "(null)", so describing an empty record is allowed.
    EXPECT_EQ(AppRegisterInfo().description(), "{ name:(null) appid:(null)}");
}
