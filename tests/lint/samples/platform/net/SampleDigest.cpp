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

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10; // hex-reader
    return -1;
}
