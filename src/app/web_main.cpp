// The web page's entry point. Loads the saved files from IndexedDB and waits for the font
// and pictures, then builds the view over the browser backends and drives it from the
// page's animation frames. The host page (web/host.js) reaches the game through
// Module.tabriloKey and Module.tabriloState; leaving the page hands the pointer relay back.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cctype>
#include <memory>
#include <string>

#include "platform/native/native_assets.h"
#include "platform/native/system_clock.h"
#include "platform/platform.h"
#include "platform/web/web_audio.h"
#include "platform/web/web_canvas.h"
#include "platform/web/web_clipboard.h"
#include "platform/web/web_host.h"
#include "platform/web/web_js.h"
#include "platform/web/web_storage.h"
#include "surface/surface.h"
#include "value/json.h"

namespace tabrilo {
namespace {

constexpr const char* DATA_DIR = "/tabrilo";

// Everything the page's one game owns, alive for the life of the page.
struct WebGame {
  NativeAssets assets{"/assets"};
  WebStorage storage{DATA_DIR};
  SystemClock clock;
  WebClipboard clipboard;
  WebHost host;
  WebAudio audio;
  WebCanvas canvas;
  Platform platform;
  ToyCaches caches;  // kept for the life of the page
  std::unique_ptr<View> view;
  std::string failure;  // why the game could not start, shown on the page
  Vec2 size;
  bool announced = false;
  std::string state_json;   // kept so the page can read the returned pointer
  std::string labels_json;  // the same for the buttons' labels
};

WebGame* game = nullptr;

void start() {
  Platform& p = game->platform;
  p.storage = &game->storage;
  p.clock = &game->clock;
  p.assets = &game->assets;
  p.clipboard = &game->clipboard;
  p.audio = &game->audio;
  p.host = &game->host;
  p.browser = true;
  p.headless = false;
  ToyStart made = make_toy(p, game->caches);
  if (!made.ok()) {
    game->failure = made.error;
    p.warn(made.error);
    return;
  }
  game->view = std::move(made.toy);
  game->canvas.measure();
  game->size = game->canvas.size();
  game->view->resize(game->size);
  game->view->ready();
}

void draw() {
  game->canvas.begin_frame();
  game->view->draw(game->canvas);
}

// A broken data file: the reason stands on the page instead of the game.
void show_failure() {
  game->canvas.begin_frame();
  Vec2 size = game->canvas.size();
  game->canvas.fill_rect({0, 0, size.x, size.y}, hex_color("#e8e4d9"));
  game->canvas.draw_text(game->failure, {24, 48}, 18, hex_color("#26474e"));
}

// Answers no message, so the page leaves without asking.
const char* leaving(int, const void*, void*) {
  if (game && game->view) game->view->leave();
  return nullptr;
}

void frame() {
  if (!game->failure.empty()) return;
  if (!game->view) {
    // The saved files must be loaded, and the font and pictures decoded, before the
    // first frame: the game reads its progress at start and measures its text.
    if (!web_storage_ready() || tabrilo_web_assets_pending() > 0) return;
    start();
    if (!game->view) {
      show_failure();
      return;
    }
  }
  View& view = *game->view;
  bool redraw = false;
  // The layout follows the CSS size; a new ratio alone (the page moved to another
  // screen) only draws again, into the larger or smaller backing store.
  if (game->canvas.measure()) {
    redraw = true;  // a resized canvas has been cleared
    Vec2 now = game->canvas.size();
    if (now.x != game->size.x || now.y != game->size.y) {
      game->size = now;
      view.resize(now);
    }
  }
  if (game->clock.take_due_redraw()) redraw = true;
  if (tabrilo_web_take_redraw()) redraw = true;
  if (view.wants_frames()) view.update();
  if (redraw || view.wants_redraw()) draw();
  if (!game->announced) {
    game->announced = true;
    tabrilo_web_announce_ready();
  }
}

}  // namespace
}  // namespace tabrilo

// ---- functions the host page calls ------------------------------------------------

extern "C" {

// One key press; answers 1 when the game used it (the page then keeps it from the
// browser).
EMSCRIPTEN_KEEPALIVE int tabrilo_web_key(const char* key, int ctrl, int shift, int meta,
                                         int repeat) {
  using namespace tabrilo;
  if (!game || !game->view || !key) return 0;
  KeyPress press;
  press.key = key;
  // Letters come lower case whatever Shift does; the shift flag says it.
  if (press.key.size() == 1) {
    press.key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(press.key[0])));
  }
  press.ctrl = ctrl != 0;
  press.shift = shift != 0;
  press.meta = meta != 0;
  press.repeat = repeat != 0;
  return game->view->key(press) ? 1 : 0;
}

// The view's state record as JSON, as the automation driver's `state` answers it.
// The buttons shown, for the page's labels of them: no frame drawn, no sounds handed over.
EMSCRIPTEN_KEEPALIVE const char* tabrilo_web_labels() {
  using namespace tabrilo;
  if (!game || !game->view) return "null";
  game->labels_json = to_json(game->view->labels()).dump();
  return game->labels_json.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tabrilo_web_state() {
  using namespace tabrilo;
  if (!game || !game->view) return "null";
  if (game->view->wants_redraw()) draw();
  nlohmann::ordered_json doc = to_json(game->view->state());
  if (doc.is_object() && !doc.contains("ok")) {
    nlohmann::ordered_json answer = {{"ok", true}};
    answer.update(doc);
    doc = std::move(answer);
  }
  game->state_json = doc.dump();
  return game->state_json.c_str();
}

}  // extern "C"

int main() {
  using namespace tabrilo;
  game = new WebGame;  // lives as long as the page
  mount_web_storage(DATA_DIR);
  tabrilo_web_load_assets();
  tabrilo_web_page_functions();
  emscripten_set_beforeunload_callback(nullptr, leaving);
  emscripten_set_main_loop(frame, 0, 0);
  return 0;
}
