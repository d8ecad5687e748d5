#pragma once
// The trend's scene painted with GDI, into any device context (the window's memory
// bitmap, a picture to save), and the PNG of such a picture made by the Windows
// imaging component. GDI has no translucency: a colour with alpha is mixed with the
// scene's ground, over which the translucent parts lie.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/trend/TrendModel.h"

// What the model needs to know of `font`: its height and the width of a text.
TrendFont GdiTrendFont(HFONT font);

// Paints `scene` at the context's origin with `font`; the context's objects, clipping
// and modes are as they were afterwards.
void PaintTrendScene(HDC dc, const TrendScene& scene, HFONT font);

// A picture of top-down 32-bit pixels (blue, green, red, unused) in memory.
struct TrendPicture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
// `scene` painted into a picture of its size; false when GDI could not make one.
bool RenderTrendScene(const TrendScene& scene, HFONT font, TrendPicture* picture);

// The picture as a PNG file's bytes; false when the imaging component failed.
bool EncodePng(const TrendPicture& picture, std::string* png);
