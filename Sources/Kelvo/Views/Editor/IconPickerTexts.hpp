#pragma once

#include <QString>

#include "KelvoCore/Model/EventIcon.hpp"

namespace kelvo {

// Every text of the preset-icon picker.
struct IconPickerTexts {
    static constexpr const char* automaticPrefix = "自动匹配 · ";
    static constexpr const char* automaticCaption = "随名称、历法与规则自动选择";
    static constexpr const char* tileNameSuffix = "图标";

    static QString title(EventIcon icon) {
        return QString::fromUtf8(icon.title().data(), static_cast<qsizetype>(icon.title().size()));
    }
    static QString title(EventIcon::Group group) {
        return QString::fromUtf8(group.title().data(), static_cast<qsizetype>(group.title().size()));
    }
    // "自动匹配 · " and the automatic icon's title.
    static QString automaticTitle(EventIcon icon) { return QString::fromUtf8(automaticPrefix) + title(icon); }
    // What assistive technology reads for a tile: its title and "图标".
    static QString tileName(EventIcon icon) { return title(icon) + QString::fromUtf8(tileNameSuffix); }
};

}  // namespace kelvo
