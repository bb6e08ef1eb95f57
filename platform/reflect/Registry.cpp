/*
 * Keeps one heap-allocated record per type name in a sorted map, and answers member and type
 * questions by following the base pointers upwards from a record. Addresses of records stay valid
 * while further types register, because each record has its own allocation and no entry is erased
 * here.
 */
#include "platform/reflect/Registry.h"

namespace sky {

Registry& Registry::Get() {
    static Registry registry;
    return registry;
}

// For a known name the passed base is ignored and isNew comes back false, which stops Register
// from running Reflect again and appending every field twice.
TypeInfo& Registry::Add(std::string name, const TypeInfo* base, bool& isNew) {
    auto it = m_types.find(name);
    if (it != m_types.end()) {
        isNew = false;
        return *it->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->base = base;
    TypeInfo& ref = *info;
    m_types.emplace(std::move(name), std::move(info));
    isNew = true;
    return ref;
}

const TypeInfo* Registry::Find(std::string_view name) const {
    auto it = m_types.find(name);
    return it == m_types.end() ? nullptr : it->second.get();
}

std::vector<std::string> Registry::Names() const {
    std::vector<std::string> names;
    names.reserve(m_types.size());
    for (const auto& [name, info] : m_types) names.push_back(name);
    return names;  // std::map keeps them sorted
}

// A derived type's own declarations come first, so it can shadow a base member of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields)
            if (f.name == field) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operation) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& op : t->operations)
            if (op.name == operation) return &op;
    return nullptr;
}

// Compares record addresses, not names; a type counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

}  // namespace sky
