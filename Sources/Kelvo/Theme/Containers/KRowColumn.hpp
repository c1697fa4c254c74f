#pragma once

#include <cstddef>
#include <vector>

#include <QPointer>
#include <QWidget>

namespace kelvo {

// A column of rows on one rounded card, a 1-high separator inset between each two. Only the rows in
// view and a screen above and below need exist as widgets: the subclass binds those it is asked
// for, as the view scrolls or resizes.
class KRowColumn : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 16;
    static constexpr qreal separatorInset = 16;

    explicit KRowColumn(QWidget* parent = nullptr);

    // The scroll area's viewport whose visible part decides which rows exist; without one, what of
    // the column is on screen.
    void setViewport(QWidget* viewport);
    // Binds the rows for what the viewport shows now.
    void updateVisibleRows();

    // The top of each row and, last, the column's height.
    const std::vector<int>& offsets() const { return offsets_; }
    std::size_t rowCount() const { return offsets_.size() - 1; }

    QSize minimumSizeHint() const override { return {0, offsets_.back()}; }

protected:
    // Rows of these heights; the column takes their height with the separators.
    void setRowHeights(const std::vector<int>& heights);
    // Where the row at `index` stands, its separator left out.
    QRect rowRect(std::size_t index) const;
    // Binds and places the rows [first, last) and lets every other row go.
    virtual void bindRows(std::size_t first, std::size_t last) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bindVisibleRows();

    // Passes of one update, each after the focus moved and scrolled during the one before.
    static constexpr int maximumPasses = 4;

    QPointer<QWidget> viewport_;
    std::vector<int> offsets_{0};
    bool updating_ = false;
    bool updateAgain_ = false;
};

}  // namespace kelvo
