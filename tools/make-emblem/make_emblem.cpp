// SPDX-FileCopyrightText: The Ziruda developers
// SPDX-License-Identifier: MIT
// Draws the program's emblem, the portrait shown in the About box (80 x 167 pixels: the
// cleaner herself with her broom), encodes it as a baseline JPEG with three colour components
// and writes the bytes as the C++ source the program embeds.
//
//   make-emblem gui/emblem_data.cpp      (or "-" for standard output)
//   make-emblem --jpeg emblem.jpg       (the picture itself, to look at)

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <jpeglib.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Width = 80;
constexpr int Height = 167;
constexpr int Quality = 88;

void drawBackground(QPainter& p) {
    QLinearGradient sky(0, 0, 0, Height);
    sky.setColorAt(0.0, QColor(70, 110, 190));
    sky.setColorAt(0.55, QColor(175, 205, 240));
    sky.setColorAt(1.0, QColor(245, 235, 200));
    p.fillRect(0, 0, Width, Height, sky);

    // A halo behind the head.
    QRadialGradient halo(40, 38, 34);
    halo.setColorAt(0.0, QColor(255, 250, 215, 230));
    halo.setColorAt(1.0, QColor(255, 250, 215, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(40, 38), 34, 34);

    // Floorboards.
    p.setBrush(QColor(150, 100, 60));
    p.drawRect(0, 150, Width, Height - 150);
    p.setPen(QPen(QColor(110, 70, 40), 1));
    for (int x = 6; x < Width; x += 14)
        p.drawLine(x, 150, x - 4, Height);
    p.drawLine(0, 150, Width, 150);
}

void drawBroom(QPainter& p) {
    // The handle runs from above her right shoulder down to the floor.
    p.setPen(QPen(QColor(120, 75, 35), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(66, 48), QPointF(60, 128));
    // The bristles, bound with a red cord.
    QPainterPath bristles;
    bristles.moveTo(55, 126);
    bristles.lineTo(65, 126);
    bristles.lineTo(73, 153);
    bristles.lineTo(47, 153);
    bristles.closeSubpath();
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(225, 185, 70));
    p.drawPath(bristles);
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(56 + i * 1.8, 129), QPointF(50 + i * 4.2, 152));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    p.drawRect(QRectF(54, 126, 12, 3));
}

void drawFigure(QPainter& p) {
    const QColor skin(245, 205, 170);
    const QColor dress(180, 40, 60);
    const QColor apron(250, 250, 245);
    const QColor hair(90, 50, 25);

    // Shoes and legs.
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    p.drawRect(QRectF(30, 136, 5, 12));
    p.drawRect(QRectF(44, 136, 5, 12));
    p.setBrush(QColor(40, 30, 30));
    p.drawEllipse(QRectF(26, 145, 11, 6));
    p.drawEllipse(QRectF(42, 145, 11, 6));

    // The dress: a bell from the shoulders down.
    QPainterPath body;
    body.moveTo(31, 60);
    body.lineTo(49, 60);
    body.cubicTo(55, 80, 60, 115, 64, 138);
    body.lineTo(16, 138);
    body.cubicTo(20, 115, 25, 80, 31, 60);
    p.setBrush(dress);
    p.drawPath(body);
    // White polka dots.
    p.setBrush(QColor(255, 220, 225));
    for (int y = 70; y < 136; y += 11)
        for (int x = 22 + (y / 11 % 2) * 5; x < 60; x += 10)
            if (body.contains(QPointF(x, y)))
                p.drawEllipse(QPointF(x, y), 1.3, 1.3);

    // The apron with its pocket.
    QPainterPath front;
    front.moveTo(33, 78);
    front.lineTo(47, 78);
    front.lineTo(52, 130);
    front.lineTo(28, 130);
    front.closeSubpath();
    p.setPen(QPen(QColor(200, 200, 195), 1));
    p.setBrush(apron);
    p.drawPath(front);
    p.drawRect(QRectF(35, 104, 10, 8));

    // Arms: the left one on the hip, the right one holding the broom.
    p.setPen(QPen(dress.darker(115), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(32, 64), QPointF(22, 84));
    p.drawLine(QPointF(22, 84), QPointF(30, 96));
    p.drawLine(QPointF(48, 64), QPointF(58, 78));
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    p.drawEllipse(QPointF(31, 97), 3.2, 3.2);
    p.drawEllipse(QPointF(62, 80), 3.4, 3.4);

    // Neck and head.
    p.drawRect(QRectF(37, 52, 6, 9));
    p.setBrush(hair);
    p.drawEllipse(QPointF(40, 24), 9, 8); // the bun
    p.drawEllipse(QPointF(40, 39), 15, 15);
    p.setBrush(skin);
    p.drawEllipse(QRectF(28, 30, 24, 24));
    // A fringe over the forehead.
    p.setBrush(hair);
    QPainterPath fringe;
    fringe.moveTo(27, 38);
    fringe.cubicTo(30, 26, 50, 26, 53, 38);
    fringe.cubicTo(46, 33, 36, 33, 27, 38);
    p.drawPath(fringe);

    // The face: eyes, cheeks and a smile.
    p.setBrush(QColor(40, 40, 70));
    p.drawEllipse(QPointF(35, 42), 1.6, 2.0);
    p.drawEllipse(QPointF(45, 42), 1.6, 2.0);
    p.setBrush(QColor(240, 140, 140, 160));
    p.drawEllipse(QPointF(32, 47), 2.5, 1.8);
    p.drawEllipse(QPointF(48, 47), 2.5, 1.8);
    p.setPen(QPen(QColor(150, 40, 40), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(36, 44, 8, 5), 200 * 16, 140 * 16);

    // A red kerchief tied over the hair.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 30, 30));
    QPainterPath kerchief;
    kerchief.moveTo(26, 34);
    kerchief.cubicTo(30, 18, 50, 18, 54, 34);
    kerchief.cubicTo(46, 29, 34, 29, 26, 34);
    p.drawPath(kerchief);
    p.setBrush(QColor(255, 255, 255));
    for (const QPointF dot : {QPointF(34, 27), QPointF(40, 25), QPointF(46, 27)})
        p.drawEllipse(dot, 1.0, 1.0);
}

QImage drawEmblem() {
    QImage image(Width, Height, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBackground(painter);
    drawBroom(painter);
    drawFigure(painter);
    // A thin dark frame, as around a photograph.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QColor(40, 50, 90));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, Width - 1, Height - 1);
    return image;
}

struct CompressDeleter {
    void operator()(jpeg_compress_struct* info) const { jpeg_destroy_compress(info); }
};

// Baseline JPEG, three components (YCbCr from RGB). libjpeg's default error handler ends
// the process on a failure, which is what a build tool may do.
std::vector<unsigned char> encode(const QImage& rgb) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    const std::unique_ptr<jpeg_compress_struct, CompressDeleter> guard(&info);

    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, Quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<unsigned char> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

std::string cppSource(const std::vector<unsigned char>& bytes) {
    std::ostringstream out;
    out << "// SPDX-FileCopyrightText: The Ziruda developers\n"
        << "// SPDX-License-Identifier: MIT\n"
        << "// Generated by tools/make-emblem: the About box picture, " << Width << " x " << Height
        << " pixels,\n// a baseline JPEG of " << bytes.size()
        << " bytes. Do not edit; remake it with the generator.\n\n"
        << "#include \"gui/emblem.h\"\n\nnamespace ui {\n\nnamespace {\n\n"
        << "// clang-format off\nconst unsigned char EmblemJpeg[] = {\n";
    char hex[8];
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0)
            out << "   ";
        std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
        out << hex;
        if (i % 16 == 15 || i + 1 == bytes.size())
            out << '\n';
    }
    out << "};\n// clang-format on\n\n} // namespace\n\n"
        << "std::span<const unsigned char> emblemJpeg() {\n    return EmblemJpeg;\n}\n\n"
        << "} // namespace ui\n";
    return out.str();
}

bool writeFile(const std::string& path, const std::string& text) {
    if (path == "-") {
        std::cout << text;
        return bool(std::cout);
    }
    std::ofstream file(path, std::ios::binary);
    file << text;
    return bool(file.flush());
}

} // namespace

int main(int argc, char** argv) {
    const bool jpeg = argc == 3 && std::strcmp(argv[1], "--jpeg") == 0;
    if (argc != 2 && !jpeg) {
        std::cerr << "usage: make-emblem OUTPUT.cpp | make-emblem --jpeg OUTPUT.jpg\n";
        return 2;
    }
    const std::vector<unsigned char> bytes = encode(drawEmblem());
    const std::string text = jpeg ? std::string(bytes.begin(), bytes.end()) : cppSource(bytes);
    if (!writeFile(argv[argc - 1], text)) {
        std::cerr << "make-emblem: cannot write " << argv[argc - 1] << '\n';
        return 1;
    }
    return 0;
}
