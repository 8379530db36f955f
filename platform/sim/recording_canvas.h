#pragma once

#include "platform/canvas.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tallowmere {

// A canvas that draws nothing and keeps what it was asked to draw, in order, for tests to
// read. Text measures 0.6 × size per code point wide and size + 3 high unless `lineHeight`
// says otherwise.
class RecordingCanvas final : public Canvas {
public:
  struct Text {
    std::string text;
    Rect rect;
    double size = 0;
    FontWeight weight = FontWeight::regular;
    Color color;
    bool operator==(const Text&) const = default;
  };
  struct Fill {
    Rect rect;
    double radius = 0;
    Color color;
    bool operator==(const Fill&) const = default;
  };
  struct Stroke {
    Rect rect;
    double radius = 0;
    double lineWidth = 0;
    Color color;
    bool operator==(const Stroke&) const = default;
  };
  struct Picture {
    Image image;
    Rect square;
    double opacity = 0;
    bool operator==(const Picture&) const = default;
  };
  using Command = std::variant<Text, Fill, Stroke, Picture>;

  Size measure(std::string_view text, double size, FontWeight weight) override;
  void drawText(std::string_view text, const Rect& in, double size, FontWeight weight,
                Color color) override;
  void fillRoundedRect(const Rect& rect, double radius, Color color) override;
  void strokeRoundedRect(const Rect& rect, double radius, double lineWidth, Color color) override;
  void drawImage(const Image& image, const Rect& square, double opacity) override;

  const std::vector<Command>& commands() const { return commands_; }
  // The commands of one kind, in the order they were given.
  template <typename T> std::vector<T> all() const {
    std::vector<T> out;
    for (const auto& command : commands_) {
      if (const auto* one = std::get_if<T>(&command)) out.push_back(*one);
    }
    return out;
  }
  void clear() { commands_.clear(); }

  std::function<double(double size, FontWeight weight)> lineHeight;

private:
  std::vector<Command> commands_;
};

} // namespace tallowmere
