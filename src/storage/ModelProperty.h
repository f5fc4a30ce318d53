#pragma once

#include "core/Bytes.h"
#include "core/Date.h"
#include "core/Value.h"
#include "core/ValueText.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace lirvo {

class ModelBase;

// One declared property of a stored model class: its name, its declared type
// ("NSString", "int", "float", "double", "long", "char", "short", "NSDate",
// "NSData", "UIImage") and how to read and write it on an object of the class
// that declares it. A model class lists its own properties in declaration
// order; the column layer reads them instead of asking the object at run time.
struct ModelProperty {
    std::string name;
    std::string type;
    // The value, or null for an object property that is not set.
    std::function<core::Value(const ModelBase&)> get;
    // Null unsets an object property (a number becomes 0).
    std::function<void(ModelBase&, const core::Value&)> set;

    // A text property; any other value is stored as its description.
    template <typename Model> static ModelProperty text(std::string name, std::string Model::*field) {
        return {std::move(name), "NSString",
                [field](const ModelBase& object) { return core::Value(self<Model>(object).*field); },
                [field](ModelBase& object, const core::Value& value) {
                    self<Model>(object).*field = core::textOrEmpty(value);
                }};
    }

    // A number property; `type` is its declared C type ("int", "float", "double",
    // "long", "char" or "short").
    template <typename Model, typename Number>
    static ModelProperty number(std::string name, std::string type, Number Model::*field) {
        return {std::move(name), std::move(type),
                [field](const ModelBase& object) {
                    const Number number = self<Model>(object).*field;
                    if constexpr (std::is_floating_point_v<Number>)
                        return core::Value(static_cast<double>(number));
                    else
                        return core::Value(static_cast<long long>(number));
                },
                [field](ModelBase& object, const core::Value& value) {
                    if constexpr (std::is_floating_point_v<Number>)
                        self<Model>(object).*field = static_cast<Number>(value.doubleValue());
                    else
                        self<Model>(object).*field = static_cast<Number>(value.integerValue());
                }};
    }

    // A date property ("NSDate").
    template <typename Model>
    static ModelProperty date(std::string name, std::optional<core::Date> Model::*field) {
        return {std::move(name), "NSDate",
                [field](const ModelBase& object) {
                    const std::optional<core::Date>& date = self<Model>(object).*field;
                    return date ? core::Value(*date) : core::Value();
                },
                [field](ModelBase& object, const core::Value& value) {
                    self<Model>(object).*field =
                        value.isDate() ? std::optional<core::Date>(value.asDate()) : std::nullopt;
                }};
    }

    // A data property ("NSData").
    template <typename Model>
    static ModelProperty data(std::string name, std::optional<core::Bytes> Model::*field) {
        return bytes(std::move(name), "NSData", field);
    }

    // A picture property ("UIImage"), kept as its JPEG bytes: the model encodes
    // the picture when it is set and decodes it when it is shown, so storing
    // and reading it back moves the bytes unchanged.
    template <typename Model>
    static ModelProperty image(std::string name, std::optional<core::Bytes> Model::*field) {
        return bytes(std::move(name), "UIImage", field);
    }

private:
    // The property's accessors are only ever called on objects of the class
    // that lists it (or a subclass), so the cast is safe.
    template <typename Model> static Model& self(ModelBase& object) { return static_cast<Model&>(object); }
    template <typename Model> static const Model& self(const ModelBase& object) {
        return static_cast<const Model&>(object);
    }

    template <typename Model>
    static ModelProperty bytes(std::string name, std::string type, std::optional<core::Bytes> Model::*field) {
        return {std::move(name), std::move(type),
                [field](const ModelBase& object) {
                    const std::optional<core::Bytes>& data = self<Model>(object).*field;
                    return data ? core::Value(*data) : core::Value();
                },
                [field](ModelBase& object, const core::Value& value) {
                    self<Model>(object).*field =
                        value.isData() ? std::optional<core::Bytes>(value.asData()) : std::nullopt;
                }};
    }
};

} // namespace lirvo
