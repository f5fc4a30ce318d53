// A sample of an allowed line: the helper itself may spell the rule out.
inline std::string textOrEmpty(const Value& value) {
    return value.isNull() ? std::string() : value.stringValue();
}
