#pragma once

#include <QString>
#include <stdexcept>

namespace marquetta {

// A failure the user must be told about. The message names the file and the
// cause; the detail, when there is one, adds what a message box shows on demand.
class UserError : public std::runtime_error {
  public:
    explicit UserError(const QString& message, const QString& detail = QString());

    const QString& message() const { return message_; }
    const QString& detail() const { return detail_; }

  private:
    QString message_;
    QString detail_;
};

}  // namespace marquetta
