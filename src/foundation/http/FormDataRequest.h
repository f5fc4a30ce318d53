#pragma once

#include "core/Bytes.h"
#include "core/Url.h"
#include "core/Value.h"
#include "foundation/http/HTTPRequest.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lirvo {

// A request that carries an HTML form: text fields and file parts, each kept
// in the order they were added (a name may occur more than once), sent as an
// "application/x-www-form-urlencoded" body, or as "multipart/form-data" as
// soon as a file is attached. Every call of the web service is made with one.
//
// The request only collects the form and writes the body when it starts;
// sending, time-outs and callbacks are the base request's. Fields and files
// are set on the caller's thread before the request starts: changes made
// afterwards are not sent.
class FormDataRequest : public HTTPRequest {
public:
    static constexpr int kMultipartFormat = 0;
    static constexpr int kURLEncodedFormat = 1;
    static constexpr const char* kBoundaryPrefix = "0xLiRvObOuNdArY-";
    static constexpr const char* kDefaultFileName = "file";

    // One text field: its name and the value's text.
    struct FieldEntry {
        std::string key;
        std::string value;
    };
    // One file part. `data` holds the bytes themselves, or the path of a
    // file whose bytes are read when the body is written.
    struct FileEntry {
        std::string key;
        std::string fileName;
        std::string contentType;
        std::variant<core::Bytes, std::string> data;

        bool isFilePath() const { return std::holds_alternative<std::string>(data); }
    };

    static std::shared_ptr<FormDataRequest> requestWithURL(std::optional<core::Url> url);
    // A text that is not a URL makes a request without one, which fails with
    // code 5 when started.
    static std::shared_ptr<FormDataRequest> requestWithURL(std::string_view url);

    FormDataRequest(ConstructorKey key, std::optional<core::Url> url);

    // ---- fields ----
    // Appends {key, the value's text}. Nothing happens for a missing key or a
    // null value: a form has no way to say "no value", and the text "(null)"
    // would reach the server as if it were one.
    void addPostValue(const core::Value& value, const std::optional<std::string>& key);
    // Removes every field of that name, then adds.
    void setPostValue(const core::Value& value, const std::optional<std::string>& key);

    // ---- files ----
    // A missing content type becomes "application/octet-stream".
    void addData(core::Bytes data, const std::string& fileName, const std::optional<std::string>& contentType,
                 const std::string& key);
    void addData(core::Bytes data, const std::string& key);
    void setData(core::Bytes data, const std::string& fileName, const std::optional<std::string>& contentType,
                 const std::string& key);
    void setData(core::Bytes data, const std::string& key);
    // The file's bytes are read when the body is written. A path where no
    // file is (or a folder) fails the request with code 6; the part is added
    // all the same. A missing file name is the path's last component; a
    // missing content type is the one for the file's extension.
    void addFile(const std::string& path, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void addFile(const std::string& path, const std::string& key);
    void setFile(const std::string& path, const std::optional<std::string>& fileName,
                 const std::optional<std::string>& contentType, const std::string& key);
    void setFile(const std::string& path, const std::string& key);

    // ---- the form ----
    // None until the first field (file) is added.
    std::optional<std::vector<FieldEntry>> postData() const;
    std::optional<std::vector<FileEntry>> fileData() const;
    // kURLEncodedFormat (the default) or kMultipartFormat. A URL-encoded form
    // that holds a file is sent as multipart, and reads kMultipartFormat from
    // then on.
    int postFormat() const { return m_postFormat.load(); }
    void setPostFormat(int format) { m_postFormat = format; }
    // The platform string-encoding number of every text written into the
    // body (UTF-8 by default).
    std::uint32_t stringEncoding() const { return m_stringEncoding.load(); }
    void setStringEncoding(std::uint32_t encoding) { m_stringEncoding = encoding; }

    // ---- body building ----
    void buildPostBody() override;
    // The percent-escaped form of a text in the URL-encoded body: every byte
    // but ASCII letters, digits, "-", "." and "_" becomes "%XX" (a space is
    // "%20", never "+"). Empty when the text cannot be written in the
    // request's encoding.
    std::string encodeURL(std::string_view text) const;

protected:
    void buildURLEncodedPostBody();
    void buildMultipartFormDataPostBody();
    // Appends the text in the request's encoding; false when it cannot be
    // written in it (the request has then failed).
    bool appendPostString(std::string_view text);

    std::shared_ptr<HTTPRequest> makeBlankRequest(std::optional<core::Url> url) const override;
    void copyConfigurationTo(HTTPRequest& copy) const override;

private:
    // A name or file name inside a quoted header parameter: quotes and
    // backslashes are escaped; none when it holds a line break, which would
    // end the part's header.
    static std::optional<std::string> quotedParameter(std::string_view text);

    mutable std::mutex m_formLock; // the two lists
    std::optional<std::vector<FieldEntry>> m_postData;
    std::optional<std::vector<FileEntry>> m_fileData;
    std::atomic<int> m_postFormat{kURLEncodedFormat};
    std::atomic<std::uint32_t> m_stringEncoding{4}; // UTF-8
};

} // namespace lirvo
