#pragma once

#include "core/Value.h"
#include "foundation/http/HTTPRequestDelegate.h"
#include "foundation/http/ProgressDelegate.h"
#include "review/UploadImageDelegate.h"

#include <memory>
#include <mutex>
#include <vector>

namespace lirvo {

class FormDataRequest;

// The process's one sender of hotel-photo lists: each non-empty upload entry
// ("uid", "userKey", "imageData" PNG bytes, "imageName") becomes its own post
// (see `HotelPhotoUpload`), all started at once. The delegate (weak) hears of
// each post's start, success and failure with the entry's position in the
// list; a failure to reach the server also shows its alert.
//
// Made on the first shared() call, under a lock; never destroyed. Answers
// arrive on the main thread.
class UploadImageManager final : public HTTPRequestDelegate,
                                 public ProgressDelegate,
                                 public std::enable_shared_from_this<UploadImageManager> {
    struct Private {};

public:
    // The one manager, made with this delegate on the first call; later calls
    // return it unchanged, delegate and all.
    static std::shared_ptr<UploadImageManager> shared(std::weak_ptr<UploadImageManagerDelegate> delegate);
    static void resetSharedForTesting();

    UploadImageManager(Private, std::weak_ptr<UploadImageManagerDelegate> delegate);
    ~UploadImageManager() override;

    void uploadImages(const core::Value& entries);

    // Posts still running.
    std::size_t runningUploads() const { return m_uploads.size(); }

    void requestStarted(HTTPRequest& request) override;
    void requestFinished(HTTPRequest& request) override;
    void requestFailed(HTTPRequest& request) override;

private:
    struct Upload {
        std::shared_ptr<FormDataRequest> request;
        int tag{0};
    };
    // The tag of a running post, or -1.
    int tagOf(const HTTPRequest& request) const;
    void forget(const HTTPRequest& request);

    std::weak_ptr<UploadImageManagerDelegate> m_delegate;
    std::vector<Upload> m_uploads; // main thread
};

} // namespace lirvo
