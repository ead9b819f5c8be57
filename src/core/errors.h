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

// A failure as a value, for steps that report instead of throwing: what to
// tell the user (naming the file) and, when known, the cause in detail.
struct Failure {
    QString Message;
    QString Detail;

    // The message and the detail as one line.
    QString Text() const {
        return Detail.isEmpty() ? Message : Message + QLatin1Char(' ') + Detail;
    }
    static Failure From(const UserError& error) { return {error.message(), error.detail()}; }
};

}  // namespace marquetta
