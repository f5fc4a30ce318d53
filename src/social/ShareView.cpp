/*
 * Lays out the share panel and routes a press on a channel button to Robin, Finch, Kite, the SMS
 * composer or the mail composer, using the title, content, link and picture set beforehand.
 * Answers from Robin and Finch arrive later through the callback methods, and those worth telling
 * end up as alerts. The Finch target is kept in m_scene, which a press on a Finch channel
 * overwrites and the fixed Finch messages reuse. Those messages are built by file-local helpers
 * and go out either as a new request or as a response to Finch.
 */
#include "social/ShareView.h"

#include "connect/KiteApiInterface.h"
#include "connect/KiteApiNewsObject.h"
#include "connect/KiteApiTextObject.h"
#include "connect/KiteBaseReq.h"
#include "connect/KiteSendResult.h"
#include "connect/sdkCall.h"
#include "core/Bundle.h"
#include "core/Clock.h"
#include "core/DateFormat.h"
#include "core/FileSystem.h"
#include "core/NotificationCenter.h"
#include "core/RandomSource.h"
#include "core/Value.h"
#include "social/FNApi.h"
#include "social/FNAppExtendObject.h"
#include "social/FNEmoticonObject.h"
#include "social/FNImageObject.h"
#include "social/FNMediaMessage.h"
#include "social/FNMusicObject.h"
#include "social/FNVideoObject.h"
#include "social/FNWebpageObject.h"
#include "social/GetMessageFromFNReq.h"
#include "social/GetMessageFromFNResp.h"
#include "social/RBAuthorizeResponse.h"
#include "social/RBMessageObject.h"
#include "social/RBSendMessageToRobinRequest.h"
#include "social/RBSendMessageToRobinResponse.h"
#include "social/RobinSDK.h"
#include "social/SendMessageToFNReq.h"
#include "social/SendMessageToFNResp.h"
#include "social/ShareButton.h"
#include "social/ShareEmailAction.h"
#include "social/ShareSMSAction.h"
#include "social/ShareViewDelegate.h"
#include "social/ShowMessageFromFNReq.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/ImageRepresentation.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

#include <cstdio>

namespace lirvo {

namespace {

struct ChannelLook {
    const char* icon;
    const char* label;
};

// The position is the channel index, so the order must match the Channel enum: entry 4 is the SMS
// button because kSMS is 4. The constructor gives button i both the look at i and the index i.
constexpr ChannelLook kChannels[ShareView::kChannelCount] = {
    {"sns_icon_1.png", "云雀知更"}, {"sns_icon_22.png", "雀信好友"}, {"sns_icon_23.png", "朋友圈"},
    {"sns_icon_24.png", "Kite"},    {"sns_icon_19.png", "短信"},     {"sns_icon_18.png", "E-MAIL"},
};

// The texts of the further Finch messages.
constexpr const char* kFixedTitle = "标题";
constexpr const char* kFixedDescription = "描述";
// 100 x 1024 bytes, the size of the zero-filled payload in appMessage.
constexpr std::size_t kAppFileBytes = 102400;

// A web authorisation's user info is the page's answer, token included:
// shown without it.
core::Value withoutTokens(const core::Value& userInfo) {
    if (!userInfo.isDictionary())
        return userInfo;
    // Built as a new dictionary, so the response's own user info keeps its entries: {"uid": 5,
    // "access_token": "t"} is shown as {"uid": 5}.
    core::Value shown = core::Value::dictionary();
    for (const auto& [key, value] : userInfo.entries()) {
        if (key != "access_token" && key != "refresh_token")
            shown.set(key, value);
    }
    return shown;
}

// Keeps an absent text apart from an empty one in an alert: the first reads "(null)", the second
// shows nothing.
std::string orNull(const std::optional<std::string>& text) {
    return text ? *text : std::string("(null)");
}

// The bytes of a resource file of the bundle; none when it is missing.
std::optional<core::Bytes> resourceBytes(const std::string& name, const std::string& type) {
    const std::string path = core::Bundle::pathForResource(name, type);
    if (path.empty())
        return std::nullopt;
    return core::FileSystem::readFile(path);
}

// The part that the news, music, video and app messages have in common; the caller still has to
// set the media object.
std::shared_ptr<FNMediaMessage> fixedMessage(const char* thumbnail) {
    auto message = FNMediaMessage::message();
    message->title = kFixedTitle;
    message->description = kFixedDescription;
    message->setThumbImage(ui::Image::imageNamed(thumbnail));
    return message;
}

// The file's bytes go in as they are, without decoding and encoding again. A missing file yields
// no bytes, yet the message is still built.
std::shared_ptr<FNMediaMessage> imageMessage(const char* name, const char* type, const char* thumbnail) {
    auto message = FNMediaMessage::message();
    message->setThumbImage(ui::Image::imageNamed(thumbnail));
    auto object = FNImageObject::object();
    object->imageData = resourceBytes(name, type);
    message->mediaObject = object;
    return message;
}

// Same steps as imageMessage, but the bytes go into an emoticon object. Taking the raw file keeps
// every frame of a GIF, which a decoded still picture would lose.
std::shared_ptr<FNMediaMessage> emoticonMessage(const char* name, const char* type, const char* thumbnail) {
    auto message = FNMediaMessage::message();
    message->setThumbImage(ui::Image::imageNamed(thumbnail));
    auto object = FNEmoticonObject::object();
    object->emoticonData = resourceBytes(name, type);
    message->mediaObject = object;
    return message;
}

std::shared_ptr<FNMediaMessage> newsMessage() {
    auto message = fixedMessage("res2.jpg");
    auto page = FNWebpageObject::object();
    page->webpageUrl = "URL";
    message->mediaObject = page;
    return message;
}

// The send form passes true and sets both addresses; the answer form passes false and sets
// musicUrl alone.
std::shared_ptr<FNMediaMessage> musicMessage(bool withDataUrl) {
    auto message = fixedMessage("res3.jpg");
    auto music = FNMusicObject::object();
    music->musicUrl = "url";
    if (withDataUrl)
        music->musicDataUrl = "url";
    message->mediaObject = music;
    return message;
}

std::shared_ptr<FNMediaMessage> videoMessage() {
    auto message = fixedMessage("res2.jpg");
    auto video = FNVideoObject::object();
    video->videoUrl = "url";
    message->mediaObject = video;
    return message;
}

// The zero-filled payload is part of both forms, while url is set for the send form only.
std::shared_ptr<FNMediaMessage> appMessage(bool withUrl) {
    auto message = fixedMessage("res2.jpg");
    auto app = FNAppExtendObject::object();
    app->extInfo = "XML";
    app->fileData = core::Bytes(kAppFileBytes, 0);
    if (withUrl)
        app->url = "URL";
    message->mediaObject = app;
    return message;
}

} // namespace

ShareView::ShareView(const ui::Rect& frame)
    : ui::View(frame) {
    setUserInteractionEnabled(true);
    m_scene = 0;

    // The width follows the frame but the height is fixed: in a panel of kPanelHeight, 246 - 225 =
    // 21 points at the bottom stay without background.
    auto background = std::make_shared<ui::ImageView>(ui::Rect{0, 0, frame.width(), kBackgroundHeight});
    background->setImage(ui::Image::imageNamed("pop_window_bg.png"));
    addSubview(background);

    // The panel owns its buttons, so their actions may hold it by address.
    m_cancelButton = std::make_shared<ui::Button>(ui::Rect{5, 5, 44, 44});
    m_cancelButton->setBackgroundImage(ui::Image::imageNamed("pop_window_cancel.png"),
                                       ui::controlState::kNormal);
    m_cancelButton->addAction(
        "cancelButtonClicked:", [this](ui::Control&, const ui::Event*) { cancelButtonClicked(); },
        ui::controlEvent::kTouchUpInside);
    addSubview(m_cancelButton);

    auto title = std::make_shared<ui::Label>(ui::Rect{50, 6, 220, 44});
    title->setBackgroundColor(ui::Color::clearColor());
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::systemFontOfSize(15));
    title->setText(kTitle);
    addSubview(title);

    // Four buttons to a row, columns 80 points apart from x 10 and rows 85 apart from y 65. Button
    // 5 has column 5 % 4 = 1 and row 5 / 4 = 1, so it lands at x 90, y 150. The row relies on
    // integer division.
    for (int i = 0; i < kChannelCount; ++i) {
        auto button = std::make_shared<ShareButton>(
            ui::Rect{10.0 + 80 * (i % 4), 65.0 + 85 * (i / 4), ShareButton::kSize, ShareButton::kSize});
        button->iconView()->setImage(ui::Image::imageNamed(kChannels[i].icon));
        button->titleLabel()->setText(kChannels[i].label);
        // shareButtonClicked picks the channel by this index alone; left at its default of 0, the
        // button would share through Robin.
        button->setIndex(i);
        button->addAction(
            "shareButtonClicked:",
            [this](ui::Control& sender, const ui::Event*) {
                // The action receives a plain Control, and the cast gets back the button that
                // carries the index. A sender of another type is ignored.
                if (auto* pressed = dynamic_cast<ShareButton*>(&sender))
                    shareButtonClicked(*pressed);
            },
            ui::controlEvent::kTouchUpInside);
        addSubview(button);
        m_buttons[static_cast<std::size_t>(i)] = button;
    }
}

// ===================================================================
// Buttons

void ShareView::cancelButtonClicked() {
    // The locked pointer keeps the screen alive while closePicker runs; when the screen is already
    // gone the press has no effect.
    if (auto delegate = m_delegate.lock())
        delegate->closePicker(*this);
}

void ShareView::shareButtonClicked(const ShareButton& button) {
    shareThroughChannel(button.index());
}

// The two Finch channels share one path and differ only in the scene they pass, 0 or 1.
void ShareView::shareThroughChannel(int index) {
    switch (index) {
    case kRobin:
        shareToRobin();
        break;
    case kFinchFriend:
        shareToFinch(0);
        break;
    case kFinchMoments:
        shareToFinch(1);
        break;
    case kKite:
        shareToKite();
        break;
    case kSMS:
        shareBySMS();
        break;
    case kEmail:
        shareByEmail();
        break;
    default:
        break;
    }
}

void ShareView::shareToRobin() {
    if (!RobinSDK::isRobinAppInstalled()) {
        alert(std::nullopt, kRobinMissing, "OK", false);
        return;
    }
    auto message = RBMessageObject::message();
    // Robin gets the content only; title, link and picture are not part of this message.
    message->text = m_content;
    auto request = RBSendMessageToRobinRequest::requestWithMessage(message);
    // These entries are fixed and do not depend on what the screen shares.
    request->setUserInfo(core::Value::dictionary({
        {"ShareMessageFrom", core::Value("ViewController")},
        {"Other_Info_1", core::Value(std::int64_t{123})},
        {"Other_Info_2", core::Value::array({core::Value("obj1"), core::Value("obj2")})},
        {"Other_Info_3",
         core::Value::dictionary({{"key1", core::Value("obj1")}, {"key2", core::Value("obj2")}})},
    }));
    // A missing app has already been answered with the panel's own alert above, so the SDK is told
    // not to open an install page as well.
    request->shouldOpenRobinAppInstallPageIfNotInstalled = false;
    RobinSDK::sendRequest(request);
}

void ShareView::shareToFinch(int scene) {
    if (!FNApi::isFNAppInstalled()) {
        alert(std::nullopt, kFinchMissing, "OK", false);
        return;
    }
    // Stays set after the send, so sendMedia and sendTextContent go to the same target until
    // changeScene or another press on a Finch channel.
    m_scene = scene;
    SendMessageToFNReq request;
    request.scene = m_scene;
    // The link decides the form: without one only the content goes out, as plain text; with one,
    // title, content and picture describe the linked page. bText has to agree with the field that
    // is filled, text for true and message for false.
    if (m_link.empty()) {
        request.bText = true;
        request.text = m_content;
    } else {
        auto message = FNMediaMessage::message();
        message->title = m_title;
        message->description = m_content;
        message->setThumbImage(m_image);
        auto page = FNWebpageObject::object();
        page->webpageUrl = m_link;
        message->mediaObject = page;
        request.bText = false;
        request.message = message;
    }
    // The request lives on this stack frame, so the pointer must not be used after sendReq has
    // returned.
    FNApi::sendReq(&request);
}

void ShareView::shareBySMS() {
    auto action = ShareSMSAction::create();
    action->setRootViewController(m_rootViewController);
    // The string becomes the text alternative of ShareObject, so title, link and picture do not
    // reach the SMS.
    action->sendAction(m_content);
}

void ShareView::shareByEmail() {
    auto action = ShareEmailAction::create();
    action->setTitle(m_title);
    action->setRootViewController(m_rootViewController);
    // The result is not needed here, since the action itself shows the notice when no mail account
    // is set up.
    action->sendAction(m_content);
}

// ===================================================================
// Alerts

std::shared_ptr<ui::AlertViewDelegate> ShareView::selfAsAlertDelegate() {
    // The cast goes down to ShareView because the AlertViewDelegate base is reached through that
    // type, not through ui::View.
    return std::static_pointer_cast<ShareView>(sharedView());
}

void ShareView::alert(const std::optional<std::string>& title, const std::string& message,
                      const std::string& button, bool panelAsDelegate) {
    // Stays empty unless the panel is to be the delegate. Being weak, the pointer does not extend
    // the panel's life.
    std::weak_ptr<ui::AlertViewDelegate> delegate;
    if (panelAsDelegate)
        delegate = selfAsAlertDelegate();
    ui::AlertView::create(title, message, delegate, button)->show();
}

// ===================================================================
// Kite

void ShareView::shareToKite() {
    // Making the bridge makes the login facade, whose creation registers the
    // app id and scheme with the Kite share interface: the send below relies on it.
    std::shared_ptr<sdkCall> bridge = sdkCall::getinstance();
    // The stored address is only compared, never dereferenced. The first press finds nullptr and
    // subscribes, and later presses with the same bridge skip this block.
    if (m_kiteBridge != bridge.get()) {
        // One subscription per bridge, however often Kite is pressed; the
        // panel has nothing to do with a login, so both are ignored.
        m_kiteBridge = bridge.get();
        // Dropping the old observers first keeps the count at two when the bridge has changed.
        m_kiteLoginObservers.clear();
        for (const char* name : {sdkCall::kLoginSuccessed, sdkCall::kLoginFailed})
            m_kiteLoginObservers.push_back(core::NotificationCenter::defaultCenter().addObserver(
                name, bridge.get(), [](const core::Notification&) {}));
    }
    KiteApiObjectPtr object;
    if (!m_link.empty()) {
        // Without a picture this stays empty, and the link is sent without a preview.
        std::optional<core::Bytes> preview;
        if (m_image)
            preview = ui::ImageRepresentation::JPEGRepresentation(m_image, kKiteImageQuality);
        object = KiteApiNewsObject::objectWithURL(m_link, m_title, m_content, std::move(preview));
    } else {
        object = KiteApiTextObject::objectWithText(m_content);
    }
    // The result code is available as soon as sendReq returns and is alerted on at once, whereas
    // failures of Robin and Finch arrive later in a response callback.
    handleSendResult(KiteApiInterface::sendReq(SendMessageToKiteReq::reqWithContent(std::move(object))));
}

void ShareView::handleSendResult(int code) {
    const char* message = nullptr;
    switch (code) {
    case kKiteSendNotHandedOver:
        message = kKiteSendFailed;
        break;
    case kKiteSendNotInstalled:
        message = kKiteMissing;
        break;
    case kKiteSendUnsupported:
        message = kKiteUnsupported;
        break;
    // Three different codes lead to one text, so the alert does not tell them apart.
    case kKiteSendIllegalMessageType:
    case kKiteSendNoPayload:
    case kKiteSendIllegalPayload:
        message = kKiteBadParameters;
        break;
    case kKiteSendNotRegistered:
        message = kKiteNotRegistered;
        break;
    default: // 0, 7 and any other code: nothing to tell
        // Returning instead of breaking keeps a null message away from the alert below: each case
        // that gets there has set a text.
        return;
    }
    ui::AlertView::create(std::string(kKiteAlertTitle), message, {}, std::string(kKiteAlertButton))->show();
}

// ===================================================================
// Answers

void ShareView::didReceiveRobinRequest(const std::shared_ptr<RBBaseRequest>& /*request*/) {}

void ShareView::didReceiveRobinResponse(const std::shared_ptr<RBBaseResponse>& response) {
    if (!response)
        return;
    // Send answers end here whether they succeeded or not, and only a negative status is
    // announced; zero or above stays silent. What follows is for authorisation answers.
    if (dynamic_cast<const RBSendMessageToRobinResponse*>(response.get())) {
        if (response->statusCode < 0)
            alert(std::nullopt, kRobinFailed, "OK", false);
        return;
    }
    if (const auto* authorize = dynamic_cast<const RBAuthorizeResponse*>(response.get())) {
        // Such an answer can come from any app through the URL entry: the
        // token is never shown.
        char status[32];
        // The cast gives %d the int it expects. The longest 32-bit value, -2147483648, takes 11
        // characters and the terminator, so 32 bytes are enough.
        std::snprintf(status, sizeof status, "%d", static_cast<int>(authorize->statusCode));
        const std::string message =
            std::string("响应状态: ") + status + "\nresponse.userId: " + orNull(authorize->userID) +
            "\n响应UserInfo数据: " + withoutTokens(response->userInfo()).description() +
            "\n原请求UserInfo数据: " + response->requestUserInfo.description();
        alert(std::string(kAuthorizeTitle), message, "确定", false);
    }
}

void ShareView::onResp(const std::shared_ptr<BaseResp>& response) {
    // A dynamic_cast of a null pointer gives null, so a missing response stops at the first test
    // and errCode is not read.
    if (dynamic_cast<const SendMessageToFNResp*>(response.get()) && response->errCode < 0)
        alert(std::nullopt, kFinchFailed, "OK", true);
}

void ShareView::onReq(const std::shared_ptr<BaseReq>& request) {
    // Only a request to show a message is acted on; a null request or one of another type passes
    // without effect.
    if (const auto* show = dynamic_cast<const ShowMessageFromFNReq*>(request.get()))
        onShowMediaMessage(show->message);
}

void ShareView::onShowMediaMessage(const std::shared_ptr<FNMediaMessage>& message) {
    viewContent(message);
}

void ShareView::viewContent(const std::shared_ptr<FNMediaMessage>& message) {
    // All parts start out absent, so a null message still gives an alert, with "(null)" for the
    // three texts and 0 bytes for the thumbnail.
    std::optional<std::string> title, description, extInfo;
    std::size_t thumbBytes = 0;
    if (message) {
        title = message->title;
        description = message->description;
        // Only an app object has extInfo; for a page or a picture this part reads "(null)".
        if (const auto* app = dynamic_cast<const FNAppExtendObject*>(message->mediaObject.get()))
            extInfo = app->extInfo;
        if (message->thumbData)
            thumbBytes = message->thumbData->size();
    }
    const std::string text = "标题：" + orNull(title) + " \n内容：" + orNull(description) + " \n附带信息：" +
                             orNull(extInfo) + " \n缩略图:" + std::to_string(thumbBytes) + " bytes\n\n";
    alert(std::string(kFromFinchTitle), text, "OK", true);
}

// ===================================================================
// The further Finch messages

std::string ShareView::randIdentifier() {
    // The time gives 12 digits down to the second and 6 of its fraction, so the whole identifier
    // has 1 + 18 + 5 = 24 characters.
    std::string identifier = "F" + core::dates::format(core::Clock::now(), "yyMMddHHmmssSSSSSS");
    // Drawing digit by digit keeps leading zeros: 0, 0, 0, 4, 2 adds "00042", where a single
    // number would add "42" and change the length.
    for (int i = 0; i < 5; ++i)
        identifier += static_cast<char>('0' + core::RandomSource::uniform(10));
    return identifier;
}

// Reads m_scene at the moment of sending, so a change of scene affects later messages only. As in
// shareToFinch, the request is a local that ends with this call.
void ShareView::sendMedia(const std::shared_ptr<FNMediaMessage>& message) {
    SendMessageToFNReq request;
    request.bText = false;
    request.message = message;
    request.scene = m_scene;
    FNApi::sendReq(&request);
}

// Sets no scene, so changeScene has no influence on the answer forms.
void ShareView::respondMedia(const std::shared_ptr<FNMediaMessage>& message) {
    GetMessageFromFNResp response;
    response.bText = false;
    response.message = message;
    FNApi::sendResp(&response);
}

void ShareView::sendImageContent() {
    sendMedia(imageMessage("res1", "jpg", "res1thumb.png"));
}
void ShareView::sendNewsContent() {
    sendMedia(newsMessage());
}
void ShareView::sendMusicContent() {
    sendMedia(musicMessage(true));
}
void ShareView::sendVideoContent() {
    sendMedia(videoMessage());
}
void ShareView::sendAppContent() {
    sendMedia(appMessage(true));
}
void ShareView::sendNonGifContent() {
    // The same file and thumbnail as in sendImageContent, wrapped as an emoticon instead of an
    // image.
    sendMedia(emoticonMessage("res1", "jpg", "res1thumb.png"));
}
void ShareView::sendGifContent() {
    sendMedia(emoticonMessage("res6", "gif", "res6thumb.png"));
}
// Does not touch m_content: the text comes from the caller, and only the target is taken from the
// panel.
void ShareView::sendTextContent(const std::string& text) {
    SendMessageToFNReq request;
    request.bText = true;
    request.text = text;
    request.scene = m_scene;
    FNApi::sendReq(&request);
}

void ShareView::RespImageContent() {
    // The picture serves as its own thumbnail here, unlike res1, which has a separate one.
    respondMedia(imageMessage("res2", "jpg", "res2.jpg"));
}
void ShareView::RespNewsContent() {
    respondMedia(newsMessage());
}
void ShareView::RespMusicContent() {
    respondMedia(musicMessage(false));
}
void ShareView::RespVideoContent() {
    respondMedia(videoMessage());
}
void ShareView::RespAppContent() {
    respondMedia(appMessage(false));
}
void ShareView::RespNonGifContent() {
    respondMedia(emoticonMessage("res1", "jpg", "res1thumb.png"));
}
void ShareView::RespGifContent() {
    respondMedia(emoticonMessage("res6", "gif", "res6thumb.png"));
}
// The text counterpart of respondMedia: bText is true and the message field stays unset.
void ShareView::RespTextContent(const std::string& text) {
    GetMessageFromFNResp response;
    response.bText = true;
    response.text = text;
    FNApi::sendResp(&response);
}
void ShareView::RespEmoticonContent() {
    // Differs from RespNonGifContent only in the file: res2, again used as its own thumbnail.
    respondMedia(emoticonMessage("res2", "jpg", "res2.jpg"));
}

// The outcome is shown as a digit, so true ends the text with 1 and false with 0.
void ShareView::onSentTextMessage(bool sent) {
    alert(std::string(kSendResultTitle), "发送文本消息结果:" + std::to_string(sent ? 1 : 0), "OK", false);
}

void ShareView::onSentMediaMessage(bool sent) {
    alert(std::string(kSendResultTitle), "发送媒体消息结果:" + std::to_string(sent ? 1 : 0), "OK", false);
}

} // namespace lirvo
