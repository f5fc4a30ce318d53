// Samples for the lint's own test. This file is never compiled.

core::Value encodedWord(const core::Value& value) {
    return value.isNull() ? core::Value() : core::Value(encoding::URLEncodedString(value.description())); // percent-encoded-or-null
}

core::Value encodedName(const core::Value& name) {
    return name.isNull() ? Value{} : Value{lirvo::encoding::URLEncodedString(name.stringValue())}; // percent-encoded-or-null
}

core::Value encodedKeyword(const core::Value& word) {
    return !word.isNull() ? core::Value(encoding::URLEncodedString(word.stringValue())) : core::Value(); // percent-encoded-or-null
}

core::Value encodedCity(const core::Value& city) {
    if (city.isNull()) // percent-encoded-or-null
        return {};
    return core::Value(encoding::URLEncodedString(city.stringValue()));
}

// A missing word sent as empty text is another decision: not the rule.
core::Value encodedOrEmpty(const core::Value& word) {
    return word.isNull() ? core::Value("") : core::Value(encoding::URLEncodedString(word.stringValue()));
}

void SampleService::sendFeedback(const core::Value& dic) {
    addParam("agent_id", dic["agent_id"].isNull() ? Value(Constants::kAgentId) : dic["agent_id"]); // caller-value-or
    const core::Value type = !dic["type"].isNull() ? dic["type"] : core::Value(kAnyType); // caller-value-or
    addParam("os", ReplyFields::valueOr(dic, "os", core::Value("ios")));
    addParam("os", dic.contains("os") ? dic["os"] : core::Value("ios")); // caller-value-or
    // Another key asked than the one read.
    addParam("os", dic.contains("system") ? dic["os"] : core::Value("ios"));
    // Another key's value, or another dictionary's: not the helper written out.
    addParam("city", dic["city"].isNull() ? m_city["id"] : dic["cityid"]);
}
