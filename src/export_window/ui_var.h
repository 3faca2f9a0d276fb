// A value that controls bind to: every write notifies the registered watchers, and each
// watcher can be removed again by its id. Widget-free, so the layout state that holds such
// values stays logic. Copying a UiVar copies its value only; watchers stay with the
// original (they belong to whoever registered them on that object).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class T>
class UiVar {
public:
    using Watcher = std::function<void(const T&)>;
    using WatchId = std::uint64_t;

    UiVar() = default;
    UiVar(T value) : value_(std::move(value)) {}  // NOLINT: a start value reads like the value
    UiVar(const UiVar& other) : value_(other.value_) {}
    UiVar& operator=(const UiVar& other) {
        set(other.value_);
        return *this;
    }
    UiVar& operator=(const T& value) {
        set(value);
        return *this;
    }

    const T& get() const { return value_; }
    operator const T&() const { return value_; }  // NOLINT: reads as the value

    // Stores the value and notifies every watcher, also when the value did not change.
    void set(const T& value) {
        value_ = value;
        // a copy: a watcher may remove itself or others while it runs
        const auto current = watchers_;
        for (const auto& [id, fn] : current)
            if (has(id)) fn(value_);
    }

    WatchId watch(Watcher fn) {
        const WatchId id = next_id_++;
        watchers_.emplace_back(id, std::move(fn));
        return id;
    }
    bool unwatch(WatchId id) {
        for (auto it = watchers_.begin(); it != watchers_.end(); ++it)
            if (it->first == id) {
                watchers_.erase(it);
                return true;
            }
        return false;
    }
    std::size_t watcher_count() const { return watchers_.size(); }

private:
    bool has(WatchId id) const {
        for (const auto& w : watchers_)
            if (w.first == id) return true;
        return false;
    }

    T value_{};
    std::vector<std::pair<WatchId, Watcher>> watchers_;
    WatchId next_id_ = 1;
};

// The watchers one window registered, removed together (at the latest when it is destroyed).
class WatchSet {
public:
    WatchSet() = default;
    WatchSet(const WatchSet&) = delete;
    WatchSet& operator=(const WatchSet&) = delete;
    ~WatchSet() { clear(); }

    template <class T>
    void watch(UiVar<T>& var, typename UiVar<T>::Watcher fn) {
        const auto id = var.watch(std::move(fn));
        removers_.push_back([&var, id] { var.unwatch(id); });
    }
    void clear() {
        auto removers = std::move(removers_);
        removers_.clear();
        for (auto& r : removers) r();
    }
    std::size_t size() const { return removers_.size(); }

private:
    std::vector<std::function<void()>> removers_;
};

// The values of some variables at one moment, to be put back later ("취소").
class VarSnapshot {
public:
    template <class T>
    void add(UiVar<T>& var) {
        restorers_.push_back([&var, v = var.get()] { var.set(v); });
    }
    void restore() const {
        for (const auto& r : restorers_) r();
    }

private:
    std::vector<std::function<void()>> restorers_;
};
