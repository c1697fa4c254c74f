#pragma once

#include "Kelvo/Theme/Controls/KPlainButton.hpp"
#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "KelvoIconLibrary/TextStyle.hpp"

namespace kelvo {

class KText;

// The drop-down field without its option type: the current choice and a chevron on the card
// background; a click opens the "选择选项" popover listing every option, the chosen one checked.
class KMenuFieldBase : public KPlainButton {
    Q_OBJECT

public:
    static constexpr int listWidth = 250;
    static constexpr qreal chevronPoints = 10;
    static constexpr qreal cornerRadius = 10;

    // 40 per option plus 16, at most 300: seven fit, more scroll.
    static qreal listHeight(int optionCount);

    bool isOpen() const { return open_.get(); }
    KBinding<bool> openBinding() const { return open_.binding(); }

protected:
    explicit KMenuFieldBase(QWidget* parent);
    // Call once the subclass can answer the questions below.
    void build();
    // Call after every write of the selection.
    void selectionChanged();

    virtual int optionCount() const = 0;
    virtual QString optionLabel(int index) const = 0;
    virtual QString selectionLabel() const = 0;
    virtual bool isSelected(int index) const = 0;
    virtual void choose(int index) = 0;

    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeList();

    KState<bool> open_{false};
    KText* label_ = nullptr;
};

}  // namespace kelvo
