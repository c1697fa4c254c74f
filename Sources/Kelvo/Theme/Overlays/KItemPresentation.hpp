#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "Kelvo/Theme/Environment/KBinding.hpp"
#include "Kelvo/Theme/Overlays/KPresenter.hpp"

namespace kelvo {

// One overlay while the binding holds an item (anything with an `id`), with the content built for
// that item. Another item (another id) gets a new overlay; the same id keeps the first one.
template <class Item>
class KItemPresentation : public KPresenter {
public:
    using Key = std::remove_cvref_t<decltype(std::declval<const Item&>().id)>;

    KItemPresentation(QWidget* presenter, KBinding<std::optional<Item>> item, QString title,
                      std::function<QWidget*(const Item&)> content)
        : KPresenter(presenter), item_(std::move(item)), title_(std::move(title)), content_(std::move(content)) {
        begin(item_.onChange(this, [this] { refresh(); }));
    }

protected:
    void refresh() override {
        const std::optional<Item> current = item_.get();
        std::optional<Key> key;
        if (current) key = current->id;
        // Every write is announced; only a change of the item's id counts.
        if (started_ && key == shownKey_) return;
        started_ = true;
        shownKey_ = key;
        dismissCurrent();
        if (!current) return;
        id_ = UUID::random();
        KBinding<std::optional<Item>> binding = item_;
        // Dismissing a replaced item's overlay must not clear its successor.
        auto onDismiss = [binding, key = *key] {
            const std::optional<Item> now = binding.get();
            if (now && now->id == key) binding.set(std::nullopt);
        };
        if (!push(title_, content_(*current), onDismiss)) onDismiss();
    }

private:
    KBinding<std::optional<Item>> item_;
    QString title_;
    std::function<QWidget*(const Item&)> content_;
    bool started_ = false;
    std::optional<Key> shownKey_;
};

}  // namespace kelvo
