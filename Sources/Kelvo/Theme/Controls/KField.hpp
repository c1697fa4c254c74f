#pragma once

#include <QWidget>

namespace kelvo {

class KSectionHeader;

// A section header above any content, 8 apart, as wide as the container, both on the leading edge.
class KField : public QWidget {
    Q_OBJECT

public:
    KField(const QString& title, QWidget* content, QWidget* parent = nullptr);

    static constexpr int spacing = 8;

    KSectionHeader* header() const { return header_; }

private:
    KSectionHeader* header_;
};

}  // namespace kelvo
