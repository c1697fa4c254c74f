#pragma once

#include <cstdint>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

namespace kelvo::testing {

inline QByteArray encodedImage(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

inline QImage filledImage(int width, int height, QColor color = QColor(40, 120, 90)) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline QByteArray pngBytes(int width, int height, QColor color = QColor(40, 120, 90)) {
    return encodedImage(filledImage(width, height, color), "png");
}

// A picture followed by zeros up to `size` bytes: decoders stop at the picture's end.
inline QByteArray paddedPng(qsizetype size) {
    QByteArray bytes = pngBytes(8, 8);
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// A JPEG, red on its left half and blue on its right, whose EXIF says to turn it a quarter
// clockwise (orientation 6) before showing it.
inline QByteArray rotatedJpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    const QByteArray jpeg = encodedImage(image, "jpeg");
    const char exif[] = "\xFF\xE1\x00\x22" "Exif\x00\x00" "MM\x00\x2A\x00\x00\x00\x08"
                        "\x00\x01" "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00" "\x00\x00\x00\x00";
    QByteArray result = jpeg.left(2);
    result.append(exif, sizeof exif - 1);
    result.append(jpeg.mid(2));
    return result;
}

inline std::uint32_t crc32(const QByteArray& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<std::uint8_t>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void appendBigEndian(QByteArray& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes.append(static_cast<char>((value >> shift) & 0xFF));
}

inline void appendChunk(QByteArray& png, const char* type, const QByteArray& data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    appendBigEndian(png, crc32(body));
}

// A PNG whose header claims a huge grey picture; its few kilobytes of data never describe it.
inline QByteArray pngClaiming(std::uint32_t width, std::uint32_t height) {
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    QByteArray header;
    appendBigEndian(header, width);
    appendBigEndian(header, height);
    header.append("\x08\x00\x00\x00\x00", 5);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", QByteArray(2048, '\0'));
    appendChunk(png, "IEND", {});
    return png;
}

}  // namespace kelvo::testing
