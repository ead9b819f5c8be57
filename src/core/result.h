#pragma once

#include <utility>
#include <variant>

#include "core/errors.h"

namespace marquetta {

// A value, or the failure that stopped it: what a step of the core that makes
// something returns instead of throwing. A step that makes nothing returns
// std::optional<Failure>.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool HasValue() const { return state_.index() == 0; }
    explicit operator bool() const { return HasValue(); }

    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }

    const Failure& Problem() const { return std::get<1>(state_); }

  private:
    std::variant<T, Failure> state_;
};

}  // namespace marquetta
