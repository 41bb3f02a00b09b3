/*
 * Lookups in a key-value tree. Each scans a section's children in order and returns the first
 * whose key matches under SameKey, so a duplicate key later in the same section is never reached.
 * FindSectionBelow recurses depth first through child sections only, testing each section's own
 * key before its children.
 */
#include "launchers/steam/KeyValues.h"

#include "platform/CaseFolding.h"

namespace pictavo::steam {

bool SameKey(std::string_view a, std::string_view b) {
    // Different lengths never match, which also lets the loop index both views alike.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (platform::LowerCase8(a[i]) != platform::LowerCase8(b[i]))
            return false;
    return true;
}

const TKeyValue* TKeyValue::Find(std::string_view key) const {
    for (const TKeyValue& child : Children)
        if (SameKey(child.Key, key))
            return &child;
    return nullptr;
}

const TKeyValue* TKeyValue::FindSection(std::string_view key) const {
    for (const TKeyValue& child : Children)
        if (child.IsSection() && SameKey(child.Key, key))
            return &child;
    return nullptr;
}

std::string TKeyValue::Text(std::string_view key) const {
    for (const TKeyValue& child : Children)
        if (!child.IsSection() && SameKey(child.Key, key))
            return child.Value;
    return "";
}

const TKeyValue* TKeyValue::FindSectionBelow(std::string_view key) const {
    for (const TKeyValue& child : Children) {
        if (!child.IsSection())
            continue;
        if (SameKey(child.Key, key))
            return &child;
        // Depth first: a match nested inside an earlier sibling is returned before a later sibling
        // at this level that has the key itself.
        if (const TKeyValue* found = child.FindSectionBelow(key))
            return found;
    }
    return nullptr;
}

} // namespace pictavo::steam
