#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include "KelvoIconLibrary/IconLibrary.hpp"

namespace kelvo {

// A bundle folder of the real layout in a temporary directory, read by the icon library while it lives.
class BundleFixture {
public:
    BundleFixture() : override_(directory_.path()) { QDir(directory_.path()).mkpath(QStringLiteral("icons")); }

    void writeManifest(const QByteArray& text) const { write(QStringLiteral("manifest.json"), text); }
    void writeGlyph(const QString& fileName, const QByteArray& bytes) const {
        write(QStringLiteral("icons/") + fileName, bytes);
    }

    // An SVG covering the given part of the 24 × 24 grid, in a colour the template ignores.
    static QByteArray svgFilling(int x, int y, int width, int height) {
        return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)"
                              R"(<rect x="%1" y="%2" width="%3" height="%4" fill="#3a7"/></svg>)")
            .arg(x)
            .arg(y)
            .arg(width)
            .arg(height)
            .toUtf8();
    }

    static QByteArray pngOf(const QImage& image) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

private:
    void write(const QString& relativePath, const QByteArray& bytes) const {
        QFile file(directory_.filePath(relativePath));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
    }

    QTemporaryDir directory_;
    IconLibrary::ScopedBundleOverride override_;
};

}  // namespace kelvo
