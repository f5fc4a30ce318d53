// Samples for the lint's own test: each marked line breaks one house rule.
// This file is never compiled.

void SampleScreen::showScore(const core::Value& score) {
    m_scoreLabel->setText(score.isNull() ? std::string() : score.description() + "分"); // null-to-text
    m_nameLabel->setText(core::textOrEmpty(m_name));
}

std::string printed(const core::Value& value) {
    return value.isNull() ? std::string("(null)") : value.stringValue(); // null-as-null-text
}

void SampleScreen::layout() {
    const bool seven = ui::SystemLook::isSevenOrLater();
    const double top = seven ? 64 : 44; // content-top
    const double gap = seven ? 10 : 0;
    const double wide = m_wide ? 64 : 44;
    if (ui::Device::currentDevice().systemVersionNumber() >= 6.0) // system-version
        m_map->open(top + gap + wide);
}

void SampleScreen::registerScreen() {
    ScreenFactory::shared().registerScreen(kClassName, [](const ScreenValues& values) {
        auto screen = create();
        if (const auto* entry = values.find("delegate"))
            if (const auto* weak = std::any_cast<std::weak_ptr<SampleDelegate>>(&entry->object)) // weak-delegate-cast
                screen->setDelegate(*weak);
        return screen;
    });
}
