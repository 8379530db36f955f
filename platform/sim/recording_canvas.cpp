#include "platform/sim/recording_canvas.h"

#include <algorithm>

namespace tallowmere {
namespace {

double codePoints(std::string_view text) {
  return static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

} // namespace

Size RecordingCanvas::measure(std::string_view text, double size, FontWeight weight) {
  return {codePoints(text) * 0.6 * size, lineHeight ? lineHeight(size, weight) : size + 3};
}

void RecordingCanvas::drawText(std::string_view text, const Rect& in, double size,
                               FontWeight weight, Color color) {
  commands_.push_back(Text{std::string(text), in, size, weight, color});
}

void RecordingCanvas::fillRoundedRect(const Rect& rect, double radius, Color color) {
  commands_.push_back(Fill{rect, radius, color});
}

void RecordingCanvas::strokeRoundedRect(const Rect& rect, double radius, double lineWidth,
                                        Color color) {
  commands_.push_back(Stroke{rect, radius, lineWidth, color});
}

void RecordingCanvas::drawImage(const Image& image, const Rect& square, double opacity) {
  commands_.push_back(Picture{image, square, opacity});
}

} // namespace tallowmere
