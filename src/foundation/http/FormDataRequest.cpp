/*
 * Collects form fields and files for an HTTP request and writes them into its body, either
 * URL-encoded or as multipart, with the matching Content-Type header. The add methods append and
 * so allow several entries under one key, while the set methods first drop the entries of that
 * key. Both lists are guarded by m_formLock, and the body is built from copies of them, so the
 * lock is not held while the body is written. A form with files goes out as multipart whatever
 * format was chosen. Text that cannot be written fails the request and stops the build.
 */
#include "foundation/http/FormDataRequest.h"

#include "core/PercentEscape.h"
#include "device/Uuid.h"
#include "foundation/http/FileMimeTypes.h"
#include "foundation/http/HTTPRequestError.h"
#include "net/CharsetRegistry.h"

#include <algorithm>
#include <sys/stat.h>

namespace lirvo {

namespace {

// Either character alone counts, since a line break inside a part's header would end that header
// and make the rest of the text a new line of its own.
bool holdsLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// "/tmp/photos/a.png" gives "a.png", and "/tmp/photos/" gives "photos" because trailing slashes
// are cut first. The loop stops at one character, so "/" stays whole and yields an empty name.
std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    std::size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// stat follows symbolic links, so a link to a folder is refused and a dangling link counts as no
// file.
bool isFileAndNotFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace

std::shared_ptr<FormDataRequest> FormDataRequest::requestWithURL(std::optional<core::Url> url) {
    return makeRequest<FormDataRequest>(std::move(url));
}

std::shared_ptr<FormDataRequest> FormDataRequest::requestWithURL(std::string_view url) {
    return requestWithURL(core::Url::parse(url));
}

FormDataRequest::FormDataRequest(ConstructorKey key, std::optional<core::Url> url)
    : HTTPRequest(key, std::move(url)) {}

// ===================================================================
// Fields and files
// ===================================================================

void FormDataRequest::addPostValue(const core::Value& value, const std::optional<std::string>& key) {
    // Leaving before the list is made matters: buildPostBody takes an existing list, even an empty
    // one, as a sign that this request is a form.
    if (!key || value.isNull())
        return;
    std::lock_guard guard(m_formLock);
    if (!m_postData)
        m_postData.emplace();
    // The value becomes text here, so building the body deals with strings only. Fields are sent
    // in the order they were added.
    m_postData->push_back({*key, value.description()});
}

// The new entry goes to the end: with a=1, b=2, a=3, setting a to 4 leaves b=2, a=4. A null value
// removes the key's fields and adds nothing.
void FormDataRequest::setPostValue(const core::Value& value, const std::optional<std::string>& key) {
    if (key) {
        std::lock_guard guard(m_formLock);
        if (m_postData) {
            std::erase_if(*m_postData, [&](const FieldEntry& entry) { return entry.key == *key; });
        }
    }
    addPostValue(value, key);
}

void FormDataRequest::addData(core::Bytes data, const std::string& fileName,
                              const std::optional<std::string>& contentType, const std::string& key) {
    std::lock_guard guard(m_formLock);
    if (!m_fileData)
        m_fileData.emplace();
    // Bytes given here are kept in the entry until the body is built, unlike a file added by path,
    // of which just the path is kept.
    m_fileData->push_back(
        {key, fileName, contentType.value_or(FileMimeTypes::kDefaultMimeType), std::move(data)});
}

void FormDataRequest::addData(core::Bytes data, const std::string& key) {
    addData(std::move(data), kDefaultFileName, std::nullopt, key);
}

void FormDataRequest::setData(core::Bytes data, const std::string& fileName,
                              const std::optional<std::string>& contentType, const std::string& key) {
    {
        // The inner scope gives the lock back before addData takes it again. Only file entries are
        // dropped; a plain field with the same key stays.
        std::lock_guard guard(m_formLock);
        if (m_fileData)
            std::erase_if(*m_fileData, [&](const FileEntry& entry) { return entry.key == key; });
    }
    addData(std::move(data), fileName, contentType, key);
}

void FormDataRequest::setData(core::Bytes data, const std::string& key) {
    setData(std::move(data), kDefaultFileName, std::nullopt, key);
}

void FormDataRequest::addFile(const std::string& path, const std::optional<std::string>& fileName,
                              const std::optional<std::string>& contentType, const std::string& key) {
    if (!isFileAndNotFolder(path)) {
        failWithError(HTTPRequestError::make(HTTPRequestError::kInternalErrorWhileBuildingRequest,
                                             "No file exists at " + path));
    }
    // A type given by the caller wins, then the one found for the path, then the general binary
    // type.
    std::string type;
    if (contentType)
        type = *contentType;
    else
        type = mimeTypeForFileAtPath(path).value_or(FileMimeTypes::kDefaultMimeType);
    std::lock_guard guard(m_formLock);
    if (!m_fileData)
        m_fileData.emplace();
    // Without a name of its own the file is sent under the last component of its path. The
    // contents are not read here, so the file must still be in place when the body is built.
    m_fileData->push_back({key, fileName.value_or(lastPathComponent(path)), type, path});
}

void FormDataRequest::addFile(const std::string& path, const std::string& key) {
    addFile(path, std::nullopt, std::nullopt, key);
}

void FormDataRequest::setFile(const std::string& path, const std::optional<std::string>& fileName,
                              const std::optional<std::string>& contentType, const std::string& key) {
    {
        std::lock_guard guard(m_formLock);
        if (m_fileData)
            std::erase_if(*m_fileData, [&](const FileEntry& entry) { return entry.key == key; });
    }
    addFile(path, fileName, contentType, key);
}

void FormDataRequest::setFile(const std::string& path, const std::string& key) {
    setFile(path, std::nullopt, std::nullopt, key);
}

// Returns a copy taken under the lock, so the caller can walk it while other threads add fields.
// No value means that no field was ever added, which differs from an empty list.
std::optional<std::vector<FormDataRequest::FieldEntry>> FormDataRequest::postData() const {
    std::lock_guard guard(m_formLock);
    return m_postData;
}

std::optional<std::vector<FormDataRequest::FileEntry>> FormDataRequest::fileData() const {
    std::lock_guard guard(m_formLock);
    return m_fileData;
}

// ===================================================================
// The body
// ===================================================================

void FormDataRequest::buildPostBody() {
    // A second call must not append the form to the body again.
    if (haveBuiltPostBody())
        return;
    bool hasFields = false;
    bool hasFiles = false;
    {
        // The lock is held just for these two reads, because fileData() below takes it again.
        std::lock_guard guard(m_formLock);
        hasFields = m_postData.has_value();
        hasFiles = m_fileData.has_value();
    }
    // A request that never got a field or a file keeps whatever body and
    // headers its caller set directly.
    if (!hasFields && !hasFiles) {
        HTTPRequest::buildPostBody();
        return;
    }
    // Has to be set before the first part is appended, so that the whole body takes the same
    // route.
    if (std::optional<std::vector<FileEntry>> files = fileData(); files && !files->empty())
        setShouldStreamPostDataFromDisk(true);
    if (postFormat() == kURLEncodedFormat)
        buildURLEncodedPostBody();
    else
        buildMultipartFormDataPostBody();
    if (complete())
        return; // failed while writing the form
    // The base class runs last, when the whole form has been appended.
    HTTPRequest::buildPostBody();
}

void FormDataRequest::buildURLEncodedPostBody() {
    std::optional<std::vector<FileEntry>> files = fileData();
    if (files && !files->empty()) {
        // URL-encoded pairs have no place for a file's name, type or contents. The format is
        // changed on the request itself, so postFormat() reports multipart from here on.
        setPostFormat(kMultipartFormat);
        buildMultipartFormDataPostBody();
        return;
    }
    addRequestHeader("Content-Type", "application/x-www-form-urlencoded; charset=" +
                                         net::CharsetRegistry::ianaNameForEncoding(stringEncoding()));
    std::vector<FieldEntry> fields = postData().value_or(std::vector<FieldEntry>{});
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Key and value are escaped separately and joined afterwards, so that "=" and "&" inside
        // them cannot be taken for separators: key "a b" with value "1&2" becomes "a%20b=1%262".
        std::string pair = encodeURL(fields[i].key) + "=" + encodeURL(fields[i].value);
        // The "&" goes between pairs and not after the last: a=1 and b=2 are appended as "a=1&"
        // and "b=2".
        if (i + 1 < fields.size())
            pair += "&";
        if (!appendPostString(pair))
            return;
    }
}

void FormDataRequest::buildMultipartFormDataPostBody() {
    std::vector<FieldEntry> fields = postData().value_or(std::vector<FieldEntry>{});
    std::vector<FileEntry> files = fileData().value_or(std::vector<FileEntry>{});

    // Everything that goes into a part's header is checked before a byte is
    // written, so a refused form leaves no half-written body behind.
    auto refuse = [this](const std::string& what) {
        failWithError(HTTPRequestError::make(HTTPRequestError::kInternalErrorWhileBuildingRequest, what));
    };
    // Holds the escaped names in the order of the fields, so fieldNames[i] belongs to fields[i]
    // when the parts are written; fileNames below pairs up with files in the same way.
    std::vector<std::string> fieldNames;
    for (const FieldEntry& field : fields) {
        std::optional<std::string> name = quotedParameter(field.key);
        if (!name)
            return refuse("The form field name \"" + field.key + "\" holds a line break");
        fieldNames.push_back(std::move(*name));
    }
    std::vector<std::pair<std::string, std::string>> fileNames;
    for (const FileEntry& file : files) {
        std::optional<std::string> name = quotedParameter(file.key);
        std::optional<std::string> fileName = quotedParameter(file.fileName);
        if (!name)
            return refuse("The form field name \"" + file.key + "\" holds a line break");
        if (!fileName)
            return refuse("The file name of the form field \"" + file.key + "\" holds a line break");
        if (holdsLineBreak(file.contentType))
            return refuse("The content type of the form field \"" + file.key + "\" holds a line break");
        fileNames.emplace_back(std::move(*name), std::move(*fileName));
    }

    // The boundary must not occur inside a part, which is why each body gets a new one built on a
    // UUID. The header and the body have to use the same text.
    const std::string boundary = kBoundaryPrefix + device::Uuid::createString();
    // The leading line break ends the part before it and belongs to the boundary, not to that
    // part's data.
    const std::string separator = "\r\n--" + boundary + "\r\n";
    addRequestHeader("Content-Type", "multipart/form-data; charset=" +
                                         net::CharsetRegistry::ianaNameForEncoding(stringEncoding()) +
                                         "; boundary=" + boundary);

    // The opening boundary has no line break in front, as nothing comes before it.
    if (!appendPostString("--" + boundary + "\r\n"))
        return;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string part =
            "Content-Disposition: form-data; name=\"" + fieldNames[i] + "\"\r\n\r\n" + fields[i].value;
        // A separator follows a part only when another part comes after it. With two fields and
        // one file, both fields get one and the file gets none, since the closing boundary follows
        // it.
        if (i + 1 < fields.size() || !files.empty())
            part += separator;
        if (!appendPostString(part))
            return;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const FileEntry& file = files[i];
        if (!appendPostString("Content-Disposition: form-data; name=\"" + fileNames[i].first +
                              "\"; filename=\"" + fileNames[i].second +
                              "\"\r\nContent-Type: " + file.contentType + "\r\n\r\n"))
            return;
        // The entry holds either the bytes themselves or the path of a file, depending on whether
        // addData or addFile made it.
        if (const auto* bytes = std::get_if<core::Bytes>(&file.data))
            appendPostData(*bytes);
        else
            appendPostDataFromFile(std::get<std::string>(file.data));
        if (i + 1 < files.size() && !appendPostString(separator))
            return;
    }
    // The two dashes after the boundary mark the end of the form.
    appendPostString("\r\n--" + boundary + "--\r\n");
}

bool FormDataRequest::appendPostString(std::string_view text) {
    const std::uint32_t encoding = stringEncoding();
    // Text is held as UTF-8, so for that encoding its bytes go out unchanged.
    if (encoding == net::StringEncoding::kUTF8) {
        appendPostData(core::bytesFromString(text));
        return true;
    }
    // No result means that the text has characters the chosen encoding lacks. The request is
    // failed here, and false tells the caller to stop appending.
    std::optional<core::Bytes> bytes = net::CharsetRegistry::encode(text, encoding);
    if (!bytes) {
        failWithError(HTTPRequestError::make(HTTPRequestError::kInternalErrorWhileBuildingRequest,
                                             "The form cannot be written in the request's text encoding"));
        return false;
    }
    appendPostData(*bytes);
    return true;
}

// The text is converted to the request's encoding before it is escaped, so the escapes agree with
// the charset named in Content-Type: "é" becomes "%C3%A9" in UTF-8 and "%E9" in ISO-8859-1.
std::string FormDataRequest::encodeURL(std::string_view text) const {
    std::string bytes;
    const std::uint32_t encoding = stringEncoding();
    if (encoding == net::StringEncoding::kUTF8) {
        bytes = text;
    } else {
        std::optional<core::Bytes> converted = net::CharsetRegistry::encode(text, encoding);
        if (!converted)
            return {};
        bytes = core::stringFromBytes(*converted);
    }
    // Everything outside this set is escaped, including "+", "%", "&" and "=". A space is written
    // as "%20", not as "+".
    static constexpr core::PercentEscape::Kept kUnescapedFormBytes =
        core::PercentEscape::Kept::lettersAndDigits().plus("-._");
    return core::PercentEscape::escapeBytes(bytes, kUnescapedFormBytes);
}

// Puts a backslash before each quote and backslash, so the text cannot end the quoted parameter
// early: a"b becomes a\"b. A line break cannot be expressed this way and gives no value.
std::optional<std::string> FormDataRequest::quotedParameter(std::string_view text) {
    if (holdsLineBreak(text))
        return std::nullopt;
    std::string quoted;
    quoted.reserve(text.size());
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// ===================================================================
// Copies
// ===================================================================

std::shared_ptr<HTTPRequest> FormDataRequest::makeBlankRequest(std::optional<core::Url> url) const {
    return makeRequest<FormDataRequest>(std::move(url));
}

void FormDataRequest::copyConfigurationTo(HTTPRequest& copy) const {
    HTTPRequest::copyConfigurationTo(copy);
    // A copy of another request type has no form to fill and keeps just what the base class
    // copied.
    auto* form = dynamic_cast<FormDataRequest*>(&copy);
    if (!form)
        return;
    {
        std::lock_guard guard(m_formLock);
        std::lock_guard copyGuard(form->m_formLock);
        // The lists are copied as they stand, so a field or file added later to one request does
        // not show up in the other.
        form->m_postData = m_postData;
        form->m_fileData = m_fileData;
    }
    form->m_postFormat = m_postFormat.load();
    form->m_stringEncoding = m_stringEncoding.load();
    form->setRequestMethod(requestMethod());
}

} // namespace lirvo
