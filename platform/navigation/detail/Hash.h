#pragma once
// 64-bit FNV-1a, for cache keys and checksums of the nav-mesh cache. Not a defence against a
// crafted file (the cache is the game's own data); it catches damage and stale inputs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace sky::nav {

class Hasher {
public:
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_h ^= p[i];
            m_h *= 0x100000001b3ull;
        }
    }
    template <class T> void Value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&v, sizeof v);
    }
    void Text(std::string_view s) { Value(s.size()); Bytes(s.data(), s.size()); }
    uint64_t Digest() const { return m_h; }

private:
    uint64_t m_h = 0xcbf29ce484222325ull;
};

inline uint64_t HashBytes(const void* data, size_t size) {
    Hasher h;
    h.Bytes(data, size);
    return h.Digest();
}

}  // namespace sky::nav
