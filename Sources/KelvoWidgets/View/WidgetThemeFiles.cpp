/*
 * Loads a theme by name from one folder, reading the file again on each call. A file that is too
 * large gives the fallback theme too, so callers have no error to handle.
 */
#include "KelvoWidgets/View/WidgetThemeFiles.hpp"

#include <utility>

#include <QFile>

#include "KelvoCore/Support/Json.hpp"

namespace kelvo::widgets {

WidgetThemeFiles::WidgetThemeFiles(QString folder) : folder_(std::move(folder)) {}

WidgetThemeFiles WidgetThemeFiles::bundled() { return WidgetThemeFiles(QStringLiteral(":/kelvo-widgets/themes")); }

ThemeTokens WidgetThemeFiles::theme(const QString& name) const {
    QFile file(folder_ + QLatin1Char('/') + name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly)) return ThemeTokens::fallback();
    // The extra byte tells a file of exactly 65536 bytes, which is accepted, from a longer one.
    const QByteArray bytes = file.read(sizeLimit + 1);
    if (bytes.size() > sizeLimit) return ThemeTokens::fallback();
    try {
        return ThemeTokens::fromJson(json::parse(std::string_view(bytes.constData(), bytes.size())));
    } catch (...) {
        return ThemeTokens::fallback();
    }
}

}  // namespace kelvo::widgets
