// png_equal A.png B.png: exit 0 when the two images have the same size and pixels.
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  QImage a(argv[1]), b(argv[2]);
  if (a.isNull() || b.isNull()) return 2;
  bool same = a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
  if (!same) std::fprintf(stderr, "png_equal: %s and %s differ\n", argv[1], argv[2]);
  return same ? 0 : 1;
}
