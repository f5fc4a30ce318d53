#pragma once

#include "core/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lirvo {

class KiteApiAdItem;
class KiteApiMessage;
class KitePluginMetadata;

// What the Kite share keeps: the application's Kite scheme, app id and open
// id, and which board holds what. The large data of a share goes to the
// general pasteboard when the installed Kite answers to
// "mkiteopensdkapiV2://" (replacing what the user copied), else to its named
// board. Main thread only.
class KiteApiDatastore final {
public:
    static constexpr const char* kRegisterBoard = "com.heron.mkite.api.registerAppPlugin";
    static constexpr const char* kAdItemsBoard = "com.heron.mkite.api.aditems";
    static constexpr const char* kApiMessageBoard = "com.heron.mkite.api.apiMessage";
    static constexpr const char* kApiLargeDataBoard = "com.heron.mkite.api.apiLargeData";
    static constexpr const char* kGeneralBoardProbe = "mkiteopensdkapiV2://";

    static KiteApiDatastore& instance();

    std::optional<std::string> scheme;
    std::optional<std::string> appId;
    std::optional<std::string> openId;

    // 0, or -1 for no record or no board. The first record of the same
    // bundle identifier is replaced in place, else the record is appended.
    int registerWithMetadata(const std::shared_ptr<KitePluginMetadata>& record);
    // The records on the registration board (null where one does not read).
    std::vector<std::shared_ptr<KitePluginMetadata>> registeredPlugins() const;

    int setAdItemArray(const std::vector<std::shared_ptr<KiteApiAdItem>>& items);
    std::optional<std::vector<std::shared_ptr<KiteApiAdItem>>> getAdItemArray() const;

    // Null clears.
    int setApiMessage(const std::shared_ptr<KiteApiMessage>& message);
    std::shared_ptr<KiteApiMessage> getApiMessage() const;
    void clearApiMessage();

    // A dictionary of "previewimagedata" and "file_data"; null clears both boards.
    int setApiLargeData(const std::optional<core::Value>& dictionary);
    core::Value getApiLargeData() const;
    core::Value getApiLargeDataByGeneralPastboard() const;
    void clearApiLargeData();

    static bool isKiteSupportApiGeneralPastboard();

    // Forgets scheme, app id and open id.
    void resetForTesting();
};

} // namespace lirvo
