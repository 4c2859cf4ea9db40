// Writes the brand logos' pixels into a C++ source file that the program is built with (run by
// the build, see src/app): the main window shows its logo at once, with no picture to decode
// while it starts. Each logo becomes an array of premultiplied ARGB values, one 32-bit value a
// pixel, row by row, named after its file.
//
// Usage: logo-pixels OUTPUT.cpp LOGO.png...
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <cstdio>

namespace {

QByteArray arrayOf(const QString& name, const QImage& image) {
    QByteArray out = "alignas(4) constexpr std::uint32_t k" + name.toLatin1() + "[] = {";
    int column = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            out += (column++ % 6 == 0) ? "\n    " : " ";
            out += "0x" + QByteArray::number(line[x], 16).rightJustified(8, '0') + "u,";
        }
    }
    return out + "\n};\n\n";
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: logo-pixels OUTPUT.cpp LOGO.png...\n");
        return 2;
    }
    QByteArray arrays;
    QByteArray table = "constexpr LogoPixels kLogos[] = {\n";
    for (int i = 2; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        QImageReader reader(path, "png");
        QImage image = reader.read();
        if (image.isNull()) {
            std::fprintf(stderr, "logo-pixels: %s: %s\n", argv[i],
                         qPrintable(reader.errorString()));
            return 1;
        }
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
        const QString name = QFileInfo(path).completeBaseName();
        arrays += arrayOf(name, image);
        table += "    {\"" + name.toLatin1() + "\", " + QByteArray::number(image.width()) + ", " +
                 QByteArray::number(image.height()) + ", k" + name.toLatin1() + "},\n";
    }
    QSaveFile out(QFile::decodeName(argv[1]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "logo-pixels: cannot write %s\n", argv[1]);
        return 1;
    }
    out.write(
        "// Written by tools/logo_pixels.cpp from src/resources/images: do not edit.\n"
        "#include \"app/startup/LogoPixels.h\"\n\n"
        "#include <iterator>\n\n"
        "namespace glintra::startup {\n\nnamespace {\n\n");
    out.write(arrays);
    out.write(table +
              "};\n\n}  // namespace\n\n"
              "const LogoPixels* logoPixels(std::string_view name) {\n"
              "    for (const LogoPixels& logo : kLogos) {\n"
              "        if (name == logo.name) return &logo;\n"
              "    }\n"
              "    return nullptr;\n"
              "}\n\n}  // namespace glintra::startup\n");
    return out.commit() ? 0 : 1;
}
