/*
 * Owns an SDL window, its renderer and one streaming texture, and shows each frame by uploading it
 * to the texture and drawing that over the output. When opening fails, the missing handles stay
 * null and `error_` holds SDL's reason; the size getters then answer 0 for what is missing, and
 * `present` refuses frames without a renderer.
 */
#include "platform/sdl/window.h"

namespace tabrilo::sdl {

SdlWindow::SdlWindow(const char* title, int width, int height) {
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    error_ = SDL_GetError();
    return;
  }
  // With this flag SDL_RenderPresent waits for the display's refresh, so `present` can block.
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
  // No accelerated renderer (a virtual display, say): SDL's own software one will do.
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) error_ = SDL_GetError();
}

SdlWindow::~SdlWindow() {
  // Goes from the texture to the window because each was made from the next.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
}

Vec2 SdlWindow::points() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {double(w), double(h)};
}

int SdlWindow::width() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlWindow::height() const {
  int w = 0, h = 0;
  if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

bool SdlWindow::present(const std::uint8_t* pixels, int width, int height, int stride) {
  if (!renderer_ || !pixels) return false;
  // The texture is reused while the frame size stays the same. If making a new one fails, the null
  // handle makes the next call try again.
  if (!texture_ || texture_w_ != width || texture_h_ != height) {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 width, height);
    texture_w_ = width;
    texture_h_ = height;
    if (!texture_) return false;
  }
  if (SDL_UpdateTexture(texture_, nullptr, pixels, stride) != 0) return false;
  SDL_RenderClear(renderer_);
  // Null rectangles stretch the whole texture over the whole output.
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace tabrilo::sdl
