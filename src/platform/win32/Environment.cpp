/*
 * Builds the Unicode environment block for a started program. The additions are first made wide
 * and cut down to one entry per name. The launcher's own entries are then read, and any whose name
 * matches an addition are dropped. The survivors and the additions are stable-sorted by name and
 * joined into the NUL-separated block.
 */
#include "platform/win32/Environment.h"

#include "platform/win32/Utf.h"

#include <algorithm>
#include <cwchar>
#include <windows.h>

namespace tw::platform::win32_backend {

namespace {

// The name of a "NAME=VALUE" entry. Entries Windows keeps per drive ("=C:=C:\games") start with
// '=', which belongs to the name.
std::wstring_view nameOf(std::wstring_view entry) {
    // The search for '=' starts at index 1, so "=C:=C:\games" gives the name "=C:". An entry with
    // no '=' after the first character is all name.
    const auto equals = entry.find(L'=', 1);
    return entry.substr(0, equals == std::wstring_view::npos ? entry.size() : equals);
}

int compareNames(std::wstring_view a, std::wstring_view b) {
    // An ordinal comparison where TRUE ignores case, so PATH and Path are the same name. The
    // result is CSTR_LESS_THAN, CSTR_EQUAL or CSTR_GREATER_THAN.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()),
                                TRUE);
}

std::vector<std::wstring> launcherEnvironment() {
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    // When the launcher's block cannot be had, the result holds only the additions.
    if (block == nullptr)
        return entries;
    // The block is a run of NUL-ended texts closed by an empty one. Each step skips a text and its
    // NUL.
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1)
        entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
    return entries;
}

} // namespace

std::optional<std::wstring>
environmentBlock(const std::vector<std::pair<std::string, std::string>>& additions) {
    std::vector<std::wstring> added;
    for (const auto& [name, value] : additions) {
        const auto entry = wideFromUtf8(name + '=' + value);
        if (!entry)
            return std::nullopt;
        // A name given twice: the last value wins.
        const auto same = [&](const std::wstring& e) {
            return compareNames(nameOf(e), nameOf(*entry)) == CSTR_EQUAL;
        };
        // Any earlier addition of the same name is removed before the new one is pushed. That
        // keeps `added` free of duplicates.
        added.erase(std::remove_if(added.begin(), added.end(), same), added.end());
        added.push_back(*entry);
    }
    std::vector<std::wstring> entries = launcherEnvironment();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const std::wstring& e) {
                                     return std::any_of(
                                         added.begin(), added.end(), [&](const std::wstring& a) {
                                             return compareNames(nameOf(e), nameOf(a)) == CSTR_EQUAL;
                                         });
                                 }),
                  entries.end());
    entries.insert(entries.end(), added.begin(), added.end());
    // stable_sort leaves entries with equal names in the order they came. The additions follow the
    // launcher's entries in the input.
    std::stable_sort(entries.begin(), entries.end(), [](const std::wstring& a, const std::wstring& b) {
        return compareNames(nameOf(a), nameOf(b)) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // The extra NUL closes the block. With no entries at all the block is just this one NUL.
    block += L'\0';
    return block;
}

} // namespace tw::platform::win32_backend
