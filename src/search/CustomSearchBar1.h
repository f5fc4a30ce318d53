#pragma once

#include "ui/Button.h"
#include "ui/SearchBar.h"

#include <memory>
#include <string>

namespace lirvo {

// The search bar of the search screens: a system bar without its grey
// background. Before system 7 it can carry a small button at the left end of
// its field (made at the first layout, from `image`, sending `sel` to `id0`)
// and it dresses its cancel button as "取消"; from 7 it takes the minimal style
// and adds nothing.
class CustomSearchBar1 final : public ui::SearchBar {
public:
    static constexpr int kLeftButtonTag = 10000;
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kCancelImage = "searchCancelButton.png";

    // initWithFrame:
    static std::shared_ptr<CustomSearchBar1> initWithFrame(const ui::Rect& frame);
    // initWithFrame:image:id0:sel: — `id0` is held weakly, as every target.
    static std::shared_ptr<CustomSearchBar1> initWithFrame(const ui::Rect& frame, std::string image,
                                                           std::weak_ptr<const void> id0, std::string selName,
                                                           ui::Control::Action sel);

    explicit CustomSearchBar1(const ui::Rect& frame);

    const std::string& image() const { return m_image; }
    const std::shared_ptr<ui::Button>& customLeftButtom() const { return m_customLeftButtom; }

    void layoutSubviews() override;

private:
    void removeBackground();

    std::string m_image;
    std::weak_ptr<const void> m_id0;
    std::string m_selName;
    ui::Control::Action m_sel;
    std::shared_ptr<ui::Button> m_customLeftButtom;
};

} // namespace lirvo
