#pragma once

#include <QWidget>

namespace kelvo {

class KDialogHeader;
class KText;

// The body of every popover: an optional header with the title above the content, on the theme's
// background. The header's 44 points come off the height the content may take.
class KPopoverContent : public QWidget {
    Q_OBJECT

public:
    KPopoverContent(const QString& title, bool showsHeader, qreal headerLeadingInset, QWidget* content,
                    QWidget* parent = nullptr);

    static constexpr qreal headerHeight = 44;
    static constexpr qreal titlePoints = 14;

    KDialogHeader* header() const { return header_; }
    KText* titleText() const { return title_; }
    QWidget* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KDialogHeader* header_ = nullptr;
    KText* title_ = nullptr;
    QWidget* content_;
};

}  // namespace kelvo
