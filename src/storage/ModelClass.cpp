/*
 * Answers ancestry and property lookups by walking the superclass chain from the class itself to
 * the root, whose null superclass ends the loop.
 */
#include "storage/ModelClass.h"

namespace lirvo {

bool ModelClass::isKindOfClass(const ModelClass& other) const {
    for (const ModelClass* cls = this; cls; cls = cls->m_superclass) {
        // Compares addresses, not names: each class has one static instance.
        if (cls == &other)
            return true;
    }
    return false;
}

const ModelProperty* ModelClass::property(std::string_view name) const {
    for (const ModelClass* cls = this; cls; cls = cls->m_superclass) {
        for (const ModelProperty& property : cls->m_ownProperties) {
            if (property.name == name)
                return &property;
        }
    }
    return nullptr;
}

} // namespace lirvo
