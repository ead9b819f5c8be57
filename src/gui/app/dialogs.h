#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/user_message.h"

class QWidget;

namespace marquetta {

// What an open or save dialog shows. The filter is written as pairs of a
// description and its patterns, all separated by "|":
// "Bitmaps (*.bmp)|*.bmp|PNG (*.png)|*.png"; several patterns of one pair are
// separated by ";". Filter indices count from 1.
struct FileDialogRequest {
    QString Title;
    QString InitialDir;
    QString Filter;
    int FilterIndex = 1;
    bool MultiSelect = false;
    // The name offered at first: the save dialog offers the name last chosen.
    QString FileName;
};

struct SaveChoice {
    QString FileName;
    int FilterIndex = 1;
};

// Every dialog and message box the windows show goes through this interface,
// so that a scripted implementation can stand in for the user.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The chosen files, in the order the user gave them; empty when cancelled.
    virtual QStringList OpenFiles(QWidget* parent, const FileDialogRequest& request) = 0;
    // The chosen name and the position of the chosen filter; nothing when cancelled.
    virtual std::optional<SaveChoice> SaveFile(QWidget* parent,
                                               const FileDialogRequest& request) = 0;
    // The chosen folder; empty when cancelled.
    virtual QString ChooseFolder(QWidget* parent, const QString& title,
                                 const QString& initialDir) = 0;
    // A modal message with one OK button; the detail is shown on demand.
    virtual void Message(QWidget* parent, MessageKind kind, const QString& text,
                         const QString& detail = QString()) = 0;
    // A modal message with OK and Cancel, asked before something starts:
    // true for OK; Cancel, Esc and closing the box answer false.
    virtual bool Confirm(QWidget* parent, MessageKind kind, const QString& text) = 0;
    // The chosen colour, starting from `initial`; its opacity is offered only
    // `withAlpha` (else the answer is opaque). Nothing when cancelled.
    virtual std::optional<QColor> ChooseColour(QWidget* parent, const QString& title,
                                               const QColor& initial, bool withAlpha) = 0;
};

// The toolkit's own dialogs.
class QtDialogs : public Dialogs {
  public:
    QStringList OpenFiles(QWidget* parent, const FileDialogRequest& request) override;
    std::optional<SaveChoice> SaveFile(QWidget* parent, const FileDialogRequest& request) override;
    QString ChooseFolder(QWidget* parent, const QString& title, const QString& initialDir) override;
    void Message(QWidget* parent, MessageKind kind, const QString& text,
                 const QString& detail = QString()) override;
    bool Confirm(QWidget* parent, MessageKind kind, const QString& text) override;
    std::optional<QColor> ChooseColour(QWidget* parent, const QString& title, const QColor& initial,
                                       bool withAlpha) override;
};

// The filter in the toolkit's own notation, one entry per pair:
// "All (*.jpg;*.bmp)|*.jpg;*.bmp" becomes {"All (*.jpg *.bmp)"}. A description
// that ends in a parenthesis has it replaced by the patterns; any other gets
// them appended.
QStringList ToQtNameFilters(const QString& filter);

}  // namespace marquetta
