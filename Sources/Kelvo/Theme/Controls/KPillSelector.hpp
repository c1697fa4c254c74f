#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

namespace kelvo {

class KPill;

// A row of pills, one per option, on the secondary background (radius 11, 3 around and between).
// Options are the caller's, by index: the selector shows `selection` and reports every click on an
// enabled pill, the selected one included, as `selectionWritten`; the caller keeps the value.
class KPillSelector : public QWidget {
    Q_OBJECT

public:
    explicit KPillSelector(QWidget* parent = nullptr);

    static constexpr qreal padding = 3;
    static constexpr qreal spacing = 3;
    static constexpr qreal cornerRadius = 11;

    // Asked when drawing and again on every click; every option is enabled without one.
    void setOptions(const std::vector<QString>& labels, std::function<bool(int index)> isEnabled = {});
    // None, or an index outside the options, selects no pill.
    void setSelection(std::optional<int> index);
    std::optional<int> selection() const { return selection_; }
    const std::vector<KPill*>& pills() const { return pills_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void selectionWritten(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refreshPills();
    void layoutPills();

    std::vector<KPill*> pills_;
    std::function<bool(int)> isEnabled_;
    std::optional<int> selection_;
};

}  // namespace kelvo
