/*
 * Builds the mesh from packed binary values, using the header to know the type and order of each.
 * BinaryData::Read goes through the elements in header order and picks one of two paths:
 * ReadFixedSize for elements without lists, whose records can be taken or skipped in bulk, and
 * ReadRecords where a list makes each record's size known only on reading it. Both advance the
 * same stream, so each element must be consumed to its last byte before the next one starts.
 * PlyData gathers the mesh and holds the place that error messages name.
 */
#include "ply_binary_data.h"

#include <algorithm>
#include <cmath>

#include "ply_data.h"

namespace tessarin_host {

namespace {

// Binary data, element by element, taken from the stream as each value
// needs it.
class BinaryData {
public:
    BinaryData(const PlyHeader& header, ByteStream& bytes, std::optional<std::uint64_t> dataSize)
        : m_header(header), m_data(header, dataSize), m_bytes(bytes), m_order(ByteOrderOf(header)) {
    }
    MeshFile Read();
    std::vector<std::string> Warnings() const { return m_data.mesh.warnings; }

private:
    void ReadFixedSize(const PlyElement& element, std::size_t recordSize);
    void ReadRecords(const PlyElement& element);
    // The next value of the type, taken; the element is truncated after
    // `read` instances when the bytes end first.
    double Take(PlyScalar type, std::uint64_t read) {
        // Bytes must be in the window before they are loaded, and are given up only after.
        // Truncated needs m_data.element, which Read sets before each element.
        const std::size_t size = SizeOf(type);
        if (!m_bytes.Fill(size)) {
            m_data.Truncated(*m_data.element, read);
        }
        const double value = LoadPlyScalar(m_bytes.At(), type, m_order);
        m_bytes.Take(size);
        return value;
    }

    const PlyHeader& m_header;
    PlyData m_data;
    ByteStream& m_bytes;
    ByteOrder m_order;
};

// Elements without lists: their records, all of one size, read a window's
// worth at a time; other elements than the vertices passed over.
void BinaryData::ReadFixedSize(const PlyElement& element, std::size_t recordSize) {
    if (element.name != "vertex") {
        const std::uint64_t start = m_bytes.Taken();
        // The product is capped because it could wrap: 2^62 records of 12 bytes make 3 * 2^64,
        // which would wrap to 0 and skip nothing.
        const std::uint64_t bytes =
            element.count > UINT64_MAX / recordSize ? UINT64_MAX : element.count * recordSize;
        if (!m_bytes.Skip(bytes)) {
            // The bytes passed before the end tell how many records were whole: 30 bytes of
            // 12-byte records give 2.
            m_data.Truncated(element, (m_bytes.Taken() - start) / recordSize);
        }
        return;
    }
    for (std::uint64_t k = 0; k < element.count;) {
        if (!m_bytes.Fill(recordSize)) {
            m_data.Truncated(element, k);
        }
        // Fill has ensured at least one whole record, so every round makes progress. With 100
        // bytes held and 12-byte records, 8 are read and the 4 bytes left over begin the next
        // round's first record.
        const auto records = static_cast<std::size_t>(
            std::min<std::uint64_t>(element.count - k, m_bytes.Held() / recordSize));
        const unsigned char* at = m_bytes.At();
        for (std::size_t n = 0; n < records; ++n) {
            std::array<double, 3> position{};
            for (const PlyProperty& property : element.properties) {
                PlyData::TakeValue(property, LoadPlyScalar(at, property.type, m_order), position);
                at += SizeOf(property.type);
            }
            m_data.mesh.positions.push_back(position);
        }
        // Given up only after the whole batch, since `at` points into the window until then.
        m_bytes.Take(records * recordSize);
        k += records;
    }
}

void BinaryData::ReadRecords(const PlyElement& element) {
    for (std::uint64_t k = 0; k < element.count; ++k) {
        // Kept up to date for Fail, which names the instance counted from 1.
        m_data.instance = k;
        std::array<double, 3> position{};
        for (const PlyProperty& property : element.properties) {
            if (!property.isList) {
                PlyData::TakeValue(property, Take(property.type, k), position);
                continue;
            }
            const double count = Take(property.countType, k);
            m_data.CheckListCount(property, count);
            const std::size_t valueSize = SizeOf(property.type);
            if (property.role != PlyRole::Corners) {
                // Past 2^64 bytes, no data holds the list.
                const bool endless = count >= 0x1p64 / static_cast<double>(valueSize);
                // The cap also keeps the cast in range, as a floating-point count type can hold
                // counts beyond 64 bits. For 4-byte values, counts from 2^62 up are endless; the
                // skip then runs out of data and the element is reported as truncated.
                if (!m_bytes.Skip(endless ? UINT64_MAX
                                          : static_cast<std::uint64_t>(count) * valueSize)) {
                    m_data.Truncated(element, k);
                }
                continue;
            }
            // Refuses 0 and anything above INT_MAX, so the count fits the cast below.
            m_data.TakeCorners(count);
            for (auto left = static_cast<std::size_t>(count); left > 0;) {
                if (!m_bytes.Fill(valueSize)) {
                    m_data.Truncated(element, k);
                }
                // A list may be longer than the window, so its corners come in runs: with 4-byte
                // indices and 100 bytes held, up to 25 at a time.
                const std::size_t run = std::min(left, m_bytes.Held() / valueSize);
                const unsigned char* at = m_bytes.At();
                for (std::size_t n = 0; n < run; ++n, at += valueSize) {
                    m_data.TakeCorner(LoadPlyScalar(at, property.type, m_order));
                }
                m_bytes.Take(run * valueSize);
                left -= run;
            }
        }
        if (element.isFaces) {
            // There are no lines here, so a polygon's place is its face number, counted from 1.
            AddPolygonLine(m_data.mesh, k + 1);
        } else if (element.name == "vertex") {
            m_data.mesh.positions.push_back(position);
        }
    }
}

MeshFile BinaryData::Read() {
    for (const PlyElement& element : m_header.elements) {
        m_data.element = &element;
        m_data.instance = 0;
        const bool fixedSize = std::none_of(element.properties.begin(), element.properties.end(),
                                            [](const PlyProperty& p) { return p.isList; });
        if (!fixedSize) {
            ReadRecords(element);
            continue;
        }
        std::size_t recordSize = 0;
        for (const PlyProperty& property : element.properties) {
            recordSize += SizeOf(property.type);
        }
        // An element without properties also counts as fixed in size, with records of 0 bytes. It
        // takes nothing from the stream, and ReadFixedSize divides by the record size.
        if (recordSize > 0) {
            ReadFixedSize(element, recordSize);
        }
    }
    m_data.element = nullptr;
    // The bytes after the last element are counted where their number is
    // known, and otherwise only seen to be there.
    const std::optional<std::uint64_t> size = m_bytes.Size();
    if (size && *size > m_bytes.Taken()) {
        m_data.mesh.warnings.push_back(std::to_string(*size - m_bytes.Taken()) +
                                       " bytes after the last element skipped");
    } else if (!size && m_bytes.Fill(1)) {
        m_data.mesh.warnings.push_back("bytes after the last element skipped, unread");
    }
    m_data.mesh.numbersFaces = true;
    m_data.mesh.objects.push_back({"", 0, m_data.mesh.polygonSizes.size()});
    return std::move(m_data.mesh);
}

} // namespace

MeshFile ReadPlyBinaryData(const PlyHeader& header, ByteStream& bytes,
                           std::optional<std::uint64_t> dataSize) {
    // Declared outside the try block so that the handlers can still reach its warnings.
    BinaryData data(header, bytes, dataSize);
    try {
        return data.Read();
    } catch (const MeshFileError& error) {
        throw MeshFileError(error.Line(), error.what(), data.Warnings());
    } catch (const std::bad_alloc&) {
        throw OutOfMemory([&] { return data.Warnings(); });
    }
}

} // namespace tessarin_host
