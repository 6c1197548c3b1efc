// tabrilo_icons: writes the game's icons into a folder: tabrilo-N.png at every size the
// desktop and the web page use, tabrilo-maskable-N.png for web manifests, and tabrilo.svg.
//   usage: tabrilo_icons --assets ASSETS_DIR OUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/cairo/cairo_canvas.h"
#include "platform/native/native_assets.h"
#include "surface/drawing/primitives.h"
#include "tools/icons/icon.h"

namespace {

using tabrilo::IconShape;

constexpr int ROUNDED_SIZES[] = {16, 32, 48, 64, 128, 192, 256, 512};
constexpr int MASKABLE_SIZES[] = {192, 512};
// The SVG's nominal size; the block texture is embedded at this resolution.
constexpr int SVG_SIZE = 256;

bool write_png(const tabrilo::Assets& assets, const std::string& path, int size, IconShape shape) {
  tabrilo::CairoCanvas canvas(assets, size, size);
  tabrilo::draw_icon(canvas, size, shape);
  return canvas.write_png(path);
}

bool write_svg(const tabrilo::Assets& assets, const std::string& path) {
  tabrilo::CairoCanvas canvas(assets, SVG_SIZE, SVG_SIZE, path);
  tabrilo::draw_icon(canvas, SVG_SIZE, IconShape::rounded);
  return canvas.finish();
}

int usage() {
  std::fputs("usage: tabrilo_icons --assets ASSETS_DIR OUT_DIR\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string assets_dir, out;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--assets" && i + 1 < argc)
      assets_dir = argv[++i];
    else if (arg.starts_with("-") || !out.empty())
      return usage();
    else
      out = arg;
  }
  if (assets_dir.empty() || out.empty()) return usage();
  tabrilo::NativeAssets assets(assets_dir);
  // Without the font and the block texture the drawing would come out wrong but quietly.
  if (!assets.read("DejaVuSans.ttf") || !assets.read(std::string(tabrilo::BLOCK_TEXTURE))) {
    std::fprintf(stderr, "tabrilo_icons: no game assets in %s\n", assets_dir.c_str());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  bool ok = true;
  auto wrote = [&](bool done, const std::string& path) {
    if (!done) std::fprintf(stderr, "tabrilo_icons: could not write %s\n", path.c_str());
    ok = ok && done;
  };
  for (int size : ROUNDED_SIZES) {
    std::string path = out + "/tabrilo-" + std::to_string(size) + ".png";
    wrote(write_png(assets, path, size, IconShape::rounded), path);
  }
  for (int size : MASKABLE_SIZES) {
    std::string path = out + "/tabrilo-maskable-" + std::to_string(size) + ".png";
    wrote(write_png(assets, path, size, IconShape::maskable), path);
  }
  std::string svg = out + "/tabrilo.svg";
  wrote(write_svg(assets, svg), svg);
  return ok ? 0 : 1;
}
