/*
 * Writes the report page by copying an embedded template and replacing each marker in it with a
 * generated part: style, script modules, data or viewer script. WriteHtmlReport first runs
 * CheckView on each view, then WritePart sends each marker's name to its writer. Names and counts
 * go into the data as JSON, while coordinates, indices and pair values go as base64 of their raw
 * bytes. WriteFiles and WriteViews are tied by order alone: the view number that an object gets in
 * the first is its place in the array that the second writes.
 */
#include "html_report.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "html_report_view.h"
#include "number_text.h"
#include "report_page_files.h"

namespace tessarin_host {

namespace {

// The embedded texts are held in pieces, so they are put together before a marker search or base64
// encoding, either of which could otherwise meet a break in the middle.
std::string Joined(const report_page::EmbeddedText& text) {
    std::string joined;
    for (std::size_t piece = 0; piece < text.pieceCount; ++piece) {
        joined += text.pieces[piece];
    }
    return joined;
}

// A JSON string that can stand inside the page's <script> element: no '<'
// in it can close the element, whatever names and paths hold. Bytes that
// are not UTF-8 become U+FFFD.
std::string JsonText(std::string_view text) {
    // The dump includes the surrounding quotes, so callers add none.
    const std::string json = nlohmann::json(std::string(text))
                                 .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string safe;
    safe.reserve(json.size());
    for (char c : json) {
        if (c == '<') {
            safe += "\\u003c";
        } else {
            safe += c;
        }
    }
    return safe;
}

// Writes bytes as base64, as they come in pieces: each piece but the last
// a whole number of 3-byte groups.
class Base64Writer {
public:
    explicit Base64Writer(std::ostream& out) : m_out(out) {}

    // Each 3 bytes become 24 bits, cut into four 6-bit digits: the bytes 77, 97, 110 give the
    // digits 19, 22, 5, 46, which is TWFu. A remainder is padded at once and not kept for the next
    // call, which is why only the last piece may have one.
    void Write(const unsigned char* bytes, std::size_t size) {
        static constexpr char kDigits[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::size_t i = 0;
        for (; i + 3 <= size; i += 3) {
            const std::uint32_t group =
                (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
            Put({kDigits[(group >> 18) & 63], kDigits[(group >> 12) & 63],
                 kDigits[(group >> 6) & 63], kDigits[group & 63]});
        }
        // One byte left gives two digits and two '=', two bytes give three digits and one '='. The
        // missing bytes count as zero: 77 alone becomes TQ==.
        if (i < size) {
            const bool two = i + 1 < size;
            const std::uint32_t group =
                (std::uint32_t{bytes[i]} << 16) | (two ? std::uint32_t{bytes[i + 1]} << 8 : 0);
            Put({kDigits[(group >> 18) & 63], kDigits[(group >> 12) & 63],
                 two ? kDigits[(group >> 6) & 63] : '=', '='});
        }
    }
    void Flush() {
        m_out.write(m_block, static_cast<std::streamsize>(m_used));
        m_used = 0;
    }
    // The last, partly filled block reaches the stream only here or by a call of Flush, so a
    // writer has to be gone before anything else is written after its digits.
    ~Base64Writer() { Flush(); }

private:
    void Put(const std::array<char, 4>& digits) {
        std::memcpy(m_block + m_used, digits.data(), 4);
        m_used += 4;
        // The block's 4096 bytes are a multiple of 4, so the count lands exactly on the end and
        // the copy above never runs past it.
        if (m_used == sizeof m_block) {
            Flush();
        }
    }
    std::ostream& m_out;
    char m_block[4096];
    std::size_t m_used = 0;
};

void WriteBase64(std::ostream& out, const unsigned char* bytes, std::size_t size) {
    Base64Writer writer(out);
    writer.Write(bytes, size);
}

// The values as the bytes of a JavaScript typed array, which is
// little-endian on every machine that runs a browser, in base64 between
// quotes. Taken a piece at a time: a whole copy of a 1M-edge view's bytes
// cost more than their writing.
template <class Value> void WriteTypedArray(std::ostream& out, const std::vector<Value>& values) {
    // Nothing written names the element type, so the script that reads the array has to know it. A
    // change of Value in a caller changes the page's format.
    static_assert(std::is_arithmetic_v<Value> && (sizeof(Value) == 4 || sizeof(Value) == 8));
    using Bits = std::conditional_t<sizeof(Value) == 4, std::uint32_t, std::uint64_t>;
    // 1,536 bytes a piece: whole base64 groups of 3 bytes, and whole values.
    constexpr std::size_t kPieceValues = 3 * 8 * 64 / sizeof(Value);
    unsigned char piece[kPieceValues * sizeof(Value)];
    out << '"';
    {
        // The inner scope ends the writer, and so flushes it, before the closing quote is written.
        // An empty list leaves just the two quotes.
        Base64Writer writer(out);
        for (std::size_t first = 0; first < values.size(); first += kPieceValues) {
            const std::size_t count = std::min(kPieceValues, values.size() - first);
            for (std::size_t k = 0; k < count; ++k) {
                Bits bits;
                std::memcpy(&bits, &values[first + k], sizeof bits);
                for (std::size_t byte = 0; byte < sizeof bits; ++byte) {
                    // Shifting takes the lowest byte first whatever the byte order of this
                    // machine. The 32-bit value 1 gives the bytes 1, 0, 0, 0 and so AQAAAA==.
                    piece[k * sizeof bits + byte] = static_cast<unsigned char>(bits >> (8 * byte));
                }
            }
            writer.Write(piece, count * sizeof(Value));
        }
    }
    out << '"';
}

// A view made elsewhere (in a job) is written only if it holds together.
void CheckView(const HtmlReportObject& object) {
    const ViewGeometry& view = *object.view;
    const auto fail = [&](const std::string& what) {
        throw std::invalid_argument("HTML report: object " + object.fullName + ": " + what);
    };
    // Positions come three to a vertex and lines two vertex indices to a segment, and there must
    // be at least one segment for each duplicate edge. Two duplicate edges thus need four or more
    // entries in lines.
    if (view.positions.size() % 3 != 0 || view.lines.size() % 2 != 0 ||
        view.lines.size() / 2 < view.duplicateEdges.size()) {
        fail("its view is not whole");
    }
    const auto checkVertices = [&](const std::vector<std::uint32_t>& vertices) {
        for (std::uint32_t vertex : vertices) {
            // With 9 position values there are 3 vertices, so the indices 0 to 2 pass and 3 is
            // refused.
            if (vertex >= view.positions.size() / 3) {
                fail("its view draws vertex " + std::to_string(vertex) + " of " +
                     std::to_string(view.positions.size() / 3));
            }
        }
    };
    checkVertices(view.lines);
    for (const ViewFinding& finding : view.findings) {
        if (finding.lines.size() % 2 != 0) {
            fail("its view's " + finding.name + " are not whole");
        }
        checkVertices(finding.lines);
        checkVertices(finding.points);
    }
    for (const HtmlReportPair& pair : object.pairs) {
        for (int edge : pair.edges) {
            // The binary search relies on duplicateEdges being in ascending order; in an unsorted
            // list it could miss an edge that is there.
            if (!std::binary_search(view.duplicateEdges.begin(), view.duplicateEdges.end(), edge)) {
                fail("a pair names edge " + std::to_string(edge) +
                     ", which its view does not draw");
            }
        }
    }
}

void WriteFiles(std::ostream& out, const HtmlReport& report) {
    // Counts only the objects that have a view, in the order in which WriteViews goes through
    // them. Three objects of which the second has no view get 0, null and 1; a change of order or
    // of the condition in one function has to be made in the other.
    int views = 0;
    out << "\"files\":[";
    for (std::size_t f = 0; f < report.files.size(); ++f) {
        const HtmlReportFile& file = report.files[f];
        out << (f == 0 ? "" : ",") << "{\"path\":" << JsonText(file.path)
            << ",\"error\":" << (file.error.empty() ? "null" : JsonText(file.error))
            << ",\"objects\":[";
        for (std::size_t o = 0; o < file.objects.size(); ++o) {
            const HtmlReportObject& object = file.objects[o];
            out << (o == 0 ? "" : ",") << "{\"name\":" << JsonText(object.name)
                << ",\"fullName\":" << JsonText(object.fullName)
                << ",\"edges\":" << object.edgeCount << ",\"pairs\":" << object.pairCount
                << ",\"incomplete\":"
                << (object.incomplete.empty() ? "null" : JsonText(object.incomplete))
                << ",\"findings\":{";
            for (std::size_t k = 0; k < object.findings.size(); ++k) {
                out << (k == 0 ? "" : ",") << JsonText(object.findings[k].name) << ":"
                    << object.findings[k].count;
            }
            out << "},\"view\":" << (object.view.has_value() ? std::to_string(views++) : "null")
                << "}";
        }
        out << "]}";
    }
    out << "]";
}

// Flattens the pairs into one array per kind of value, so the place of a value tells whose it is.
// Pair k has its edges and its lines at 2k and 2k + 1, its file vertices at 4k to 4k + 3, two for
// each side, and its difference at k.
void WritePairs(std::ostream& out, const std::vector<HtmlReportPair>& pairs) {
    std::vector<std::int32_t> edges;
    std::vector<double> fileVertices;
    std::vector<double> lines;
    std::vector<double> differences;
    for (const HtmlReportPair& pair : pairs) {
        for (int side = 0; side < 2; ++side) {
            edges.push_back(pair.edges[side]);
            // As doubles, which is what a JavaScript number is; whole numbers up to 2^53 stay
            // exact.
            fileVertices.push_back(static_cast<double>(pair.fileVertices[side][0]));
            fileVertices.push_back(static_cast<double>(pair.fileVertices[side][1]));
            lines.push_back(static_cast<double>(pair.lines[side]));
        }
        differences.push_back(pair.largestDifference);
    }
    out << "{\"count\":" << pairs.size() << ",\"edges\":";
    WriteTypedArray(out, edges);
    out << ",\"fileVertices\":";
    WriteTypedArray(out, fileVertices);
    out << ",\"lines\":";
    WriteTypedArray(out, lines);
    out << ",\"differences\":";
    WriteTypedArray(out, differences);
    out << "}";
}

void WriteViewFindings(std::ostream& out, const std::vector<ViewFinding>& findings) {
    out << "[";
    for (std::size_t k = 0; k < findings.size(); ++k) {
        const ViewFinding& finding = findings[k];
        out << (k == 0 ? "" : ",") << "{\"name\":" << JsonText(finding.name)
            << ",\"items\":" << finding.items << ",\"lines\":";
        WriteTypedArray(out, finding.lines);
        out << ",\"points\":";
        WriteTypedArray(out, finding.points);
        out << "}";
    }
    out << "]";
}

// The views as the checks chose them, each bounded (kOtherEdgeBudget,
// kFindingShapeBudget).
void WriteViews(std::ostream& out, const HtmlReport& report) {
    out << "\"views\":[";
    // A flag and not an index decides on the comma, because objects without a view are skipped and
    // the first one written may be in a later file.
    bool first = true;
    for (const HtmlReportFile& file : report.files) {
        for (const HtmlReportObject& object : file.objects) {
            if (!object.view.has_value()) {
                continue;
            }
            const ViewGeometry& view = *object.view;
            out << (first ? "" : ",") << "{\"offset\":[" << ShortestText(view.offset[0]) << ","
                << ShortestText(view.offset[1]) << "," << ShortestText(view.offset[2])
                << "],\"radius\":" << ShortestText(view.radius) << ",\"positions\":";
            WriteTypedArray(out, view.positions);
            out << ",\"lines\":";
            WriteTypedArray(out, view.lines);
            out << ",\"duplicateEdges\":";
            WriteTypedArray(out, view.duplicateEdges);
            out << ",\"findings\":";
            WriteViewFindings(out, view.findings);
            out << ",\"otherEdges\":" << view.otherEdges
                << ",\"otherEdgesDrawn\":" << view.otherEdgesDrawn
                << ",\"undrawable\":" << view.undrawable << ",\"pairs\":";
            WritePairs(out, object.pairs);
            out << "}";
            first = false;
        }
    }
    out << "]";
}

// Base64 has neither quotes nor '<', so the module's source needs no further escaping inside the
// JSON string or the script element around it.
void WriteModuleUrl(std::ostream& out, const report_page::EmbeddedText& module) {
    const std::string text = Joined(module);
    out << "\"data:text/javascript;base64,";
    WriteBase64(out, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    out << '"';
}

// The import map that gives the page's script three.js from the page itself.
void WriteModules(std::ostream& out) {
    out << "{\"imports\":{\"three\":";
    WriteModuleUrl(out, report_page::kThreeModule);
    // OrbitControls itself imports from "three", and that name resolves through the same map, so
    // both modules share one copy of the library.
    out << ",\"three/addons/controls/OrbitControls.js\":";
    WriteModuleUrl(out, report_page::kOrbitControls);
    out << "}}";
}

// The name must match exactly, without spaces around it. The style and the viewer script are
// copied unchanged, while texts in the data pass through JsonText.
void WritePart(std::ostream& out, std::string_view part, const HtmlReport& report) {
    if (part == "style") {
        out << Joined(report_page::kPageStyle);
    } else if (part == "modules") {
        WriteModules(out);
    } else if (part == "data") {
        out << "{\"threshold\":" << JsonText(report.threshold)
            << ",\"filesNotChecked\":" << report.filesNotChecked << ",";
        WriteFiles(out, report);
        out << ",";
        WriteViews(out, report);
        out << "}";
    } else if (part == "viewer") {
        out << Joined(report_page::kViewerScript);
    } else {
        // By now the page up to this marker has been written, unlike with the checks in
        // WriteHtmlReport, which throw before any output.
        throw std::logic_error("the report page's template names no part " + std::string(part));
    }
}

} // namespace

void WriteHtmlReport(const HtmlReport& report, std::ostream& out) {
    // Before any of the page is written, so that bad data leaves nothing.
    for (const HtmlReportFile& file : report.files) {
        for (const HtmlReportObject& object : file.objects) {
            if (object.view.has_value()) {
                CheckView(object);
            }
        }
    }
    const std::string page = Joined(report_page::kPageTemplate);
    std::size_t done = 0;
    while (true) {
        // For a{{data}}b the marker opens at 1 and closes at 7: "a" is copied, the 4 characters
        // from 3 name the part, and done moves to 9. Only the template is searched, so braces in a
        // file's name or in a script are never taken for a marker.
        const std::size_t open = page.find("{{", done);
        if (open == std::string::npos) {
            break;
        }
        const std::size_t close = page.find("}}", open);
        // An opening without its end is no marker: the rest of the template, braces included, is
        // copied as it is after the loop.
        if (close == std::string::npos) {
            break;
        }
        out << std::string_view(page).substr(done, open - done);
        WritePart(out, std::string_view(page).substr(open + 2, close - open - 2), report);
        done = close + 2;
    }
    out << std::string_view(page).substr(done);
}

} // namespace tessarin_host
