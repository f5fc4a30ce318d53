#pragma once

#include "search/CustomSearchBar1.h"
#include "ui/View.h"

#include <memory>
#include <string>

namespace lirvo {

// The white strip that holds a search screen's bar under tag 1000: a screen
// builds the strip, adds it and takes the bar with viewWithTag(1000). The
// second form puts a button before the bar (from system 7 beside it, before
// 7 inside its field) that opens a menu of the screen.
class CustomSearchBar final : public ui::View {
public:
    static constexpr int kBarTag = 1000;
    static constexpr double kLeftButtonWidth = 50; // points

    // initWithFrame:delegate:
    static std::shared_ptr<CustomSearchBar> initWithFrame(const ui::Rect& frame,
                                                          std::weak_ptr<ui::SearchBarDelegate> delegate);
    // initWithFrame:image:id0:sel: — the target also becomes the bar's delegate.
    template <class T>
    static std::shared_ptr<CustomSearchBar> initWithFrame(const ui::Rect& frame, const std::string& image,
                                                          const std::shared_ptr<T>& id0, std::string selName,
                                                          void (T::*sel)()) {
        std::weak_ptr<T> weak = id0;
        ui::Control::Action action = [weak, sel](ui::Control&, const ui::Event*) {
            if (auto alive = weak.lock())
                ((*alive).*sel)();
        };
        return initWithFrame(frame, image, std::weak_ptr<ui::SearchBarDelegate>(id0),
                             std::weak_ptr<const void>(id0), std::move(selName), std::move(action));
    }
    static std::shared_ptr<CustomSearchBar> initWithFrame(const ui::Rect& frame, const std::string& image,
                                                          std::weak_ptr<ui::SearchBarDelegate> delegate,
                                                          std::weak_ptr<const void> id0, std::string selName,
                                                          ui::Control::Action sel);

    explicit CustomSearchBar(const ui::Rect& frame);

    // Shows another picture on the left button.
    void setRightButtonImage(const std::string& imageName);

    // From system 7, the left button of the second form; nil otherwise.
    const std::shared_ptr<ui::Button>& customLeftButtom() const { return m_customLeftButtom; }
    // The bar (tag 1000).
    std::shared_ptr<CustomSearchBar1> searchBar();

private:
    std::shared_ptr<ui::Button> m_customLeftButtom;
};

} // namespace lirvo
