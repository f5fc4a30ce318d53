#pragma once

#include "storage/ModelProperty.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lirvo {

class ModelBase;

// The class of a stored model: its name, its superclass, the properties it
// declares itself (in declaration order) and how to make a new object of it.
// One static instance per model class, alive for the whole run.
class ModelClass final {
public:
    using Factory = std::function<std::shared_ptr<ModelBase>()>;

    // `superclass` is not owned; it is another class's static instance (null
    // for the root of stored models, whose superclass is the plain object).
    ModelClass(std::string name, const ModelClass* superclass, std::vector<ModelProperty> ownProperties,
               Factory factory)
        : m_name(std::move(name))
        , m_superclass(superclass)
        , m_ownProperties(std::move(ownProperties))
        , m_factory(std::move(factory)) {}
    ModelClass(const ModelClass&) = delete;
    ModelClass& operator=(const ModelClass&) = delete;

    // The class of `Model`, made with `std::make_shared<Model>()`.
    template <typename Model>
    static ModelClass make(std::string name, const ModelClass* superclass,
                           std::vector<ModelProperty> properties) {
        return ModelClass(std::move(name), superclass, std::move(properties),
                          [] { return std::static_pointer_cast<ModelBase>(std::make_shared<Model>()); });
    }

    const std::string& name() const { return m_name; }
    const ModelClass* superclass() const { return m_superclass; }
    const std::vector<ModelProperty>& ownProperties() const { return m_ownProperties; }

    // A new object of this class with its initial values.
    std::shared_ptr<ModelBase> create() const { return m_factory(); }
    // True for this class and every class derived from it.
    bool isKindOfClass(const ModelClass& other) const;
    // The property of that name declared by this class or the nearest
    // ancestor; null when there is none.
    const ModelProperty* property(std::string_view name) const;

private:
    std::string m_name;
    const ModelClass* m_superclass{nullptr}; // not owned; static, outlives every use
    std::vector<ModelProperty> m_ownProperties;
    Factory m_factory;
};

} // namespace lirvo
