// The glTF library as this program builds it: it reads buffers only through
// the readers' own file access, and decodes or writes no images.
#pragma once

// Its code for writing files uses std::ofstream without including <fstream>.
#include <fstream>

#define TINYGLTF_NO_FS
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
