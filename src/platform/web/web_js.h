// The browser functions of library_tabrilo.js, as the web backends call them. Strings go
// as pointer and length; colours as four channels in 0..1.
#pragma once

#include <cstdint>

extern "C" {
int tabrilo_web_canvas_width();  // the backing store, device pixels
int tabrilo_web_canvas_height();
double tabrilo_web_canvas_css_width();  // the canvas on the page, CSS pixels (0 when hidden)
double tabrilo_web_canvas_css_height();
void tabrilo_web_begin_frame();
void tabrilo_web_set_transform(double a, double b, double c, double d, double e, double f);
void tabrilo_web_fill_rect(double x, double y, double w, double h, double r, double g, double b,
                           double a);
void tabrilo_web_stroke_rect(double x, double y, double w, double h, double r, double g, double b,
                             double a, double width);
void tabrilo_web_rounded(double x, double y, double w, double h, double radius, double r, double g,
                         double b, double a, double width, int stroke);
void tabrilo_web_line(double x1, double y1, double x2, double y2, double r, double g, double b,
                      double a, double width, double dash, double gap);
void tabrilo_web_path(const double* points, int count, double r, double g, double b, double a,
                      double width, int fill);
void tabrilo_web_arc(double cx, double cy, double radius, double start, double end, double r,
                     double g, double b, double a, double width, int fill);
int tabrilo_web_texture(const char* path, int path_len, double x, double y, double w, double h,
                        double r, double g, double b, double a);
void tabrilo_web_text(const char* text, int len, double x, double y, double size, double r,
                      double g, double b, double a);
double tabrilo_web_measure_text(const char* text, int len, double size);
int tabrilo_web_texture_ready(const char* path, int path_len);  // 1 when it draws now
// The device pixels of a kept part copied out of the page canvas, and painted back (0
// when nothing of that size was kept).
void tabrilo_web_keep_copy(int slot, int x, int y, int w, int h);
int tabrilo_web_keep_paint(int slot, int x, int y, int w, int h);
void tabrilo_web_keep_drop(int slot);  // the part's pixels are not needed any more
int tabrilo_web_loads();               // images and fonts that finished loading, ever
void tabrilo_web_load_assets();
int tabrilo_web_assets_pending();
int tabrilo_web_take_redraw();

int tabrilo_web_audio_create();
void tabrilo_web_audio_destroy(int player);
int tabrilo_web_audio_load(const char* path, int path_len);
int tabrilo_web_audio_play_clip(int player, const char* path, int path_len, int loop);
void tabrilo_web_audio_play_samples(int player, const std::int16_t* samples, int count, int rate);
void tabrilo_web_audio_stop(int player);
int tabrilo_web_audio_playing(int player);
void tabrilo_web_audio_set(int player, double pitch, double volume);
void tabrilo_web_vibrate(int ms);

void tabrilo_web_storage_mount(const char* dir);
int tabrilo_web_storage_ready();
int tabrilo_web_storage_sync();
int tabrilo_web_storage_store(const char* first, const char* second);

void tabrilo_web_clipboard_write(const char* text, int len);
void tabrilo_web_clipboard_read(void* self, int request);

int tabrilo_web_host_capture(void* self);
void tabrilo_web_host_release();
double tabrilo_web_host_canvas_width();
// Offers Module.tabriloKey and Module.tabriloState (over tabrilo_web_key and
// tabrilo_web_state, which the app defines) to the host page.
void tabrilo_web_page_functions();
// Sets Module.tabriloReady and calls Module.onTabriloReady: the first frame is drawn.
void tabrilo_web_announce_ready();
void tabrilo_web_host_progress(const char* at, int at_len, const char* finished, int finished_len);
void tabrilo_web_host_announce(const char* text, int len);
int tabrilo_web_host_reduced_motion();
}
