/*
 * Keeps a tree of layers, draws the marked ones into recording contexts and runs keyed animations
 * to their end. Geometry calls go to the view when there is one and to the layer's own frame
 * otherwise. Marking a layer climbs the superlayers to find a view, and that view's layout pass
 * later comes back through displayIfNeeded. Each finite animation has an end queued on the main
 * loop, whose id is stored in its entry so that replacing or removing the animation can cancel it.
 */
#include "ui/Layer.h"

#include "core/Log.h"
#include "ui/GraphicsContext.h"
#include "ui/LayoutPass.h"
#include "ui/MainLoop.h"
#include "ui/Responder.h"
#include "ui/View.h"
#include "ui/ViewAnimation.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace ui {

// Sublayers may be shared with other owners and live on, so their plain back pointers must be
// cleared here.
Layer::~Layer() {
    for (auto& sublayer : m_sublayers) {
        sublayer->m_superlayer = nullptr;
    }
    // Ends still due would find nothing; they are dropped without a word, as
    // nobody is left to tell.
    for (auto& entry : m_animations) {
        if (entry.end != 0) {
            MainLoop::cancel(entry.end);
        }
    }
}

// ---- geometry ----

Rect Layer::frame() const {
    return m_view ? m_view->frame() : m_frame;
}

void Layer::setFrame(const Rect& frame) {
    if (m_view) {
        m_view->setFrame(frame);
    } else {
        m_frame = frame.standardized();
    }
}

Rect Layer::bounds() const {
    if (m_view) {
        return m_view->bounds();
    }
    // A layer without a view has no bounds origin of its own; its bounds start at 0, 0.
    return {0, 0, m_frame.width(), m_frame.height()};
}

void Layer::setBounds(const Rect& bounds) {
    if (m_view) {
        m_view->setBounds(bounds);
        return;
    }
    // Resizing keeps the centre in place: a frame at 10, 10 sized 20 by 20, given bounds of 40 by
    // 10, becomes 0, 15 sized 40 by 10.
    Point centre = m_frame.center();
    Rect b = bounds.standardized();
    m_frame = {centre.x - b.width() / 2, centre.y - b.height() / 2, b.width(), b.height()};
}

Point Layer::position() const {
    return m_view ? m_view->center() : m_frame.center();
}

void Layer::setPosition(Point position) {
    if (m_view) {
        m_view->setCenter(position);
        return;
    }
    m_frame.origin = {position.x - m_frame.width() / 2, position.y - m_frame.height() / 2};
}

void Layer::setContentsScale(double scale) {
    // Zero, negative and non-finite scales are ignored and the previous one stays.
    if (scale > 0 && std::isfinite(scale)) {
        m_contentsScale = scale;
    }
}

// ---- sublayers ----

void Layer::attach(std::shared_ptr<Layer> layer, std::size_t index) {
    if (!layer) {
        return;
    }
    // The walk starts at this layer itself, so adding a layer to itself is refused as well. A
    // cycle would make the climbs through superlayers endless and keep the layers owning each
    // other.
    for (const Layer* l = this; l; l = l->m_superlayer) {
        if (l == layer.get()) {
            core::Log::line("a layer cannot be added inside itself: " + layer->className());
            return;
        }
    }
    if (Layer* old = layer->m_superlayer) {
        auto& siblings = old->m_sublayers;
        auto it = std::find(siblings.begin(), siblings.end(), layer);
        // The index counts positions before the move. With A, B, C, moving A to index 2 first
        // takes A out, so the index drops to 1 and the result is B, A, C.
        if (old == this && it != siblings.end() && static_cast<std::size_t>(it - siblings.begin()) < index) {
            --index;
        }
        siblings.erase(it);
    }
    // An index past the end is cut to the size, which appends.
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_sublayers.size())),
                       layer);
    layer->m_superlayer = this;
    // A layer marked while it hung from no view could schedule nothing then, so its pass is
    // requested now.
    if (layer->m_needsDisplay) {
        if (View* host = hostView()) {
            LayoutPass::schedule(*host);
        }
    }
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) {
    attach(std::move(layer), m_sublayers.size());
}

void Layer::insertSublayerAtIndex(std::shared_ptr<Layer> layer, std::size_t index) {
    attach(std::move(layer), index);
}

void Layer::removeFromSuperlayer() {
    Layer* superlayer = m_superlayer;
    if (!superlayer) {
        return;
    }
    auto keep = shared_from_this(); // the superlayer may hold the last reference
    auto& siblings = superlayer->m_sublayers;
    siblings.erase(std::find(siblings.begin(), siblings.end(), keep));
    m_superlayer = nullptr;
}

View* Layer::hostView() {
    for (Layer* l = this; l; l = l->m_superlayer) {
        if (l->m_view) {
            return l->m_view;
        }
    }
    return nullptr;
}

// ---- drawing ----

void Layer::setNeedsDisplay() {
    if (m_view) {
        m_view->setNeedsDisplay();
        return;
    }
    m_needsDisplay = true;
    if (View* host = hostView()) {
        LayoutPass::schedule(*host);
    }
}

void Layer::displayIfNeeded() {
    if (m_needsDisplay && !m_view) {
        display();
    }
    // Drawing may change the sublayers, so the loop runs over a copy that also keeps them alive.
    // Hidden sublayers are skipped with their marks left on, to be drawn by a later pass once
    // shown.
    for (auto& sublayer : std::vector(m_sublayers)) {
        if (!sublayer->isHidden()) {
            sublayer->displayIfNeeded();
        }
    }
}

void Layer::display() {
    if (m_view) {
        m_view->setNeedsDisplay();
        m_view->displayIfNeeded();
        return;
    }
    // Cleared before drawing, so a setNeedsDisplay made from inside drawInContext is kept for
    // another pass.
    m_needsDisplay = false;
    auto keep = weak_from_this().lock(); // drawing may let the layer go
    GraphicsContext context(bounds().size, m_contentsScale);
    drawInContext(context);
    m_drawnOperations = context.operations();
    ++m_displayCount;
}

// ---- animations ----

void Layer::addAnimation(LayerAnimation animation, const std::string& key) {
    std::function<void(bool)> replacedDidStop;
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const KeyedAnimation& e) { return e.key == key; });
    if (it != m_animations.end()) {
        if (it->end != 0) {
            MainLoop::cancel(it->end);
        }
        // A finished animation that was kept has already told its didStop true and must not hear
        // false as well.
        if (!it->finished) {
            replacedDidStop = std::move(it->animation.didStop);
        }
        it->animation = std::move(animation);
        it->end = 0;
        it->finished = false;
    } else {
        m_animations.push_back({key, std::move(animation), 0, false});
        it = m_animations.end() - 1;
    }
    const double active = it->animation.activeDuration();
    std::weak_ptr<Layer> weak = weak_from_this();
    // An animation that repeats for ever gets no end, nor does a layer not held by a shared_ptr,
    // since the callback could not reach it safely by a weak pointer.
    if (std::isfinite(active) && !weak.expired()) {
        // The callback needs its own id, which is known only once performAfter returns, so both
        // share this box and it is filled afterwards.
        auto end = std::make_shared<MainLoop::Id>(0);
        *end = MainLoop::performAfter(
            active,
            [weak, key, end] {
                if (auto self = weak.lock()) {
                    self->animationEnded(key, *end);
                }
            },
            MainLoop::Kind::AnimationEnd);
        it->end = *end;
    }
    // Called last, when the new entry is complete: the callback may add or remove animations,
    // which would invalidate the iterator used above.
    if (replacedDidStop) {
        replacedDidStop(false);
    }
}

void Layer::animationEnded(const std::string& key, std::uint64_t end) {
    // The id must match as well as the key, so an end belonging to a replaced animation cannot
    // finish its successor.
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const KeyedAnimation& e) { return e.key == key && e.end == end; });
    if (it == m_animations.end()) {
        return;
    }
    auto keep = shared_from_this(); // didStop may let the layer go
    // Copied because the entry may be erased next, and the callback runs only after the list is up
    // to date.
    auto didStop = it->animation.didStop;
    if (it->animation.removedOnCompletion) {
        m_animations.erase(it);
    } else {
        it->end = 0;
        it->finished = true;
    }
    if (didStop) {
        didStop(true);
    }
}

const LayerAnimation* Layer::animationForKey(const std::string& key) const {
    for (const auto& entry : m_animations) {
        if (entry.key == key) {
            // Points into the animation list, so it holds only until an animation is added or
            // removed.
            return &entry.animation;
        }
    }
    return nullptr;
}

bool Layer::isAnimationFinished(const std::string& key) const {
    return std::any_of(m_animations.begin(), m_animations.end(),
                       [&](const KeyedAnimation& e) { return e.key == key && e.finished; });
}

void Layer::removeAnimationForKey(const std::string& key) {
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const KeyedAnimation& e) { return e.key == key; });
    if (it == m_animations.end()) {
        return;
    }
    // Taken out before didStop runs, so the callback finds the key free and may add under it
    // again.
    KeyedAnimation removed = std::move(*it);
    m_animations.erase(it);
    if (removed.end != 0) {
        MainLoop::cancel(removed.end);
    }
    if (!removed.finished && removed.animation.didStop) {
        removed.animation.didStop(false);
    }
}

void Layer::removeAllAnimations() {
    if (m_view != nullptr) {
        ViewAnimation::interruptAnimations(*m_view);
    }
    // The callbacks work on an emptied list: animations they add survive this call and do not
    // disturb the loops below.
    auto removed = std::move(m_animations);
    m_animations.clear();
    for (auto& entry : removed) {
        if (entry.end != 0) {
            MainLoop::cancel(entry.end);
        }
    }
    // A second loop, so that every pending end is cancelled before the first callback runs.
    for (auto& entry : removed) {
        if (!entry.finished && entry.animation.didStop) {
            entry.animation.didStop(false);
        }
    }
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& entry : m_animations) {
        keys.push_back(entry.key);
    }
    return keys;
}

void Layer::renderInContext(GraphicsContext& context) const {
    context.renderLayer(*this);
}

std::string Layer::className() const {
    // An exact type match; a subclass goes on to report its own name.
    if (typeid(*this) == typeid(Layer)) {
        return "CALayer";
    }
    return platformClassName(typeid(*this));
}

} // namespace ui
