/*
 * Builds the record of a table row and runs its action; the target is not passed to the action but
 * decides whether it may run.
 */
#include "shell/cellInfo.h"

namespace lirvo {

std::shared_ptr<cellInfo> cellInfo::info(std::string title, std::weak_ptr<const void> target,
                                         std::string selName, Selector sel,
                                         std::shared_ptr<ui::ViewController> viewController,
                                         core::Value userInfo) {
    auto record = std::make_shared<cellInfo>();
    record->m_title = std::move(title);
    record->m_target = std::move(target);
    record->m_selName = std::move(selName);
    record->m_sel = std::move(sel);
    record->m_viewController = std::move(viewController);
    record->m_userInfo = std::move(userInfo);
    return record;
}

void cellInfo::setSel(std::string name, Selector sel) {
    m_selName = std::move(name);
    m_sel = std::move(sel);
}

bool cellInfo::perform() const {
    // The locked pointer is held until the return, so the target outlives its action even when
    // that drops the last other owner.
    auto target = m_target.lock();
    if (!target || !m_sel) {
        return false;
    }
    Selector sel = m_sel; // the action may change this record
    sel();
    return true;
}

} // namespace lirvo
