#pragma once

#include "core/Value.h"
#include "ui/Image.h"

#include <memory>
#include <string>

namespace lirvo {

class APIResponse;

// What the layer's own screens take from their host (the UI host hands the
// head-picture screen its picture, its nick and the upload's answer). All
// optional: NO means "not taken".
class HRUiViewControllerPro {
public:
    virtual ~HRUiViewControllerPro() = default;

    virtual bool setViewControllerData(const core::Value& /*data*/) { return false; }
    virtual bool setViewControllerResponse(const std::shared_ptr<APIResponse>& /*response*/) { return false; }
    // The head-picture screen's picture and nick.
    virtual void setImage(ui::ImagePtr /*image*/) {}
    virtual void setNick(const std::string& /*nick*/) {}
    virtual bool hasNick() const { return false; }
};

} // namespace lirvo
