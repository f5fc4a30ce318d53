/*
 * Turns a list of photo entries into separate asynchronous form posts and reports their fate to
 * one weakly held delegate. uploadImages builds a post, stores it with its tag and starts it; the
 * request callbacks then find the tag by the request's address. A post stays in m_uploads while it
 * runs and leaves it when it finishes or fails.
 */
#include "review/UploadImageManager.h"

#include "core/ValueText.h"
#include "foundation/http/FormDataRequest.h"
#include "review/HotelPhotoUpload.h"

#include <algorithm>

namespace lirvo {

namespace {

std::mutex g_lock;
std::shared_ptr<UploadImageManager>& sharedSlot() {
    static std::shared_ptr<UploadImageManager> manager;
    return manager;
}

} // namespace

std::shared_ptr<UploadImageManager>
UploadImageManager::shared(std::weak_ptr<UploadImageManagerDelegate> delegate) {
    // The lock covers both the check and the creation, so two threads making the first call cannot
    // each build a manager.
    std::lock_guard lock(g_lock);
    std::shared_ptr<UploadImageManager>& manager = sharedSlot();
    if (!manager)
        manager = std::make_shared<UploadImageManager>(Private{}, std::move(delegate));
    return manager;
}

void UploadImageManager::resetSharedForTesting() {
    std::lock_guard lock(g_lock);
    sharedSlot().reset();
}

UploadImageManager::UploadImageManager(Private, std::weak_ptr<UploadImageManagerDelegate> delegate)
    : m_delegate(std::move(delegate)) {}

UploadImageManager::~UploadImageManager() {
    // Posts still running are cut off from their delegates first, so none calls back into a
    // destroyed manager.
    for (Upload& upload : m_uploads)
        upload.request->clearDelegatesAndCancel();
}

void UploadImageManager::uploadImages(const core::Value& entries) {
    if (!entries.isArray())
        return;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const core::Value& entry = entries.at(i);
        // A skipped entry still uses up its index: in a list of one empty and one full entry, the
        // full one gets tag 1.
        if (!entry.isDictionary() || entry.size() == 0)
            continue;
        const core::Value& data = entry["imageData"];
        std::shared_ptr<FormDataRequest> request = HotelPhotoUpload::makeRequest(
            core::textOrEmpty(entry["uid"]), core::textOrEmpty(entry["userKey"]),
            data.isData() ? data.asData() : core::Bytes(), core::textOrEmpty(entry["imageName"]));
        if (!request)
            continue;
        request->setDelegate(std::static_pointer_cast<HTTPRequestDelegate>(shared_from_this()));
        request->setUploadProgressDelegate(std::static_pointer_cast<ProgressDelegate>(shared_from_this()));
        // Stored before the start, because requestStarted looks the tag up in m_uploads and stays
        // silent when it finds none.
        m_uploads.push_back({request, static_cast<int>(i)});
        request->startAsynchronous();
    }
}

int UploadImageManager::tagOf(const HTTPRequest& request) const {
    for (const Upload& upload : m_uploads) {
        if (upload.request.get() == &request)
            return upload.tag;
    }
    return -1;
}

void UploadImageManager::forget(const HTTPRequest& request) {
    m_uploads.erase(std::remove_if(m_uploads.begin(), m_uploads.end(),
                                   [&](const Upload& upload) { return upload.request.get() == &request; }),
                    m_uploads.end());
}

void UploadImageManager::requestStarted(HTTPRequest& request) {
    const int tag = tagOf(request);
    if (auto delegate = m_delegate.lock(); delegate && tag >= 0)
        delegate->uploadImageStarted(tag);
}

void UploadImageManager::requestFinished(HTTPRequest& request) {
    // Read before forget, after which tagOf would return -1 and the delegate would hear nothing.
    const int tag = tagOf(request);
    // Keeps the manager alive to the end of the method, even if the delegate's reaction drops the
    // last other reference.
    auto keep = shared_from_this();
    switch (HotelPhotoUpload::outcomeOf(request)) {
    case HotelPhotoUpload::Outcome::Success:
        forget(request);
        if (auto delegate = m_delegate.lock(); delegate && tag >= 0)
            delegate->uploadImageFinished(tag);
        break;
    // The post is not forgotten here: requestFailed needs its tag and removes it itself.
    case HotelPhotoUpload::Outcome::Failure:
        requestFailed(request);
        break;
    case HotelPhotoUpload::Outcome::Ignored:
        forget(request);
        break;
    }
}

void UploadImageManager::requestFailed(HTTPRequest& request) {
    const int tag = tagOf(request);
    auto keep = shared_from_this();
    forget(request);
    if (auto delegate = m_delegate.lock(); delegate && tag >= 0)
        delegate->uploadImageFailed(tag);
    HotelPhotoUpload::alertForFailure(request);
}

} // namespace lirvo
