#pragma once

#include "core/Value.h"

namespace ui {
class TableView;
}

namespace lirvo {

class MyPickerView;

// Hears the two-column picker's choices; every operation is optional.
class MyPickerViewDelgate {
public:
    virtual ~MyPickerViewDelgate() = default;
    // The left column has a new value.
    virtual void selectPrevTableView(ui::TableView& /*table*/, const core::Value& /*prevObject*/) {}
    // The right column has a new value.
    virtual void selectNextTableView(ui::TableView& /*table*/, const core::Value& /*nextObject*/) {}
    // A row was handled: both columns' values.
    virtual void selectPickerView(MyPickerView& /*picker*/, const core::Value& /*prevObject*/,
                                  const core::Value& /*nextObject*/) {}
};

} // namespace lirvo
