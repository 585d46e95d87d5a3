/*
 * Picks a reader by the file's extension and feeds it text in blocks, from memory or from a file.
 * One format value selects both the rule for cutting blocks and the reader, so the two match.
 * Polygon lines are kept in 32 bits plus a list of wraps, an encoding that AddPolygonLine writes
 * and PolygonLine undoes.
 */
#include "mesh_file.h"

#include <algorithm>
#include <iterator>

#include "file_bytes.h"
#include "obj_reader.h"
#include "off_reader.h"
#include "text_blocks.h"
#include "text_pieces.h"

namespace tessarin_host {

namespace {

constexpr std::uint64_t kLineWrap = std::uint64_t{1} << 32;

std::string LowerCase(std::string text) {
    // Changes A to Z only, whatever the locale, and leaves other bytes of a name as they are.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    });
    return text;
}

MayCutAfter CutRuleOf(MeshFormat format) {
    return format == MeshFormat::Obj ? ObjMayCutAfter : OffMayCutAfter;
}

MeshFile ReadFormat(TextBlocks& blocks, MeshFormat format, const ReadingOptions& options) {
    return format == MeshFormat::Obj ? ReadObj(blocks, options) : ReadOff(blocks, options);
}

} // namespace

std::uint64_t PolygonLine(const MeshFile& file, std::size_t polygon) {
    const auto wraps = static_cast<std::uint64_t>(
        std::upper_bound(file.polygonLineWraps.begin(), file.polygonLineWraps.end(), polygon) -
        file.polygonLineWraps.begin());
    return file.polygonLines[polygon] + wraps * kLineWrap;
}

void AddPolygonLine(MeshFile& file, std::uint64_t line) {
    // Runs before the line is added, while the size is still this polygon's index. A jump over
    // several multiples of 2^32 adds the index once for each. Lines must come in ascending order,
    // since a wrap counts for all later polygons.
    while (file.polygonLineWraps.size() < line / kLineWrap) {
        file.polygonLineWraps.push_back(file.polygonLines.size());
    }
    file.polygonLines.push_back(static_cast<std::uint32_t>(line % kLineWrap));
}

MeshFile ReadMeshText(std::string_view bytes, MeshFormat format, const ReadingOptions& options) {
    TextBlocks blocks(bytes, options, CutRuleOf(format));
    return ReadFormat(blocks, format, options);
}

std::optional<MeshFormatName> MeshFormatOfName(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // A name that begins with its only dot, such as ".obj", has no extension
    // to the library; to a user it is all extension.
    const std::string name = path.filename().string();
    if (extension.empty() && name.size() > 1 && name[0] == '.') {
        extension = name;
    }
    extension = LowerCase(extension);
    for (const MeshFormatName& format : kMeshFormats) {
        if (extension == format.extension) {
            return format;
        }
    }
    return std::nullopt;
}

MeshFormat FormatOfFile(const std::filesystem::path& path) {
    if (std::optional<MeshFormatName> name = MeshFormatOfName(path)) {
        return name->format;
    }
    std::string extensions;
    // Joins the extensions as ".obj or .off"; a third format would give "a, b or c".
    for (std::size_t k = 0; k < std::size(kMeshFormats); ++k) {
        extensions += (k == 0 ? "" : k + 1 == std::size(kMeshFormats) ? " or " : ", ");
        extensions += kMeshFormats[k].extension;
    }
    throw MeshFileError(0, "not a mesh file that can be read: the name must end in " + extensions);
}

MeshFile ReadMeshFile(const std::filesystem::path& path, const ReadingOptions& options) {
    // Comes first, so that a name of another format fails before the file is opened.
    const MeshFormat format = FormatOfFile(path);
    FileBytes file(path);
    TextBlocks blocks(file, options, CutRuleOf(format));
    return ReadFormat(blocks, format, options);
}

} // namespace tessarin_host
