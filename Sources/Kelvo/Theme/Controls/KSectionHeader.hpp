#pragma once

#include "Kelvo/Theme/Text/KText.hpp"

namespace kelvo {

// The small caption above a group of controls: 12 × font scale, medium, secondary.
class KSectionHeader : public KText {
    Q_OBJECT

public:
    explicit KSectionHeader(const QString& title, QWidget* parent = nullptr)
        : KText(title, 12, QFont::Medium, ThemeColorSlot::textSecondary, parent) {}
};

}  // namespace kelvo
