// Samples for the lint's own test: the spellings of the rules a person would plausibly write beside
// those of the other samples, each marked, and the look-alikes each rule must leave alone, unmarked.
// This file is never compiled.

void SampleSpellings::showName(const core::Value& name, const core::Value& price) {
    std::string text;
    if (name.isNull()) text = ""; else text = name.stringValue(); // null-to-text
    if (!name.isNull()) { text = name.stringValue(); } else { text = std::string(); } // null-to-text
    m_nameLabel->setText((name.isNull()) ? "" : name.stringValue()); // null-to-text
    m_nameLabel->setText(!(name.isNull()) ? name.stringValue() : ""); // null-to-text
    // A unit that shows alone is no text of the value; a default of its own neither.
    m_unitLabel->setText(price.isNull() ? "" : "¥");
    if (name.isNull()) text = "无"; else text = name.stringValue();
}

bool SampleSpellings::isSeven() {
    int major = 0;
    std::sscanf(device::DeviceFacts::systemVersion().c_str(), "%d", &major); // system-version
    const std::string version = device::DeviceFacts::systemVersion();
    if (version.substr(0,2)=="7.") // system-version
        return true;
    // A date's day read by a decimal sscanf is no version, nor a prefix of another text.
    std::sscanf(m_date.c_str(), "%d-%d-%d", &year, &month, &day);
    return m_phone.substr(0, 3) == "138";
}

void SampleSpellings::layout() {
    const bool seven = ui::SystemLook::isSevenOrLater();
    double top = 44;
    if (seven) top += 20; // content-top
    if (ui::SystemLook::isSevenOrLater()) { m_bar.y += 20.0f; } // content-top
    m_list->setFrame(ui::Rect{0, seven ? 64 : 44, width(), 300}); // content-top
    // Another condition that says "seven" only in part, a size, a height.
    const double dayWidth = showsSevenDays ? 45 : 65;
    const double titleSize = seven ? 30 : 10;
    const double age = m_seventeen ? 37 : 17;
    double contentHeight = 460;
    if (seven) contentHeight += 20;
    m_badge->setWidth(seven ? 40 : 20);
}

std::string SampleSpellings::digits(unsigned n, std::uint8_t byte, std::string out) {
    char digit = 'a' + (n - 10); // hex-writer
    digit = static_cast<char>(n - 10 + 'a'); // hex-writer
    std::snprintf(pair, sizeof pair, "%02" PRIx8, byte); // hex-writer
    std::format_to(std::back_inserter(out), "{:02x}", byte); // hex-writer
    out += std::format("{:X}", n); // hex-writer
    stream << std::hex << n; // hex-writer
    switch (n) {
    case 10: return 'a'; // hex-writer
    case 11: return 'b'; // hex-writer
    }
    // A log line in hex, a set of digits a text is checked against, a decimal format, a width.
    log << std::hex << m_fd;
    core::Log::info() << std::hex << m_fd;
    const bool hex = out.find_first_not_of("0123456789abcdef") == std::string::npos;
    out += std::format("{:02d}", n);
    out += std::format("{:>8}", m_name);
    return out;
}

unsigned long SampleSpellings::read(const char* s, char c) {
    unsigned long value = std::strtoul(s, nullptr, 0x10); // hex-reader
    value += std::strtol(s, nullptr, 0); // hex-reader
    std::sscanf(s, "%" SCNx32, &value); // hex-reader
    switch (c) {
    case 'a': case 'A': return 10; // hex-reader
    case 'b': return 11; // hex-reader
    }
    // Decimal: base 10, a number's own reader.
    value += std::strtoul(s, nullptr, 10);
    return value + std::stoi(s);
}

int SampleSpellings::sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26; // base64-codec
    if (c >= '0' && c <= '9') return c - '0' + 52; // base64-codec
    if (c == '+') return 62; // base64-codec
    if (c == '/') return 63; // base64-codec
    return -1;
}

char SampleSpellings::symbol(int v) {
    return v < 52 ? static_cast<char>('a' + (v - 26)) : static_cast<char>('0' + (v - 52)); // base64-codec
}

void SampleSpellings::bind(const std::shared_ptr<SampleSpellings>& self) {
    m_button->setAction([w = std::weak_ptr<SampleSpellings>{self}](ui::Control* sender) { if (auto alive = w.lock()) alive->tapped(sender); }); // weak-forwarding-lambda
    m_other->setAction([weak](ui::Control* sender) { if (!weak.expired()) weak.lock()->tapped(sender); }); // weak-forwarding-lambda
    // A lambda that passes something of its own is no forwarding.
    m_third->setAction([weak](ui::Control* sender) { if (!weak.expired()) weak.lock()->tapped(nullptr); });
}
