/*
 * Draws a trend scene with GDI. A scene is a list of items, each with a role whose colour the
 * scene supplies. PaintTrendScene draws them in order onto any device context, making translucent
 * colours opaque against the ground colour and turning a clip to the scene's area on or off per
 * item. RenderTrendScene paints into a 32-bit top-down bitmap and copies its pixels out, and
 * EncodePng turns such pixels into PNG bytes through the Windows Imaging Component. GdiTrendFont
 * gives a font's line height and a text measurer for that font.
 */
#include "win32/TrendPainter.h"

#include <objbase.h>
#include <wincodec.h>

#include <cmath>
#include <cstring>

namespace {
std::wstring WideOf(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // MultiByteToWideChar returns 0 on empty or failed input, which gives an empty string.
    std::wstring wide(static_cast<std::size_t>(std::max(0, n)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}

int Round(double value) { return static_cast<int>(std::lround(value)); }

// A translucent colour as it shows over the ground.
COLORREF Solid(const TrendColor& color, const TrendColor& ground) {
    auto mix = [&](std::uint8_t over, std::uint8_t under) {
        // Per channel this is a weighted average with +127 for rounding: alpha 128, colour 255
        // over ground 0 gives (32640 + 127) / 255 = 128.
        return static_cast<BYTE>((over * color.alpha + under * (255 - color.alpha) + 127) / 255);
    };
    return RGB(mix(color.red, ground.red), mix(color.green, ground.green), mix(color.blue, ground.blue));
}

RECT RectOf(const TrendRect& rect) {
    // Right and bottom edges are rounded on their own, so a pixel width can differ by one from the
    // rounded width.
    return {Round(rect.left), Round(rect.top), Round(rect.Right()), Round(rect.Bottom())};
}

// A pen selected for one item, deleted again when it goes.
class SelectedPen {
public:
    // old is what the context held before; it is put back before the pen is deleted, since a
    // selected pen must not be deleted.
    SelectedPen(HDC dc, HPEN pen) : dc(dc), pen(pen), old(SelectObject(dc, pen)) {}
    ~SelectedPen() {
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    SelectedPen(const SelectedPen&) = delete;
    SelectedPen& operator=(const SelectedPen&) = delete;

private:
    HDC dc;
    HPEN pen;
    HGDIOBJ old;
};

HPEN PenFor(const TrendItem& item, COLORREF color) {
    // Dashed and dotted lines use a one-pixel cosmetic pen, as GDI draws those styles only at
    // width 1; solid lines get a geometric pen with round ends and joins, at least 1 pixel wide.
    if (item.stroke != TrendStroke::Solid) return CreatePen(item.stroke == TrendStroke::Dashed ? PS_DASH : PS_DOT, 1, color);
    const LOGBRUSH brush{BS_SOLID, color, 0};
    return ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                        static_cast<DWORD>(std::max(1, Round(item.width))), &brush, 0, nullptr);
}

void PaintText(HDC dc, const TrendItem& item, COLORREF color) {
    const std::wstring text = WideOf(item.text);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SetTextColor(dc, color);
    SetTextAlign(dc, (item.align == TrendAlign::Left ? TA_LEFT : item.align == TrendAlign::Center ? TA_CENTER : TA_RIGHT) | TA_TOP);
    // The point is the text's vertical centre: with TA_TOP the top sits half a line height above
    // it, so y 100 and tmHeight 16 put the top at 92.
    TextOutW(dc, Round(item.points[0].x), Round(item.points[0].y - metrics.tmHeight / 2.0), text.c_str(),
             static_cast<int>(text.size()));
}

void PaintItem(HDC dc, const TrendItem& item, COLORREF color) {
    switch (item.kind) {
        case TrendItem::Kind::Fill:
        case TrendItem::Kind::Outline: {
            const RECT rect = RectOf(item.rect);
            HBRUSH brush = CreateSolidBrush(color);
            if (item.kind == TrendItem::Kind::Fill) {
                FillRect(dc, &rect, brush);
            } else {
                FrameRect(dc, &rect, brush);
            }
            DeleteObject(brush);
            break;
        }
        case TrendItem::Kind::Line: {
            SelectedPen pen(dc, PenFor(item, color));
            MoveToEx(dc, Round(item.points[0].x), Round(item.points[0].y), nullptr);
            LineTo(dc, Round(item.points[1].x), Round(item.points[1].y));
            break;
        }
        case TrendItem::Kind::Polyline: {
            if (item.points.size() == 1) {
                // A lone reading: a dot as wide as the line.
                SelectedPen pen(dc, CreatePen(PS_NULL, 0, 0));
                HBRUSH brush = CreateSolidBrush(color);
                HGDIOBJ old = SelectObject(dc, brush);
                // The radius is the line width, at least 2 pixels; Ellipse leaves out its right
                // and bottom edges, hence the +1, so at x 10 with r 2 the dot covers pixels 8 to
                // 12.
                const int x = Round(item.points[0].x), y = Round(item.points[0].y), r = std::max(2, Round(item.width));
                Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
                SelectObject(dc, old);
                DeleteObject(brush);
                break;
            }
            std::vector<POINT> points;
            points.reserve(item.points.size());
            for (const TrendPoint& p : item.points) points.push_back({Round(p.x), Round(p.y)});
            SelectedPen pen(dc, PenFor(item, color));
            Polyline(dc, points.data(), static_cast<int>(points.size()));
            break;
        }
        case TrendItem::Kind::Shape: {
            std::vector<POINT> points;
            for (const TrendPoint& p : item.points) points.push_back({Round(p.x), Round(p.y)});
            // A null pen leaves the polygon with no outline, only the brush's fill.
            SelectedPen pen(dc, CreatePen(PS_NULL, 0, 0));
            HBRUSH brush = CreateSolidBrush(color);
            HGDIOBJ old = SelectObject(dc, brush);
            Polygon(dc, points.data(), static_cast<int>(points.size()));
            SelectObject(dc, old);
            DeleteObject(brush);
            break;
        }
        case TrendItem::Kind::Text: PaintText(dc, item, color); break;
    }
}

// Releases a COM interface when it goes.
template <typename Interface>
struct Held {
    Interface* p = nullptr;
    ~Held() {
        if (p) p->Release();
    }
    // Taking the address yields the inner pointer's slot, so &factory goes straight to the
    // creating calls.
    Interface** operator&() { return &p; }
    Interface* operator->() const { return p; }
};
}  // namespace

TrendFont GdiTrendFont(HFONT font) {
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    // The measurer keeps the font handle, so the font must outlive every use of the returned
    // TrendFont.
    return {metrics.tmHeight, [font](const std::string& text) {
                const std::wstring wide = WideOf(text);
                HDC dc = GetDC(nullptr);
                HGDIOBJ was = SelectObject(dc, font);
                SIZE size{};
                GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
                SelectObject(dc, was);
                ReleaseDC(nullptr, dc);
                return static_cast<int>(size.cx);
            }};
}

void PaintTrendScene(HDC dc, const TrendScene& scene, HFONT font) {
    // RestoreDC undoes the font, background mode, text colour, alignment and clip that the items
    // set.
    const int saved = SaveDC(dc);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const RECT area = RectOf(scene.area);
    HRGN clip = CreateRectRgn(area.left, area.top, area.right, area.bottom);
    bool clipped = false;
    const TrendColor& ground = scene.Color(TrendRole::Ground);
    for (const TrendItem& item : scene.items) {
        if (item.clipped != clipped) {
            // The clip changes only where an item's flag differs from the last one; a null region
            // removes it.
            SelectClipRgn(dc, item.clipped ? clip : nullptr);
            clipped = item.clipped;
        }
        PaintItem(dc, item, Solid(scene.Color(item.role), ground));
    }
    RestoreDC(dc, saved);
    // SelectClipRgn selects a copy, so the region can be deleted once painting is done.
    DeleteObject(clip);
}

bool RenderTrendScene(const TrendScene& scene, HFONT font, TrendPicture* picture) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = scene.width;
    info.bmiHeader.biHeight = -scene.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    // A 32-bit DIB section gives direct access to its bits, 4 bytes per pixel and rows with no
    // padding.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return false;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PaintTrendScene(dc, scene, font);
    // GDI may batch drawing; the flush makes the bits complete before they are read.
    GdiFlush();
    picture->width = scene.width;
    picture->height = scene.height;
    const auto* first = static_cast<const std::uint32_t*>(bits);
    // There are width times height pixels, so 300 by 200 gives 60000 values.
    picture->pixels.assign(first, first + static_cast<std::size_t>(scene.width) * scene.height);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return true;
}

bool EncodePng(const TrendPicture& picture, std::string* png) {
    // The window's thread may have COM set up already, in either model; then it stays so.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool done = false;
    {
        Held<IWICImagingFactory> factory;
        Held<IStream> stream;
        Held<IWICBitmapEncoder> encoder;
        Held<IWICBitmapFrameEncode> frame;
        Held<IPropertyBag2> options;
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        // Rows of blue, green, red, each row a multiple of 4 bytes.
        const UINT stride = (static_cast<UINT>(picture.width) * 3 + 3) & ~3u;
        std::vector<BYTE> rows(static_cast<std::size_t>(stride) * picture.height);
        for (int y = 0; y < picture.height; ++y) {
            // A 32-bit DIB pixel is stored blue, green, red, then an unused byte, so its first
            // three bytes are already in BGR order.
            for (int x = 0; x < picture.width; ++x) std::memcpy(&rows[y * stride + x * 3], &picture.pixels[y * picture.width + x], 3);
        }
        HGLOBAL memory = nullptr;
        // The chain stops at the first failure; an empty picture fails before anything is created.
        done = picture.width > 0 && picture.height > 0 &&
               SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                          reinterpret_cast<void**>(&factory))) &&
               SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
               SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
               SUCCEEDED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) &&
               SUCCEEDED(encoder->CreateNewFrame(&frame, &options)) && SUCCEEDED(frame->Initialize(options.p)) &&
               SUCCEEDED(frame->SetSize(static_cast<UINT>(picture.width), static_cast<UINT>(picture.height))) &&
               SUCCEEDED(frame->SetPixelFormat(&format)) && IsEqualGUID(format, GUID_WICPixelFormat24bppBGR) &&
               SUCCEEDED(frame->WritePixels(static_cast<UINT>(picture.height), stride, static_cast<UINT>(rows.size()), rows.data())) &&
               SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit()) &&
               SUCCEEDED(GetHGlobalFromStream(stream.p, &memory));
        STATSTG stat{};
        // Stat gives the bytes written, since the memory block may be larger than the encoded
        // image.
        done = done && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME));
        if (done) {
            const void* bytes = GlobalLock(memory);
            done = bytes != nullptr;
            if (done) png->assign(static_cast<const char*>(bytes), static_cast<std::size_t>(stat.cbSize.QuadPart));
            GlobalUnlock(memory);
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return done;
}
