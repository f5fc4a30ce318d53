#include "ui/Layer.h"

#include "ui/GraphicsContext.h"
#include "ui/View.h"

#include <algorithm>

namespace ui {

Rect Layer::frame() const {
    return m_view ? m_view->frame() : m_frame;
}

void Layer::setFrame(const Rect& frame) {
    if (m_view) {
        m_view->setFrame(frame);
    } else {
        m_frame = frame;
    }
}

Rect Layer::bounds() const {
    if (m_view) {
        return m_view->bounds();
    }
    return {0, 0, m_frame.width(), m_frame.height()};
}

Point Layer::position() const {
    return m_view ? m_view->center() : m_frame.center();
}

void Layer::addAnimation(LayerAnimation animation, const std::string& key) {
    for (auto& [k, a] : m_animations) {
        if (k == key) {
            a = std::move(animation);
            return;
        }
    }
    m_animations.emplace_back(key, std::move(animation));
}

const LayerAnimation* Layer::animationForKey(const std::string& key) const {
    for (const auto& [k, a] : m_animations) {
        if (k == key) {
            return &a;
        }
    }
    return nullptr;
}

void Layer::removeAnimationForKey(const std::string& key) {
    std::erase_if(m_animations, [&](const auto& entry) { return entry.first == key; });
}

void Layer::removeAllAnimations() {
    m_animations.clear();
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& [k, a] : m_animations) {
        keys.push_back(k);
    }
    return keys;
}

void Layer::renderInContext(GraphicsContext& context) const {
    context.renderLayer(*this);
}

} // namespace ui
