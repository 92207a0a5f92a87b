// Drawing: device contexts over a window's raster (its client area, one
// 24-bit pixel each), with the pens, brushes, text, lines and rectangles the
// programs use. What is drawn stays in the raster until the window is
// erased (WM_ERASEBKGND's default fills it with the window's background)
// or resized; tests read pixels back with GetPixel, the view shows them.
//
// Rules the callers may rely on:
// - Coordinates are client pixels; everything is clipped to the client area.
// - Rectangle and FillRect exclude the right and bottom edges; LineTo
//   excludes its end point; a pen draws one pixel wide (PS_DOT: one on, one
//   off, starting on); as Windows does.
// - Text uses the stand-in's own 6 x 8 pixel cell font for every face.
// - A DC from GetDC must go back with ReleaseDC; a stale DC draws nothing.
#pragma once

#include "platform/ui/types.h"

namespace win32 {

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_NULL = 5;
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int DEFAULT_GUI_FONT = 17;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
inline constexpr UINT DT_LEFT = 0x0;
inline constexpr UINT DT_CENTER = 0x1;
inline constexpr UINT DT_RIGHT = 0x2;
inline constexpr UINT DT_VCENTER = 0x4;
inline constexpr UINT DT_SINGLELINE = 0x20;
inline constexpr UINT DT_CALCRECT = 0x400;

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;
};

HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
// Validates the window; sends WM_ERASEBKGND first when it was invalidated
// with erase.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

HPEN CreatePen(int style, int width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face);
HGDIOBJ GetStockObject(int which);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);  // returns the one selected before
BOOL DeleteObject(HGDIOBJ object);             // stock objects are never deleted
COLORREF GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
BOOL LineTo(HDC dc, int x, int y);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);  // pen outline, brush inside
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
COLORREF GetPixel(HDC dc, int x, int y);  // CLR_INVALID outside the client area
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
int SetBkMode(HDC dc, int mode);
BOOL TextOut(HDC dc, int x, int y, const char* text, int length);
int DrawText(HDC dc, const char* text, int length, RECT* rect, UINT format);
BOOL GetTextExtentPoint32(HDC dc, const char* text, int length, SIZE* size);

}  // namespace win32
