// Renders every glyph the manifest lists into one PNG: each glyph large, at its native 24 points,
// and tinted, with its id below, so the whole set can be reviewed at a glance.
#include <cstdio>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include "KelvoIconLibrary/EventGlyph.hpp"
#include "KelvoIconLibrary/IconLibrary.hpp"

int main(int argc, char** argv) {
    // Drawing text into a QImage needs the font database, which exists only once a QGuiApplication
    // does.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> ids = kelvo::IconLibrary::manifestIDs();
    if (ids.empty()) {
        std::fprintf(stderr, "the icon manifest lists no glyphs\n");
        return 1;
    }

    constexpr int columns = 8;
    constexpr int cellWidth = 150;
    constexpr int cellHeight = 120;
    constexpr qreal large = 64;
    constexpr qreal native = 24;
    // Rounds up, so a part-filled last row still gets its space: 16 ids give 23 / 8 = 2 rows, 17
    // give 24 / 8 = 3.
    const int rows = static_cast<int>((ids.size() + columns - 1) / columns);
    constexpr qreal scale = 2;  // a high-density sheet shows what the glyphs look like on such screens

    // The image is sized in device pixels, 2400 wide. With the ratio set to 2 before the painter
    // opens, the coordinates below stay in cell units, 1200 across.
    QImage sheet(static_cast<int>(columns * cellWidth * scale), static_cast<int>(rows * cellHeight * scale),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(scale);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);

    const QColor ink(0x22, 0x22, 0x22);
    const QColor accent(0xD9, 0x4F, 0x3D);
    // Fills row by row: index 10 lands in column 2 of row 1, so left is 300 and top is 120.
    for (std::size_t index = 0; index < ids.size(); ++index) {
        const qreal left = static_cast<qreal>(index % columns) * cellWidth;
        const qreal top = static_cast<qreal>(index / columns) * cellHeight;
        painter.setPen(QColor(0xE4, 0xE4, 0xE4));
        painter.drawRect(QRectF(left, top, cellWidth, cellHeight));

        kelvo::EventGlyph{ids[index], large}.draw(painter, QPointF(left + 12, top + 14), ink);
        kelvo::EventGlyph{ids[index], native}.draw(painter, QPointF(left + 96, top + 14), ink);
        kelvo::EventGlyph{ids[index], native}.draw(painter, QPointF(left + 96, top + 54), accent);

        // The border left the pen light grey, so it goes back to ink before the id is written.
        painter.setPen(ink);
        painter.drawText(QRectF(left, top + 88, cellWidth, 24), Qt::AlignCenter, QString::fromStdString(ids[index]));
    }
    // The painter must let go of the sheet before the image is saved.
    painter.end();

    const QString path = QString::fromLocal8Bit(argv[1]);
    // The format is named, so the output is PNG whatever extension the path has.
    if (!sheet.save(path, "PNG")) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
