#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "Kelvo/Theme/Containers/KRowColumn.hpp"
#include "Kelvo/Theme/Days/KIconTile.hpp"
#include "Kelvo/Views/Repair/RepairOverlayFrame.hpp"
#include "Kelvo/Views/Repair/TrashModel.hpp"

namespace kelvo {

class KPlainButton;
class KScrollView;
class KText;
struct ViewServices;

// One trashed day: its icon tile (painted here), name, information line and "恢复". Rebound to
// another day as the list scrolls.
class TrashRow : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal tileSize = 38;
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 12;
    static constexpr int spacing = 12;
    static constexpr int textSpacing = 4;
    static constexpr int minimumGap = 10;
    static constexpr qreal namePoints = 13;
    static constexpr qreal infoPoints = 11;
    static constexpr qreal restorePoints = 12;

    explicit TrashRow(QWidget* parent = nullptr);

    void bind(const TrashModel::Entry& entry, const QString& info);
    const UUID& id() const { return id_; }

    KText* nameText() const { return name_; }
    KText* infoText() const { return info_; }
    KPlainButton* restoreButton() const { return restore_; }
    const KIconTile& tile() const { return tile_; }

signals:
    void restoreClicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UUID id_;
    KIconTile tile_;
    KText* name_;
    KText* info_;
    KPlainButton* restore_;
};

// The trashed days on one rounded card. Every row has the same height, so only the rows in view and
// a screen above and below exist as widgets; Tab moves the scroll area, which brings the next rows in.
class TrashRows : public KRowColumn {
    Q_OBJECT

public:
    TrashRows(TrashModel& model, QWidget* parent = nullptr);

    // Binds the rows anew to the model's list.
    void reload();

    std::size_t count() const { return rowCount(); }
    int rowHeight() const { return rowHeight_; }
    // The rows on hand that show a day, in list order.
    std::vector<TrashRow*> boundRows() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void bindRows(std::size_t first, std::size_t last) override;

private:
    // A row's height under the current theme.
    int measureRowHeight();
    void placeRows();
    TrashRow* takeRow();

    TrashModel& model_;
    std::size_t listed_ = 0;
    int rowHeight_ = 0;
    std::map<std::size_t, TrashRow*> bound_;
    std::vector<TrashRow*> spare_;
    bool rebindAll_ = false;
};

// The trash overlay: the trashed days with "恢复" each, or the empty state, and "清空回收站", which
// asks before it purges.
class TrashView : public RepairOverlayFrame {
    Q_OBJECT

public:
    static constexpr int largestWidth = 520;
    static constexpr int largestHeight = 480;
    static constexpr int cardHorizontalPadding = 26;
    static constexpr int cardVerticalPadding = 16;
    static constexpr qreal emptyButtonPoints = 12;

    explicit TrashView(ViewServices& services, QWidget* parent = nullptr);

    TrashModel& model() const { return *model_; }
    KPlainButton* emptyButton() const { return emptyButton_; }
    KText* emptyButtonText() const { return emptyButtonText_; }
    // accentPast while the trash holds a row, else textSecondary.
    ThemeColorSlot emptyButtonColor() const {
        return emptyButtonActive_ ? ThemeColorSlot::accentPast : ThemeColorSlot::textSecondary;
    }
    // While days are listed; null in the empty state.
    KScrollView* scroll() const { return scroll_; }
    TrashRows* rows() const { return rows_; }

private:
    TrashView(ViewServices& services, KPlainButton* emptyButton, QWidget* parent);

    void rebuild() override;
    void followButton();

    TrashModel* model_;
    KPlainButton* emptyButton_;
    KText* emptyButtonText_ = nullptr;
    bool emptyButtonActive_ = false;
    bool showingList_ = false;
    bool showingEmpty_ = false;
    KScrollView* scroll_ = nullptr;
    TrashRows* rows_ = nullptr;
};

}  // namespace kelvo
