// The glTF library's code, compiled once, as gltf_library.h configures it.
#define TINYGLTF_IMPLEMENTATION
#include "gltf_library.h"
