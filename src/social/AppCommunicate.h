#pragma once

#include "core/Bytes.h"
#include "core/Value.h"
#include "device/Pasteboard.h"
#include "social/AppCommunicateData.h"

#include <memory>
#include <optional>
#include <string>

namespace lirvo {

// The pasteboards command dictionaries travel on: "finch_data" and
// "finch_file" before system 7, the general pasteboard from system 7 on.
// Every item is stored under the type "content". A read empties the item, so
// each command is read once. Main thread only.
class AppCommunicate final {
public:
    AppCommunicate() = delete;

    static constexpr const char* kContentType = "content";

    static std::string getDataPasteboardName() { return "finch_data"; }
    static std::string getFilePasteboardName() { return "finch_file"; }
    static std::shared_ptr<device::Pasteboard> getDataPasteboard();
    static std::shared_ptr<device::Pasteboard> getFilePasteboard();
    static std::shared_ptr<device::Pasteboard> getDataPasteboardForiOS7Plus();

    static core::Value propertyListForAllApp();
    static core::Value propertyListForAllAppForiOS7Plus();
    static core::Value propertyListForAppID(const std::string& appId);
    static core::Value propertyListForAppIDForiOS7Plus(const std::string& appId);
    static bool setPropertyList(const core::Value& propertList, const std::string& appId);
    static bool setPropertyListForiOS7Plus(const core::Value& propertList, const std::string& appId);
    static void setFileData(const std::optional<core::Bytes>& data, const std::string& appId);
    static std::optional<core::Bytes> fileDataForAppID(const std::string& appId);

    static bool setAppCommunicateData(const AppCommunicateData* data,
                                      const std::optional<std::string>& appId);
    static std::unique_ptr<AppCommunicateData>
    appCommunicateDataForAppID(const std::optional<std::string>& appId);

private:
    static core::Value takeAll(const std::shared_ptr<device::Pasteboard>& board);
    static std::unique_ptr<AppCommunicateData> readFrom(const std::shared_ptr<device::Pasteboard>& board,
                                                        const std::string& appId, bool iOS7);
};

} // namespace lirvo
