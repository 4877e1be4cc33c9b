// A small model of a terminal that speaks the kitty graphics protocol, for the kitty
// renderer's tests: it keeps the images the renderer transmits (PNG payloads in chunks,
// decoded with libpng, or raw RGBA pixels) and the placements it makes, with their
// z-index, follows the cursor moves and screen clears among them, and checks each command
// against the rules of the protocol as it goes (chunk sizes, keys of continuation chunks,
// replies suppressed). Anything it does not know fails the test. Composite() shows what
// the screen shows: the placements from the lowest z-index up, each blended by its alpha.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct ModelImage {
  int width_px = 0;
  int height_px = 0;
  std::vector<uint8_t> rgb;    // width_px * height_px * 3
  std::vector<uint8_t> alpha;  // width_px * height_px, or empty: opaque
};

struct ModelPlacement {
  int row = 0;  // cell of the top-left corner, 0-based
  int column = 0;
  int x_px = 0, y_px = 0, width_px = 0, height_px = 0;  // the source rectangle
  int columns = 0, rows = 0;                            // cells it is stretched over
  int z = 0;                                            // higher lies above
};

class KittyModel {
 public:
  std::map<uint32_t, ModelImage> images;
  std::map<std::pair<uint32_t, uint32_t>, ModelPlacement> placements;  // (image, placement)
  bool loading = false;  // a chunked transmission waits for its next chunk
  int failed_loads = 0;  // transmissions whose data was no PNG (cut short)

  void Apply(const std::string& bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
      const char b = bytes[i];
      if (b == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '_') {
        const size_t end = bytes.find("\x1b\\", i + 2);
        if (end == std::string::npos) {
          ADD_FAILURE() << "unfinished APC";
          return;
        }
        // CAN (or SUB) cancels a control string, as on DEC terminals.
        const size_t cancel = bytes.find_first_of("\x18\x1a", i + 2);
        if (cancel < end) {
          i = cancel + 1;
          continue;
        }
        Command(bytes.substr(i + 2, end - i - 2));
        i = end + 2;
      } else if (b == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
        size_t j = i + 2;
        while (j < bytes.size() &&
               ((bytes[j] >= '0' && bytes[j] <= '9') || bytes[j] == ';' || bytes[j] == '?'))
          ++j;
        if (j >= bytes.size()) {
          ADD_FAILURE() << "unfinished CSI";
          return;
        }
        Csi(bytes.substr(i + 2, j - i - 2), bytes[j]);
        i = j + 1;
      } else if (b == '\x18') {  // CAN
        ++i;
      } else if (b == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '\\') {
        i += 2;  // a lone string terminator
      } else {
        text += b;  // text such as the "too small" message
        ++i;
      }
    }
  }

  // The screen's picture of width_px x height_px (RGB) where the placements over the cells
  // of the 80 x 25 screen stand: each stretched over it, nearest pixel, from the lowest
  // z-index up, blended by its alpha over black.
  std::vector<uint8_t> Composite(int width_px, int height_px) const {
    std::vector<uint8_t> rgb(static_cast<size_t>(width_px) * static_cast<size_t>(height_px) * 3, 0);
    std::vector<std::pair<std::pair<uint32_t, uint32_t>, ModelPlacement>> order(placements.begin(),
                                                                               placements.end());
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.second.z < b.second.z; });
    for (const auto& [key, p] : order) {
      const ModelImage& image = images.at(key.first);
      std::vector<size_t> source_x(static_cast<size_t>(width_px));
      for (int x = 0; x < width_px; ++x)
        source_x[static_cast<size_t>(x)] = static_cast<size_t>(p.x_px + x * p.width_px / width_px);
      for (int y = 0; y < height_px; ++y) {
        const size_t row = static_cast<size_t>(p.y_px + y * p.height_px / height_px) *
                           static_cast<size_t>(image.width_px);
        uint8_t* out = &rgb[static_cast<size_t>(y) * static_cast<size_t>(width_px) * 3];
        for (int x = 0; x < width_px; ++x, out += 3) {
          const size_t source = row + source_x[static_cast<size_t>(x)];
          const int alpha = image.alpha.empty() ? 255 : image.alpha[source];
          // Rounded to the nearest: (a * over + (255 - a) * under) / 255.
          for (int ch = 0; ch < 3; ++ch)
            out[ch] = static_cast<uint8_t>(
                (alpha * image.rgb[source * 3 + static_cast<size_t>(ch)] + (255 - alpha) * out[ch] + 127) / 255);
        }
      }
    }
    return rgb;
  }

  std::string text;  // what was printed as text since the last clear
  int cursor_row = 0;
  int cursor_column = 0;

 private:
  static std::map<std::string, std::string> Keys(const std::string& control) {
    std::map<std::string, std::string> keys;
    size_t from = 0;
    while (from < control.size()) {
      size_t to = control.find(',', from);
      if (to == std::string::npos) to = control.size();
      const std::string pair = control.substr(from, to - from);
      const size_t eq = pair.find('=');
      EXPECT_NE(eq, std::string::npos) << "key without value: " << pair;
      if (eq != std::string::npos) {
        EXPECT_EQ(keys.count(pair.substr(0, eq)), 0u) << "key given twice: " << control;
        keys[pair.substr(0, eq)] = pair.substr(eq + 1);
      }
      from = to + 1;
    }
    return keys;
  }

  static int Int(const std::map<std::string, std::string>& keys, const char* key, int fallback) {
    auto it = keys.find(key);
    return it == keys.end() ? fallback : std::stoi(it->second);
  }

  static std::string Base64Decode(const std::string& text) {
    std::string out;
    uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
      int v;
      if (c >= 'A' && c <= 'Z')
        v = c - 'A';
      else if (c >= 'a' && c <= 'z')
        v = c - 'a' + 26;
      else if (c >= '0' && c <= '9')
        v = c - '0' + 52;
      else if (c == '+')
        v = 62;
      else if (c == '/')
        v = 63;
      else if (c == '=')
        break;
      else
        return "";  // no PNG: the load fails

      group = (group << 6) | static_cast<uint32_t>(v);
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out += static_cast<char>((group >> bits) & 0xFF);
      }
    }
    return out;
  }

  void Csi(const std::string& params, char final_byte) {
    if (final_byte == 'H') {
      const size_t semicolon = params.find(';');
      cursor_row = (params.empty() ? 1 : std::stoi(params.substr(0, semicolon))) - 1;
      cursor_column =
          (semicolon == std::string::npos ? 1 : std::stoi(params.substr(semicolon + 1))) - 1;
    } else if (final_byte == 'J') {
      EXPECT_EQ(params, "2");
      // Clearing the screen takes the placements with it, as in kitty.
      placements.clear();
      text.clear();
    } else if (final_byte == 'm') {
      EXPECT_TRUE(params == "0" || params.empty()) << "SGR " << params;
    } else if (final_byte == 'h' || final_byte == 'l') {
      EXPECT_TRUE(params == "?25") << "mode " << params;
    } else {
      ADD_FAILURE() << "unexpected CSI final " << final_byte;
    }
  }

  void Command(const std::string& body) {
    ASSERT_FALSE(body.empty());
    ASSERT_EQ(body[0], 'G') << "not a graphics command";
    const size_t semicolon = body.find(';');
    const std::string control =
        body.substr(1, semicolon == std::string::npos ? std::string::npos : semicolon - 1);
    const std::string payload = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
    const auto keys = Keys(control);
    EXPECT_LE(payload.size(), 4096u) << "a chunk carries at most 4096 bytes";
    if (loading) {
      // A continuation chunk carries m, and perhaps q, alone.
      EXPECT_EQ(keys.size(), 1u + keys.count("q")) << control;
      EXPECT_EQ(keys.count("m"), 1u) << control;
      Chunk(payload, Int(keys, "m", 0) == 1);
      return;
    }
    if (!keys.count("a") && keys.count("m") && payload.empty()) return;  // ends no transmission
    const std::string action = keys.count("a") ? keys.at("a") : "t";
    EXPECT_EQ(Int(keys, "q", 0), 2) << "replies must be suppressed: " << control;
    if (action == "t" || action == "T") {
      // A PNG, or raw RGBA pixels of the size given (s x v).
      load_format_ = Int(keys, "f", 32);
      EXPECT_TRUE(load_format_ == 100 || load_format_ == 32) << control;
      if (load_format_ == 32) {
        EXPECT_GT(Int(keys, "s", 0), 0) << "RGBA without a width";
        EXPECT_GT(Int(keys, "v", 0), 0) << "RGBA without a height";
      }
      load_width_ = Int(keys, "s", 0);
      load_height_ = Int(keys, "v", 0);
      EXPECT_EQ(keys.count("t") ? keys.at("t") : "d", "d");
      load_id_ = static_cast<uint32_t>(Int(keys, "i", 0));
      EXPECT_NE(load_id_, 0u);
      load_data_.clear();
      // a=T places the image once it has arrived.
      place_after_load_ = action == "T";
      load_keys_ = keys;
      loading = true;
      Chunk(payload, Int(keys, "m", 0) == 1);
    } else if (action == "p") {
      Place(static_cast<uint32_t>(Int(keys, "i", 0)), keys);
    } else if (action == "d") {
      const std::string what = keys.count("d") ? keys.at("d") : "a";
      const auto id = static_cast<uint32_t>(Int(keys, "i", 0));
      if (what == "A" || what == "a") {
        placements.clear();
        if (what == "A") images.clear();
      } else if (what == "I" || what == "i") {
        for (auto it = placements.begin(); it != placements.end();)
          it = it->first.first == id ? placements.erase(it) : std::next(it);
        if (what == "I") images.erase(id);
      } else {
        ADD_FAILURE() << "unexpected delete " << what;
      }
    } else {
      ADD_FAILURE() << "unexpected action " << action;
    }
  }

  void Place(uint32_t id, const std::map<std::string, std::string>& keys) {
    ASSERT_EQ(images.count(id), 1u) << "placement of an image the terminal does not have";
    EXPECT_EQ(Int(keys, "C", 0), 1) << "the cursor must stay";
    ModelPlacement p;
    p.row = cursor_row;
    p.column = cursor_column;
    p.x_px = Int(keys, "x", 0);
    p.y_px = Int(keys, "y", 0);
    p.width_px = Int(keys, "w", images[id].width_px);
    p.height_px = Int(keys, "h", images[id].height_px);
    p.columns = Int(keys, "c", 0);
    p.rows = Int(keys, "r", 0);
    p.z = Int(keys, "z", 0);
    EXPECT_LE(p.x_px + p.width_px, images[id].width_px);
    EXPECT_LE(p.y_px + p.height_px, images[id].height_px) << "source rectangle below the image";
    placements[{id, static_cast<uint32_t>(Int(keys, "p", 0))}] = p;
  }

  void Chunk(const std::string& payload, bool more) {
    if (more) EXPECT_EQ(payload.size() % 4, 0u) << "chunks but the last are whole base64 groups";
    load_data_ += payload;
    if (more) return;
    loading = false;
    if (load_data_.empty()) return;  // an empty last chunk ends nothing
    if (load_format_ == 32) {
      const std::string pixels = Base64Decode(load_data_);
      const size_t count = static_cast<size_t>(load_width_) * static_cast<size_t>(load_height_);
      if (pixels.size() != count * 4) {
        ++failed_loads;
        return;
      }
      ModelImage decoded;
      decoded.width_px = load_width_;
      decoded.height_px = load_height_;
      for (size_t i = 0; i < count; ++i) {
        decoded.rgb.insert(decoded.rgb.end(), pixels.begin() + static_cast<long>(i * 4),
                           pixels.begin() + static_cast<long>(i * 4 + 3));
        decoded.alpha.push_back(static_cast<uint8_t>(pixels[i * 4 + 3]));
      }
      images[load_id_] = std::move(decoded);
      if (place_after_load_) Place(load_id_, load_keys_);
      return;
    }
    const std::string png = Base64Decode(load_data_);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ModelImage decoded;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size()) == 0) {
      ++failed_loads;
      return;
    }
    image.format = PNG_FORMAT_RGB;
    decoded.width_px = static_cast<int>(image.width);
    decoded.height_px = static_cast<int>(image.height);
    decoded.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr) == 0) {
      ++failed_loads;
      return;
    }
    images[load_id_] = std::move(decoded);
    if (place_after_load_) Place(load_id_, load_keys_);
  }

  uint32_t load_id_ = 0;
  std::string load_data_;
  int load_format_ = 100;
  int load_width_ = 0, load_height_ = 0;
  bool place_after_load_ = false;
  std::map<std::string, std::string> load_keys_;
};
