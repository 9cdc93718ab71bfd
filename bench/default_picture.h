#pragma once

// The picture of surfplot's run without arguments, drawn in-process as the
// program draws it (captions included), for the measurement programs that
// encode it.

#include "demo/run.h"
#include "demo/scene.h"
#include "plot/canvas.h"
#include "plot/memory.h"

namespace default_picture {

// Draws the picture into a buffer of the canvas's bytes and one spare (the
// caller frees it with kovMemory_Free) and sets width and height; the working
// folder holds the font. nullptr when the picture cannot be drawn.
inline unsigned char* draw(int& width, int& height) {
    SurfplotRequest request;
    request.quiet = true;
    request.report = false;
    const int bytes = kov2D_InitializeCanvas(request.width, request.height, nullptr);
    auto* pixels = static_cast<unsigned char*>(kovMemory_Calloc(bytes + 1));
    SurfplotScene scene;
    if (!BuildScene(request, scene, nullptr) || !RenderSurfplotPicture(request, scene, pixels)) {
        kovMemory_Free(pixels);
        return nullptr;
    }
    width = request.width;
    height = request.height;
    return pixels;
}

}  // namespace default_picture
