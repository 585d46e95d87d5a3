// The files of the report page, built into the program: the page's own
// sources, and the three.js modules that draw its 3D view.
#pragma once

#include <cstddef>

namespace report_page {

// A file's bytes, in pieces to be joined in order.
struct EmbeddedText {
    const char* const* pieces;
    std::size_t pieceCount;
};

// The page, with a {{name}} for each part that the writer fills in: style,
// modules, data and viewer.
extern const EmbeddedText kPageTemplate;
extern const EmbeddedText kPageStyle;
// The page's own script, an ES module that imports three.js by the names
// "three" and "three/addons/controls/OrbitControls.js".
extern const EmbeddedText kViewerScript;
// three.js's module build, which imports nothing, and its orbit controls,
// which import "three".
extern const EmbeddedText kThreeModule;
extern const EmbeddedText kOrbitControls;

} // namespace report_page
