#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/sdl/pcm.h"

namespace tabrilo::sdl {

// A short sine tone encoded as Ogg Vorbis in memory, the way the game's clips are stored.
std::string encode_tone(int rate, int channels, int frames, double hz) {
  vorbis_info info;
  vorbis_info_init(&info);
  EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.4f), 0);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1);
  std::string out;
  auto write_page = [&](const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), page.header_len);
    out.append(reinterpret_cast<const char*>(page.body), page.body_len);
  };
  ogg_packet header, header_comment, header_code;
  vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &header_comment);
  ogg_stream_packetin(&stream, &header_code);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) write_page(page);

  float** buffer = vorbis_analysis_buffer(&dsp, frames);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) buffer[c][i] = 0.5f * std::sin(2 * M_PI * hz * i / rate);
  }
  vorbis_analysis_wrote(&dsp, frames);
  vorbis_analysis_wrote(&dsp, 0);
  ogg_packet packet;
  while (vorbis_analysis_blockout(&dsp, &block) == 1) {
    vorbis_analysis(&block, nullptr);
    vorbis_bitrate_addblock(&block);
    while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
      ogg_stream_packetin(&stream, &packet);
      while (ogg_stream_pageout(&stream, &page)) write_page(page);
    }
  }
  while (ogg_stream_flush(&stream, &page)) write_page(page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

namespace {

TEST(SdlPcm, DecodesAVorbisClipFromMemory) {
  std::string bytes = encode_tone(22050, 1, 6615, 440.0);
  std::optional<Pcm> pcm = decode_ogg(bytes);
  ASSERT_TRUE(pcm);
  EXPECT_EQ(pcm->rate, 22050);
  EXPECT_EQ(pcm->channels, 1);
  EXPECT_EQ(pcm->frames(), 6615u);
  int peak = 0;
  for (std::int16_t s : pcm->samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_GT(peak, 12000);  // a half-scale tone, not silence
  EXPECT_LT(peak, 20000);
}

TEST(SdlPcm, RefusesBytesThatAreNotVorbis) {
  EXPECT_FALSE(decode_ogg(""));
  EXPECT_FALSE(decode_ogg("OggS but not really a vorbis stream at all"));
  std::string bytes = encode_tone(22050, 2, 2000, 440.0);
  EXPECT_FALSE(decode_ogg(std::string_view(bytes).substr(0, 40)));
}

TEST(SdlPcm, ResamplingSetsLengthPitchAndChannels) {
  Pcm ramp;
  ramp.rate = 22050;
  ramp.channels = 1;
  for (int i = 0; i < 1001; ++i) ramp.samples.push_back(static_cast<std::int16_t>(i * 10));

  // To a device at twice the rate in stereo: twice the frames, mono copied to both sides,
  // the in-between frames interpolated.
  std::vector<std::int16_t> up = resample(ramp, 1.0, 44100, 2);
  ASSERT_EQ(up.size(), 2001u * 2);
  EXPECT_EQ(up[2 * 1], 5);
  EXPECT_EQ(up[2 * 1 + 1], 5);
  EXPECT_EQ(up[2 * 2000], 10000);

  // An octave up at the same rate is half as long.
  EXPECT_EQ(resample(ramp, 2.0, 22050, 1).size(), 501u);
  EXPECT_EQ(resample(ramp, 0.5, 22050, 1).size(), 2001u);

  // Stereo folded down to mono is the average of the two sides.
  Pcm stereo;
  stereo.rate = 44100;
  stereo.channels = 2;
  stereo.samples = {1000, -1000, 3000, 1000};
  EXPECT_EQ(resample(stereo, 1.0, 44100, 1), (std::vector<std::int16_t>{0, 2000}));

  EXPECT_TRUE(resample(ramp, 0.0, 44100, 2).empty());
  EXPECT_TRUE(resample(Pcm{}, 1.0, 44100, 2).empty());
}

}  // namespace
}  // namespace tabrilo::sdl
