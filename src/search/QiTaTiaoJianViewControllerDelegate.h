#pragma once

#include "core/Value.h"

namespace lirvo {

// Told by the other-conditions picker what the traveller ticked.
class QiTaTiaoJianViewControllerDelegate {
public:
    virtual ~QiTaTiaoJianViewControllerDelegate() = default;
    // selsectCell: — the ticked labels in row order (possibly none).
    virtual void selsectCell(const core::Value& labels) = 0;
};

} // namespace lirvo
