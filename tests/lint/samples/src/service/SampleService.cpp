// Samples for the lint's own test. This file is never compiled.

core::Value encodedWord(const core::Value& value) {
    return value.isNull() ? core::Value() : core::Value(encoding::URLEncodedString(value.description())); // percent-encoded-or-null
}
