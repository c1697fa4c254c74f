#pragma once

#include <functional>

#include <QWidget>

namespace kelvo {

class KPlainButton;
class KSymbolImage;

// A collapsible section of the editor: a header that toggles it, the content while open, a divider.
// The open flag lives in the editor's model; the fold shows it and asks for changes.
class EditorFold : public QWidget {
    Q_OBJECT

public:
    EditorFold(const QString& title, std::function<bool()> isOpen, std::function<void(bool)> setOpen,
               QWidget* parent = nullptr);

    KPlainButton* header() const { return header_; }
    // Where the section's fields go: a column, spacing 14.
    QWidget* content() const { return content_; }
    // Follows the open flag.
    void refresh();

private:
    static constexpr int spacing = 15;
    static constexpr qreal titlePoints = 13;
    static constexpr qreal chevronPoints = 10;
    static constexpr int contentSpacing = 14;

    std::function<bool()> isOpen_;
    KPlainButton* header_;
    KSymbolImage* chevronUp_;
    KSymbolImage* chevronDown_;
    QWidget* content_;
};

}  // namespace kelvo
