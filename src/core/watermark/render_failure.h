#pragma once

#include <QString>
#include <optional>

#include "core/errors.h"
#include "core/gdip/gdip_types.h"

namespace marquetta {

// Keeps the first failure of a render. The render goes on after a failure and
// draws what it still can, as the window shows it; a later failure is mostly
// a consequence of the first (without a font family the text cannot be added
// to the path), so the first one names the cause.
class FirstFailure {
  public:
    template <typename MessageFn>
    void Check(Status status, MessageFn message) {
        if (status != Ok && !failure_) {
            failure_ = Failure{message(), QString()};
        }
    }
    void Set(const QString& message) {
        if (!failure_) failure_ = Failure{message, QString()};
    }
    const std::optional<Failure>& Value() const { return failure_; }

  private:
    std::optional<Failure> failure_;
};

}  // namespace marquetta
