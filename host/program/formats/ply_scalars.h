// The scalar types of PLY properties: their names, sizes and ranges, and
// their values in a binary file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "byte_order.h"

namespace tessarin_host {

enum class PlyScalar { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

// The type that a header calls `name`, by its old name ("uchar") or its
// sized one ("uint8"), in `scalar`; false for a name that is neither.
bool PlyScalarNamed(std::string_view name, PlyScalar& scalar);

// Its bytes in binary data.
inline std::size_t SizeOf(PlyScalar scalar) {
    switch (scalar) {
    case PlyScalar::Int8:
    case PlyScalar::UInt8:
        return 1;
    case PlyScalar::Int16:
    case PlyScalar::UInt16:
        return 2;
    case PlyScalar::Int32:
    case PlyScalar::UInt32:
    case PlyScalar::Float32:
        return 4;
    case PlyScalar::Float64:
        return 8;
    }
    return 0;
}

inline bool IsInteger(PlyScalar scalar) {
    return scalar != PlyScalar::Float32 && scalar != PlyScalar::Float64;
}

// The smallest and largest value of an integer type.
inline std::pair<long long, long long> RangeOf(PlyScalar scalar) {
    switch (scalar) {
    case PlyScalar::Int8:
        return {INT8_MIN, INT8_MAX};
    case PlyScalar::UInt8:
        return {0, UINT8_MAX};
    case PlyScalar::Int16:
        return {INT16_MIN, INT16_MAX};
    case PlyScalar::UInt16:
        return {0, UINT16_MAX};
    case PlyScalar::Int32:
        return {INT32_MIN, INT32_MAX};
    default:
        return {0, UINT32_MAX};
    }
}

// The value of type `scalar` whose bytes start at `at`, stored in `order`.
// Every value of every type is exact as a double.
inline double LoadPlyScalar(const unsigned char* at, PlyScalar scalar, ByteOrder order) {
    switch (scalar) {
    case PlyScalar::Int8:
        return LoadNumber<std::int8_t>(at, order);
    case PlyScalar::UInt8:
        return LoadNumber<std::uint8_t>(at, order);
    case PlyScalar::Int16:
        return LoadNumber<std::int16_t>(at, order);
    case PlyScalar::UInt16:
        return LoadNumber<std::uint16_t>(at, order);
    case PlyScalar::Int32:
        return LoadNumber<std::int32_t>(at, order);
    case PlyScalar::UInt32:
        return LoadNumber<std::uint32_t>(at, order);
    case PlyScalar::Float32:
        return LoadNumber<float>(at, order);
    case PlyScalar::Float64:
        return LoadNumber<double>(at, order);
    }
    return 0;
}

// The bytes of `value` as type `scalar` in `order`: a whole number that the
// type holds.
std::string StorePlyScalar(int value, PlyScalar scalar, ByteOrder order);

} // namespace tessarin_host
