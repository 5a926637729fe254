// png_psnr ACTUAL.png REFERENCE.png [--at LEFT,TOP] [--min-db D] [--background RRGGBB]
//
// Compares the picture REFERENCE with the area of its size at LEFT,TOP (default 0,0) of ACTUAL one
// column at a time: exit 0 when every column's PSNR over red, green and blue reaches D dB (default
// 35), so a column left undrawn or drawn from the wrong place fails however wide the picture is.
// With --background, every pixel of ACTUAL outside that area must be that colour as well.
#include <QImage>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage() {
  std::fprintf(
      stderr,
      "usage: png_psnr ACTUAL.png REFERENCE.png [--at LEFT,TOP] [--min-db D] [--background RRGGBB]\n");
  return 2;
}

double columnPsnr(const QImage& actual, const QImage& reference, int left, int top, int x) {
  double squares = 0;
  for (int y = 0; y < reference.height(); ++y) {
    const QRgb a = actual.pixel(left + x, top + y), r = reference.pixel(x, y);
    for (const int shift : {16, 8, 0}) {
      const double d = double((a >> shift) & 0xFF) - double((r >> shift) & 0xFF);
      squares += d * d;
    }
  }
  const double mean = squares / (3.0 * reference.height());
  return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  int left = 0, top = 0;
  double minimum = 35;
  long background = -1;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    if (option == "--at" && std::sscanf(value, "%d,%d", &left, &top) == 2) continue;
    if (option == "--min-db") {
      minimum = std::atof(value);
      continue;
    }
    if (option == "--background") {
      background = std::strtol(value, nullptr, 16);
      continue;
    }
    return usage();
  }
  const QImage actual = QImage(argv[1]).convertToFormat(QImage::Format_RGB32);
  const QImage reference = QImage(argv[2]).convertToFormat(QImage::Format_RGB32);
  if (actual.isNull() || reference.isNull()) return usage();
  if (left < 0 || top < 0 || left + reference.width() > actual.width() ||
      top + reference.height() > actual.height()) {
    std::fprintf(stderr, "png_psnr: %s (%dx%d) does not hold %s (%dx%d) at %d,%d\n", argv[1], actual.width(),
                 actual.height(), argv[2], reference.width(), reference.height(), left, top);
    return 1;
  }
  int worst = 0;
  double worstDb = 99;
  for (int x = 0; x < reference.width(); ++x) {
    const double db = columnPsnr(actual, reference, left, top, x);
    if (db < worstDb) worst = x, worstDb = db;
  }
  int status = 0;
  if (worstDb < minimum) {
    std::fprintf(stderr, "png_psnr: %s column %d is %.1f dB from %s (at least %.1f wanted)\n", argv[1], worst,
                 worstDb, argv[2], minimum);
    status = 1;
  }
  if (background < 0) return status;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x) {
      const bool inside =
          x >= left && x < left + reference.width() && y >= top && y < top + reference.height();
      if (inside || (actual.pixel(x, y) & 0xFFFFFF) == QRgb(background)) continue;
      std::fprintf(stderr, "png_psnr: %s has %06X at %d,%d, outside the picture\n", argv[1],
                   unsigned(actual.pixel(x, y) & 0xFFFFFF), x, y);
      return 1;
    }
  return status;
}
