// The installed text rasteriser and its generation; see the header.
#include "engine/render/TextStyle.h"

#include <utility>

namespace stage {

namespace {

TextRasterizer& installed() {
    static TextRasterizer instance;
    return instance;
}
// Counts installations so that pictures built with an earlier rasteriser (or none) are rebuilt.
unsigned generation = 1;

}  // namespace

void setTextRasterizer(TextRasterizer rasterizer) {
    installed() = std::move(rasterizer);
    ++generation;
}

const TextRasterizer& getTextRasterizer() { return installed(); }

unsigned getTextRasterizerGeneration() { return generation; }

}  // namespace stage
