// The faces of a PLY file, rewritten: its header is read as far as the
// rewrite needs (the elements, their properties and their types), then the
// data is walked element by element up to the last face.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "face_rewriting.h"
#include "mesh_file.h"
#include "text_scan.h"

namespace tessarin_host {

namespace {

// The order matters: SizeOf uses an enumerator's position as an index into its table of sizes.
enum class Scalar { Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

// Looks the name up among the old and the sized spellings, so "uchar" and "uint8" give the same
// Scalar. A name in neither set ends the rewrite with the header line it stands on.
Scalar ScalarNamed(std::string_view name, std::size_t line) {
    constexpr std::pair<std::string_view, Scalar> kNames[] = {
        {"char", Scalar::Int8},       {"int8", Scalar::Int8},       {"uchar", Scalar::UInt8},
        {"uint8", Scalar::UInt8},     {"short", Scalar::Int16},     {"int16", Scalar::Int16},
        {"ushort", Scalar::UInt16},   {"uint16", Scalar::UInt16},   {"int", Scalar::Int32},
        {"int32", Scalar::Int32},     {"uint", Scalar::UInt32},     {"uint32", Scalar::UInt32},
        {"float", Scalar::Float32},   {"float32", Scalar::Float32}, {"double", Scalar::Float64},
        {"float64", Scalar::Float64},
    };
    for (const auto& [known, scalar] : kNames) {
        if (known == name) {
            return scalar;
        }
    }
    ThrowFileChanged(line, "a property's type is not one");
}

// One entry per enumerator, in the order of Scalar: Float32 stands seventh and gives 4, Float64
// eighth and gives 8.
std::size_t SizeOf(Scalar scalar) {
    constexpr std::size_t kSizes[] = {1, 1, 2, 2, 4, 4, 4, 8};
    return kSizes[static_cast<int>(scalar)];
}

// Kept in the order of declaration, since the values of an instance follow each other in that
// order.
struct Property {
    bool isList = false;
    // Has a meaning only when isList is set; a plain property leaves the default unread.
    Scalar countType = Scalar::UInt8;
    Scalar type = Scalar::UInt8;
    // Set by ReadHeader on the one list whose values are vertex indices; values of other
    // properties are passed over.
    bool isCorners = false;
};

struct Element {
    bool isFaces = false;
    std::size_t count = 0;
    std::vector<Property> properties;
};

struct Header {
    bool ascii = true;
    bool bigEndian = false;
    std::vector<Element> elements;
    // Counts the "end_header" line too, so a line of the data has this number added to its own.
    std::size_t lines = 0;
    // Where the data starts.
    std::size_t end = 0;
};

// Acts on the format, element, property and end_header lines; any other line, such as "ply" or a
// comment, is counted and passed over. The views in `tokens` point into `bytes`, so only the names
// needed after the loop are copied.
Header ReadHeader(std::string_view bytes) {
    Header header;
    bool ended = false;
    std::vector<std::string_view> tokens;
    // The corner list of the faces: "vertex_indices", or else "vertex_index".
    std::vector<std::string> faceProperties;
    for (std::size_t at = 0; at < bytes.size();) {
        // Without a further newline, find gives npos, and the minimum turns that into the end of
        // the bytes. The last line is then read like the others and the loop ends.
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        std::string_view line = bytes.substr(at, end - at);
        at = std::min(end + 1, bytes.size());
        ++header.lines;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        SplitTokens(line, tokens);
        if (tokens.empty()) {
            continue;
        }
        if (tokens[0] == "format" && tokens.size() > 1) {
            header.ascii = tokens[1] == "ascii";
            header.bigEndian = tokens[1] == "binary_big_endian";
        } else if (tokens[0] == "element" && tokens.size() == 3) {
            long long count = 0;
            ParseInteger(tokens[2], count);
            header.elements.push_back({tokens[1] == "face", static_cast<std::size_t>(count), {}});
        } else if (tokens[0] == "property") {
            // A property belongs to the element declared before it, so one without an element has
            // no place to go.
            if (tokens.size() < 3 || header.elements.empty()) {
                ThrowFileChanged(header.lines, "a property line is not one");
            }
            Property property;
            // "property list uchar int vertex_indices" has five tokens: the count type is token 2
            // and the value type token 3. In "property float x" the type is token 1.
            property.isList = tokens.size() == 5 && tokens[1] == "list";
            if (property.isList) {
                property.countType = ScalarNamed(tokens[2], header.lines);
            }
            property.type = ScalarNamed(tokens[property.isList ? 3 : 1], header.lines);
            Element& element = header.elements.back();
            element.properties.push_back(property);
            if (element.isFaces) {
                // Grows in step with the face element's properties, so a name's position here is
                // also its property's position there.
                faceProperties.emplace_back(tokens.back());
            }
        } else if (tokens[0] == "end_header") {
            // `at` is already past the newline of this line, which matters for binary data: its
            // first byte follows directly.
            header.end = at;
            ended = true;
            break;
        }
    }
    if (!ended) {
        ThrowFileChanged(header.lines, "its header has no end");
    }
    for (Element& element : header.elements) {
        if (!element.isFaces) {
            continue;
        }
        // The order of the names is the order of preference: "vertex_index" is looked for only if
        // "vertex_indices" is absent.
        for (const char* name : {"vertex_indices", "vertex_index"}) {
            auto found = std::find(faceProperties.begin(), faceProperties.end(), name);
            if (found != faceProperties.end()) {
                element.properties[static_cast<std::size_t>(found - faceProperties.begin())]
                    .isCorners = true;
                break;
            }
        }
        break;
    }
    return header;
}

// Builds the number from its highest byte down, whichever end of the value that byte is at. The
// bytes 01 02 give 258 as big-endian and 513 as little-endian.
std::uint64_t LoadBits(const char* at, std::size_t size, bool bigEndian) {
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < size; ++k) {
        const std::size_t from = bigEndian ? k : size - 1 - k;
        bits = (bits << 8) | static_cast<unsigned char>(at[from]);
    }
    return bits;
}

double LoadScalar(const char* at, Scalar scalar, bool bigEndian) {
    const std::uint64_t bits = LoadBits(at, SizeOf(scalar), bigEndian);
    switch (scalar) {
    // The cast to the narrow signed type brings the sign back: the byte 0xff is 255 in `bits` and
    // -1 as an Int8. Unsigned types need no such step and take the default.
    case Scalar::Int8:
        return static_cast<std::int8_t>(bits);
    case Scalar::Int16:
        return static_cast<std::int16_t>(bits);
    case Scalar::Int32:
        return static_cast<std::int32_t>(bits);
    case Scalar::Float32: {
        float value;
        const auto narrow = static_cast<std::uint32_t>(bits);
        std::memcpy(&value, &narrow, sizeof value);
        return value;
    }
    case Scalar::Float64: {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    default:
        return static_cast<double>(bits);
    }
}

// `value` in the bytes of `scalar`; its every corner index is a whole number
// that the type holds, and a lower one fits as well.
std::string StoreScalar(int value, Scalar scalar, bool bigEndian) {
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    // Floating types store the bit pattern of the converted number, not the integer's own bits.
    if (scalar == Scalar::Float32) {
        const float narrow = static_cast<float>(value);
        std::uint32_t narrowBits;
        std::memcpy(&narrowBits, &narrow, sizeof narrowBits);
        bits = narrowBits;
    } else if (scalar == Scalar::Float64) {
        const double wide = value;
        std::memcpy(&bits, &wide, sizeof bits);
    }
    const std::size_t size = SizeOf(scalar);
    std::string stored(size, '\0');
    // Takes the bytes from the lowest up, the reverse of LoadBits: 258 as a UInt16 becomes 02 01
    // in little-endian order and 01 02 in big-endian.
    for (std::size_t k = 0; k < size; ++k) {
        stored[bigEndian ? size - 1 - k : k] = static_cast<char>((bits >> (8 * k)) & 0xff);
    }
    return stored;
}

// The vertex that a corner's value names; -1 for a value that names none.
long long VertexNamed(double value) {
    // The range is tested before the cast, which is undefined for a double that the integer type
    // cannot hold. NaN fails the first comparison, and 2.5 differs from its floor, so both give
    // -1.
    return value >= 0 && value <= 2147483647.0 && value == std::floor(value)
               ? static_cast<long long>(value)
               : -1;
}

// An "ascii" file: one line per element instance, up to the last face.
void RewriteAscii(std::string_view bytes, const Header& header, SplicedBytes& spliced,
                  CornerWalk& corners) {
    LineWalker lines(bytes.substr(header.end));
    std::vector<std::string_view> tokens;
    // Starts at the header's last line, so that data which ends at once is still reported at a
    // line of the file.
    std::size_t line = header.lines;
    auto nextTokens = [&] {
        std::string_view text;
        while (lines.Next(text)) {
            SplitTokens(text, tokens);
            // Blank lines are no instances; they count in the line numbers but leave `line` at the
            // last line that held values.
            if (!tokens.empty()) {
                line = header.lines + lines.LineNumber();
                return;
            }
        }
        ThrowFileChanged(line, "its data ends before its last face");
    };
    // The next value of the line.
    std::size_t at = 0;
    auto nextValue = [&] {
        double value = -1;
        if (at == tokens.size() || !ParseNumber(tokens[at++], value)) {
            ThrowFileChanged(line, "a face line holds other values");
        }
        return value;
    };
    for (const Element& element : header.elements) {
        // Such an element has no lines in the data, so waiting for one would consume a line of the
        // next element.
        if (element.properties.empty()) {
            continue;
        }
        for (std::size_t instance = 0; instance < element.count; ++instance) {
            nextTokens();
            // The line of another element has to be consumed to reach the faces, but its values
            // are not looked at.
            if (!element.isFaces) {
                continue;
            }
            at = 0;
            for (const Property& property : element.properties) {
                // A plain property is handled as a list of one value, so both kinds go through the
                // same loop.
                const double count = property.isList ? nextValue() : 1;
                for (double k = 0; k < count; ++k) {
                    const double index = nextValue();
                    // The value has been read all the same, which moves `at` to the next property.
                    if (!property.isCorners) {
                        continue;
                    }
                    // Called for each corner in file order, changed or not, because the walk keeps
                    // its own place among the corners.
                    const int written = corners.Next(VertexNamed(index), line);
                    // An index that stays the same keeps its original spelling in the file.
                    if (written != index) {
                        const std::string_view token = tokens[at - 1];
                        // The token is a view into `bytes`, so the distance between the two
                        // pointers is its offset in the whole file, header included.
                        const auto from = static_cast<std::size_t>(token.data() - bytes.data());
                        spliced.Replace(from, from + token.size(), std::to_string(written));
                    }
                }
            }
        }
        if (element.isFaces) {
            break;
        }
    }
    corners.Finish(line);
}

// A binary file: every element instance's values in a row, up to the last
// face; the faces are told by their number, not by a line.
void RewriteBinary(std::string_view bytes, const Header& header, SplicedBytes& spliced,
                   CornerWalk& corners) {
    std::size_t at = header.end;
    // The place of `count` values of `size` bytes each at `at`.
    auto take = [&](double count, std::size_t size) {
        // Dividing the bytes left avoids a product that could overflow: with 10 bytes left and a
        // size of 4, a count of 2 passes and 3 fails. The negated form refuses NaN as well.
        if (!(count >= 0 && count <= static_cast<double>((bytes.size() - at) / size))) {
            ThrowFileChanged(0, "its data ends before its last face");
        }
        const std::size_t from = at;
        at += static_cast<std::size_t>(count) * size;
        return from;
    };
    for (const Element& element : header.elements) {
        // An element of no property takes no byte, however many it counts.
        if (element.properties.empty()) {
            continue;
        }
        for (std::size_t instance = 0; instance < element.count; ++instance) {
            for (const Property& property : element.properties) {
                double count = 1;
                if (property.isList) {
                    // A list's count stands in front of its values and has a type of its own, so
                    // it is taken first.
                    count = LoadScalar(bytes.data() + take(1, SizeOf(property.countType)),
                                       property.countType, header.bigEndian);
                }
                const std::size_t size = SizeOf(property.type);
                // Moves past all values of the property at once; for one that holds no corners,
                // nothing more is needed.
                const std::size_t first = take(count, size);
                if (!property.isCorners) {
                    continue;
                }
                // `at` already stands behind the list and so marks its end.
                for (std::size_t from = first; from < at; from += size) {
                    const double index =
                        LoadScalar(bytes.data() + from, property.type, header.bigEndian);
                    const int written = corners.Next(VertexNamed(index), 0);
                    if (written != index) {
                        // The new value fills exactly the bytes of the old one, so the offsets of
                        // all other values stay valid.
                        spliced.Replace(from, from + size,
                                        StoreScalar(written, property.type, header.bigEndian));
                    }
                }
            }
        }
        if (element.isFaces) {
            break;
        }
    }
    corners.Finish(0);
}

} // namespace

// The header decides which walk runs. Each walk ends with corners.Finish, and the spliced bytes
// are put together only after that.
std::string RewritePlyFaces(std::string_view bytes, const CornerChanges& changes) {
    SplicedBytes spliced(bytes);
    CornerWalk corners(changes);
    const Header header = ReadHeader(bytes);
    if (header.ascii) {
        RewriteAscii(bytes, header, spliced, corners);
    } else {
        RewriteBinary(bytes, header, spliced, corners);
    }
    return spliced.Finish();
}

} // namespace tessarin_host
