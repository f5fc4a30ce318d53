// Samples for the lint's own test. This file is never compiled.

std::string hexDigest(const unsigned char* out, unsigned int length) {
    static const char* digits = "0123456789abcdef"; // hex-writer
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += digits[out[i] >> 4];
        hex += digits[out[i] & 15];
    }
    return hex;
}

std::string upperDigest(const unsigned char* out, unsigned int length) {
    const char table[] = "0123456789ABCDEF"; // hex-writer
    char pair[3];
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", out[i]); // hex-writer
        std::snprintf(pair, sizeof pair, "%02X", out[i]); // hex-writer
        std::snprintf(pair, sizeof pair, "%02hhx", out[i]); // hex-writer
        std::snprintf(pair, sizeof pair, "%.2x", out[i]); // hex-writer
        std::snprintf(pair, sizeof pair, "%2.2X", out[i]); // hex-writer
        std::snprintf(pair, sizeof pair, out[i] < 16 ? "0%x" : "%x", out[i]); // hex-writer
        hex += pair;
    }
    std::ostringstream stream;
    stream << std::hex << std::setw(2) << static_cast<int>(out[0]); // hex-writer
    stream << std::setbase(16) << static_cast<int>(out[1]); // hex-writer
    char digits[2];
    std::to_chars(digits, digits + 2, out[2], 16); // hex-writer
    // A number in hex is a conversion of its own too: a nonce count, an address, a code point.
    std::snprintf(pair, sizeof pair, "%08x", m_nonceCount); // hex-writer
    std::snprintf(pair, sizeof pair, "0x%x", m_address); // hex-writer
    std::snprintf(pair, sizeof pair, "\\u%04x", m_codePoint); // hex-writer
    return hex;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10; // hex-reader
    if (c >= 'A' && c <= 'F')
        return 10 + (c - 'A'); // hex-reader
    return -1;
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); // hex-reader
}

unsigned long chunkSize(const std::string& line) {
    if (std::isxdigit(static_cast<unsigned char>(line[0])) == 0) // hex-reader
        return 0;
    unsigned long size = std::strtoul(line.c_str(), nullptr, 16); // hex-reader
    size += std::stoul(line, nullptr, 16); // hex-reader
    std::from_chars(line.data(), line.data() + line.size(), size, 16); // hex-reader
    std::istringstream(line) >> std::hex >> size; // hex-reader
    std::sscanf(line.c_str(), "%02x", &size); // hex-reader
    return size + (line[1] - 'a') + 10; // hex-reader
}

// A set that validates hexadecimal text is neither a digit table nor a reader.
bool isHexText(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// A letter's case mapped, no digit read.
void lower(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'F')
            c = static_cast<char>(c - 'A' + 'a');
}

std::string basicCredentials(const std::string& text) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"; // base64-codec
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), // base64-codec
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    const int length = EVP_DecodeBlock(decoded, input, size); // base64-codec
    // The alphabet of a URL's safe form is another table: not this rule's.
    static const char urlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    return out;
}

bool writeWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size()); // posix-call
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions); // posix-call
    posix_spawn_file_actions_adddup2(&actions, channel, STDIN_FILENO); // posix-call
    const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, arguments, environ); // posix-call
    // A stream's own write, a socket's send: not the system call on a descriptor by hand.
    stream->write(bytes.data(), bytes.size());
    m_output.write(bytes);
    ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    return true;
}
