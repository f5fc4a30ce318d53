#pragma once

#include <memory>
#include <vector>

namespace lirvo {

// A result list of a service: made empty with the service and emptied and
// refilled in place by later replies, so a screen that keeps the pointer sees
// what a later reply of the same service writes. Items are shared: screens pass
// them on and may change them (the order screens write an order's fields into a
// hotel item).
template <class Item> using ItemList = std::vector<std::shared_ptr<Item>>;

template <class Item> using SharedItemList = std::shared_ptr<ItemList<Item>>;

template <class Item> SharedItemList<Item> makeItemList() {
    return std::make_shared<ItemList<Item>>();
}

} // namespace lirvo
