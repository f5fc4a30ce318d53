/*
 * Builds windows that report a class name chosen by the caller, through a Window subclass that
 * stays private here; the factory hands them out as plain Window pointers.
 */
#include "uitest/SystemWindows.h"

#include "ui/Window.h"

namespace ui::test {

namespace {

class SystemWindow final : public Window {
public:
    SystemWindow(std::string className, const Rect& frame)
        : Window(frame)
        , m_className(std::move(className)) {}

    std::string className() const override { return m_className; }

private:
    std::string m_className;
};

} // namespace

std::shared_ptr<Window> makeSystemWindow(const std::string& className, Rect frame) {
    return std::make_shared<SystemWindow>(className, frame);
}

} // namespace ui::test
