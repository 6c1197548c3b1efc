// SdlWindow: the desktop window, which shows frames drawn in memory (premultiplied ARGB32,
// as Cairo draws them) through an SDL streaming texture of the same pixel layout. It asks
// for a high-density drawable: its size in points (what the game lays out in, and where
// mouse events land) may then be smaller than its drawable in pixels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "value/value.h"

namespace tabrilo::sdl {

class SdlWindow {
 public:
  // Opens a resizable window of that size in points; `error()` says why when it failed.
  SdlWindow(const char* title, int width, int height);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }

  // The window's size in points, and its drawable's in pixels.
  Vec2 points() const;
  int width() const;
  int height() const;

  // Shows one frame of `width` × `height` pixels, `stride` bytes a row.
  bool present(const std::uint8_t* pixels, int width, int height, int stride);

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0, texture_h_ = 0;
  std::string error_;
};

}  // namespace tabrilo::sdl
