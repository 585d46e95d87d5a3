/*
 * Translates the type names of PLY headers into scalar types through one table, and turns a whole
 * number into the bytes that a binary file holds for it. StorePlyScalar is the counterpart of
 * LoadPlyScalar in the header.
 */
#include "ply_scalars.h"

namespace tessarin_host {

namespace {

struct ScalarName {
    std::string_view name;
    PlyScalar scalar;
};

// The names of the scalar types, the old ones and the sized ones.
constexpr ScalarName kScalarNames[] = {
    {"char", PlyScalar::Int8},      {"int8", PlyScalar::Int8},
    {"uchar", PlyScalar::UInt8},    {"uint8", PlyScalar::UInt8},
    {"short", PlyScalar::Int16},    {"int16", PlyScalar::Int16},
    {"ushort", PlyScalar::UInt16},  {"uint16", PlyScalar::UInt16},
    {"int", PlyScalar::Int32},      {"int32", PlyScalar::Int32},
    {"uint", PlyScalar::UInt32},    {"uint32", PlyScalar::UInt32},
    {"float", PlyScalar::Float32},  {"float32", PlyScalar::Float32},
    {"double", PlyScalar::Float64}, {"float64", PlyScalar::Float64},
};

} // namespace

// The comparison is exact, so "Float" is not found; `scalar` keeps its old value when the result
// is false.
bool PlyScalarNamed(std::string_view name, PlyScalar& scalar) {
    for (const ScalarName& known : kScalarNames) {
        if (known.name == name) {
            scalar = known.scalar;
            return true;
        }
    }
    return false;
}

std::string StorePlyScalar(int value, PlyScalar scalar, ByteOrder order) {
    std::string stored(SizeOf(scalar), '\0');
    auto* at = reinterpret_cast<unsigned char*>(stored.data());
    switch (scalar) {
    case PlyScalar::Int8:
    case PlyScalar::UInt8:
        // Signed and unsigned types of one width share their bytes: -1 as Int8 is stored as 0xFF,
        // which LoadPlyScalar reads back as -1.
        StoreNumber(static_cast<std::uint8_t>(value), at, order);
        break;
    case PlyScalar::Int16:
    case PlyScalar::UInt16:
        StoreNumber(static_cast<std::uint16_t>(value), at, order);
        break;
    case PlyScalar::Int32:
    case PlyScalar::UInt32:
        StoreNumber(static_cast<std::uint32_t>(value), at, order);
        break;
    case PlyScalar::Float32:
        // A float holds each whole number exactly only up to 16777216 in magnitude; larger ones
        // may be rounded here.
        StoreNumber(static_cast<float>(value), at, order);
        break;
    case PlyScalar::Float64:
        StoreNumber(static_cast<double>(value), at, order);
        break;
    }
    return stored;
}

} // namespace tessarin_host
