#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <QObject>

#include "Kelvo/Theme/Environment/KChangeSignal.hpp"

namespace kelvo {

// Read and write access to a value that lives elsewhere (a view's state, a router property), with a
// notice after each write. Copies share the value.
template <class T>
class KBinding {
public:
    using Subscribe = std::function<QMetaObject::Connection(QObject* context, std::function<void()> handler)>;

    KBinding(std::function<T()> get, std::function<void(const T&)> set, Subscribe subscribe)
        : get_(std::move(get)), set_(std::move(set)), subscribe_(std::move(subscribe)) {}

    // Over a property with a change signal, such as a router's.
    template <class Sender, class Signal>
    static KBinding property(Sender* sender, std::function<T()> get, std::function<void(const T&)> set, Signal signal) {
        return KBinding(std::move(get), std::move(set), [sender, signal](QObject* context, std::function<void()> handler) {
            return QObject::connect(sender, signal, context, [handler = std::move(handler)] { handler(); });
        });
    }

    T get() const { return get_(); }
    void set(const T& value) const { set_(value); }
    // Runs `handler` after every write until `context` goes.
    QMetaObject::Connection onChange(QObject* context, std::function<void()> handler) const {
        return subscribe_(context, std::move(handler));
    }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    Subscribe subscribe_;
};

// A value kept by a view, shared by its bindings; every write is announced, also the same value again.
template <class T>
class KState {
public:
    explicit KState(T initial = T()) : cell_(std::make_shared<Cell>(std::move(initial))) {}

    const T& get() const { return cell_->value; }
    void set(const T& value) const {
        cell_->value = value;
        emit cell_->signal.changed();
    }

    KBinding<T> binding() const {
        std::shared_ptr<Cell> cell = cell_;
        return KBinding<T>([cell] { return cell->value; },
                           [cell](const T& value) {
                               cell->value = value;
                               emit cell->signal.changed();
                           },
                           [cell](QObject* context, std::function<void()> handler) {
                               return QObject::connect(&cell->signal, &KChangeSignal::changed, context,
                                                       [handler = std::move(handler)] { handler(); });
                           });
    }

private:
    struct Cell {
        explicit Cell(T initial) : value(std::move(initial)) {}
        T value;
        KChangeSignal signal;
    };
    std::shared_ptr<Cell> cell_;
};

}  // namespace kelvo
