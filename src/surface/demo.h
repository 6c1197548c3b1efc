// demo.h: `Demo`, a small demonstration view behind the `View` surface: shapes, text in
// the game's font, tinted block textures, the material pictures, top-bar buttons, and a
// block that can be dragged about. It shows that a shell delivers input, draws, plays
// sound and keeps files, before the real view `Toy` takes its place.
//
// It keeps the block's place and the music flag in its own file "tabrilo-demo.save" in
// the data directory (saved through a temporary file and a rename), so that a reopened
// or reloaded game finds them again. Ctrl+C copies a line about the block; Ctrl+V pastes
// the clipboard's text onto the screen.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"
#include "surface/view/material.h"
#include "surface/view/view.h"

namespace tabrilo {

class Demo final : public View {
 public:
  static constexpr std::string_view FILE_NAME = "tabrilo-demo.save";
  static constexpr double FLASH = 0.42;      // seconds the feedback flash lasts
  static constexpr double IDLE = 20.1;       // seconds without input before the idle ring shows
  static constexpr Vec2 HOME = {0.5, 0.86};  // where the block starts, fractions of the stage

  // `platform` and what it points to must outlive the view. Reads the demo's file.
  explicit Demo(const Platform& platform);
  ~Demo() override;

  void ready() override;
  void pointing(PointerPhase phase, int id, Vec2 point) override;
  bool key(const KeyPress& press) override;
  void resize(Vec2 size) override;
  void update() override;
  void draw(Canvas& canvas) override;
  bool wants_redraw() const override { return dirty_; }
  bool wants_frames() const override { return flash_ > 0; }
  void leave() override;
  Value state() const override;
  Located locate(const Value& target) const override;

  // The block's rectangle on screen (pixels), for tests.
  Rect block_rect() const;

 private:
  struct Button {
    std::string name;
    Rect rect;
  };

  void layout();
  std::string button_at(Vec2 p) const;
  void press_button(const std::string& name);
  void feedback(int tone);
  void apply_music();
  void changed();
  void save();
  void load();
  double now_seconds() const;
  bool idle() const;

  void draw_buttons(Canvas& c) const;
  void draw_showcase(Canvas& c) const;
  void draw_block(Canvas& c) const;

  const Platform& platform_;
  Materials materials_;
  Vec2 size_{1300, 800};
  std::vector<Button> buttons_;
  Rect stage_;            // where the block may go
  Vec2 block_ = HOME;     // block centre, fractions of the stage
  Vec2 grab_start_;       // block centre when the grab began (fractions)
  Vec2 grab_offset_;      // pointer minus block centre at the grab, pixels
  Vec2 pointer_;          // last pointer position, pixels
  int finger_ = -1;       // pointer that owns the gesture; -1 none
  bool grabbed_ = false;  // the gesture holds the block
  bool music_on_ = true;
  bool save_failed_ = false;
  int taps_ = 0;  // buttons pressed
  std::string last_key_;
  std::string pasted_;     // the clipboard text last pasted
  double flash_ = 0;       // seconds of flash left
  double flash_at_ = 0;    // seconds when the flash began
  double changed_at_ = 0;  // seconds of the last change
  bool dirty_ = true;
  std::unique_ptr<Player> sound_, music_, celebration_;
  bool relay_ = false;  // the host page holds our pointer relay
};

}  // namespace tabrilo
