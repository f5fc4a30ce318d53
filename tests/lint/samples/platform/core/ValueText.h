// Samples of allowed lines: the helper itself may spell the rule out, saying so.
inline std::string textOrEmpty(const Value& value) {
    return value.isNull() ? std::string() : value.stringValue(); // lint allows null-to-text: the helper itself
}

inline std::string textOrEmptyWithSuffix(const Value& value, std::string_view suffix) {
    // lint allows null-to-text: the helper itself
    return value.isNull() ? std::string() : value.stringValue() + std::string(suffix);
}
