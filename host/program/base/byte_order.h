// Numbers stored in a file's bytes in a given byte order, read whatever the
// machine's own order and alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace tessarin_host {

enum class ByteOrder { Little, Big };

// The unsigned integer of T's size, which holds T's bytes.
template <typename T>
using BitsOf = std::conditional_t<
    sizeof(T) == 1, std::uint8_t,
    std::conditional_t<sizeof(T) == 2, std::uint16_t,
                       std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

// The value of type T (an integer or a floating-point type) whose
// sizeof(T) bytes start at `bytes`, stored in `order`.
template <typename T> T LoadNumber(const unsigned char* bytes, ByteOrder order) {
    static_assert(std::is_arithmetic_v<T>);
    BitsOf<T> bits = 0;
    for (std::size_t k = 0; k < sizeof(T); ++k) {
        const std::size_t at = order == ByteOrder::Little ? sizeof(T) - 1 - k : k;
        bits = static_cast<BitsOf<T>>((bits << 8) | bytes[at]);
    }
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Stores `value` in the sizeof(T) bytes from `bytes` in `order`, as
// LoadNumber reads it back.
template <typename T> void StoreNumber(T value, unsigned char* bytes, ByteOrder order) {
    static_assert(std::is_arithmetic_v<T>);
    BitsOf<T> bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t k = 0; k < sizeof(T); ++k) {
        const std::size_t at = order == ByteOrder::Little ? k : sizeof(T) - 1 - k;
        bytes[at] = static_cast<unsigned char>(bits >> (8 * k));
    }
}

} // namespace tessarin_host
