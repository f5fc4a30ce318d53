#pragma once

#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/View.h"

#include <memory>

namespace lirvo {

// The overall verdict of a review: "好评" (1), "中评" (0) or "差评" (-1), with
// a marker over the chosen one; a new view holds 1.
class CommentGradeView final : public ui::View {
public:
    static constexpr double kMoveSeconds = 0.2;

    // Made with std::make_shared (the buttons reach it weakly).
    static std::shared_ptr<CommentGradeView> create(const ui::Rect& frame);
    explicit CommentGradeView(const ui::Rect& frame);

    int value() const { return m_value; }
    // Keeps the value and slides the marker over its button.
    void setValue(int value);
    void buttonClicked(ui::Control& sender);

    ui::Button& button0() { return *m_button0; }
    ui::Button& button1() { return *m_button1; }
    ui::Button& button2() { return *m_button2; }
    ui::ImageView& arrowsView() { return *m_arrowsView; }

    std::string className() const override { return "CommentGradeView"; }

private:
    void build();

    std::shared_ptr<ui::Button> m_button0;
    std::shared_ptr<ui::Button> m_button1;
    std::shared_ptr<ui::Button> m_button2;
    std::shared_ptr<ui::ImageView> m_arrowsView;
    int m_value{1};
};

} // namespace lirvo
