#pragma once

#include <QString>

namespace marquetta {

// What the program tells the user in a message box of its own.
enum class MessageKind { Information, Warning, Error };

struct UserMessage {
    MessageKind Kind = MessageKind::Information;
    QString Text;
};

}  // namespace marquetta
