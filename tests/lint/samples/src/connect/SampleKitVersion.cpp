// Samples for the lint's own test: the vendors' kits decide on the system version through the
// accessor only they link (platform/sysversion), as their vendors' kits do; their folders
// (src/connect, src/social) are left alone. This file is never compiled.

float SampleKit::systemVersion() {
    return static_cast<float>(sysversion::number());
}

bool SampleKit::usesTheBackgroundImage() {
    return SampleKit::systemVersion() >= 5.0f;
}

bool SampleKit::canShareBoard() {
    return std::atoi(device::DeviceFacts::systemVersion().c_str()) < 7;
}
