#pragma once

#include <QString>

#include "KelvoCore/Themes/ThemeTokens.hpp"

namespace kelvo::widgets {

// The theme files the widgets carry, "<name>.json" in one folder (the plug-in's resource
// ":/kelvo-widgets/themes", or any folder). A file that is missing or does not decode gives the
// fallback theme.
class WidgetThemeFiles {
public:
    static constexpr qint64 sizeLimit = 64 * 1024;

    explicit WidgetThemeFiles(QString folder);
    static WidgetThemeFiles bundled();

    ThemeTokens theme(const QString& name) const;

private:
    QString folder_;
};

}  // namespace kelvo::widgets
