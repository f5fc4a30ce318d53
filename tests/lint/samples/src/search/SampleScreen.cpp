// Samples for the lint's own test: each marked line breaks one house rule, every spelling of it;
// the unmarked lines are look-alikes the rule must leave alone. This file is never compiled.

void SampleScreen::showScore(const core::Value& score) {
    m_scoreLabel->setText(score.isNull() ? std::string() : score.description() + "分"); // null-to-text
    m_nameLabel->setText(core::textOrEmpty(m_name));
    m_areaLabel->setText(m_item["area"].isNull() ? std::string("") : m_item["area"].stringValue()); // null-to-text
    m_cityLabel->setText(city.isNull() ? "" : city.stringValue()); // null-to-text
    m_starLabel->setText(star.isNull() ? std::string{} : star.stringValue()); // null-to-text
    m_roomLabel->setText(room.isNull()?std::string{""}:room.stringValue()); // null-to-text
    m_dateLabel->setText(!date.isNull() ? date.stringValue() : std::string()); // null-to-text
    m_bankLabel->setText(!m_card->bank.isNull() ? core::text::trimmed(m_card->bank.stringValue()) : ""); // null-to-text
    m_planLabel->setText(!plan["name"].isNull() ? plan["name"].stringValue() : std::string{}); // null-to-text
    // Not text for a missing value: a default of its own, or a value.
    m_feeLabel->setText(fee.isNull() ? std::string("免费") : fee.stringValue());
    m_values.push_back(!score.isNull() ? score : core::Value(0));
}

std::string printed(const core::Value& value) {
    return value.isNull() ? std::string("(null)") : value.stringValue(); // null-as-null-text
}

std::string printedAgain(const core::Value& value) {
    return value.isNull() ? "(null)" : value.description(); // null-as-null-text
}

std::string printedOnceMore(const core::Value& value) {
    return !value.isNull() ? value.stringValue() : std::string{"(null)"}; // null-as-null-text
}

void SampleScreen::layout() {
    const bool seven = ui::SystemLook::isSevenOrLater();
    const double top = seven ? 64 : 44; // content-top
    const double gap = seven ? 10 : 0;
    const double wide = m_wide ? 64 : 44;
    const float barTop = seven ? 64.0f : 44.0f; // content-top
    const double listTop = ui::SystemLook::isAtLeast(7.0) ? 64 : 44; // content-top
    const double mapTop = !ui::SystemLook::isSevenOrLater() ? 44. : 64.; // content-top
    const double tabTop = isSevenOrLater ? 20 : 0; // content-top
    const double formTop = seven ? y + 20 : y; // content-top
    const double hintTop = !seven ? y : y + 20.0f; // content-top
    m_table->setFrame(ui::Rect{0, seven ? 84 : 64, 320, 396}); // content-top
    // A font size that differs by 20 is no top, nor is a pair 20 apart on another condition.
    m_titleLabel->setFont(ui::Font::systemFontOfSize(seven ? 30 : 10));
    const double fontSize = seven ? 30 : 10;
    const double ratio = m_wide ? 20 : 0;
    if (ui::Device::currentDevice().systemVersionNumber() >= 6.0) // system-version
        m_map->open(top + gap + wide);
}

void SampleScreen::chooseBoard() {
    if (std::atoi(device::DeviceFacts::systemVersion().c_str()) < 7) // system-version
        m_board = privateBoard();
    const double version = core::text::doubleValue(device::DeviceFacts::systemVersion()); // system-version
    m_sevenPlus = values.systemVersion > 6.9; // system-version
    if (7.0f <= HrApiTool::systemVersion()) // system-version
        m_kit->useNewBrowser();
    if (HrApiTool::systemVersion() < kOldBrowserSystem) // system-version
        m_kit->useOldBrowser();
    const float kitVersion = core::Value(device::DeviceFacts::systemVersion()).floatValue(); // system-version
    if (std::stod(device.systemVersion()) >= 7) // system-version
        m_board = generalBoard();
    if (device.systemVersion()[0] >= '7') // system-version
        m_board = generalBoard();
    if (device.systemVersion().rfind("7.", 0) == 0) // system-version
        m_board = generalBoard();
    // The version as text for the service: no decision.
    m_feedback.set("os_version", core::Value("IOS" + device.systemVersion()));
    m_systemVersion = device::DeviceFacts::systemVersion();
}

void SampleScreen::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const auto* entry = values.find("delegate"))
            if (const auto* weak = std::any_cast<std::weak_ptr<SampleDelegate>>(&entry->object)) // weak-delegate-cast
                screen->setDelegate(*weak);
        if (const auto* entry = values.find("picker"))
            screen->setPicker(std::any_cast<const std::weak_ptr<SamplePicker>&>(entry->object)); // weak-delegate-cast
        if (const auto* entry = values.find("owner"))
            screen->setOwner(any_cast<weak_ptr<SampleOwner>>(entry->object)); // weak-delegate-cast
        return screen;
    });
}
