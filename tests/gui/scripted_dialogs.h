/*
 * Replaces the user at every dialog of marquetta::Dialogs for GUI tests. Each dialog call appends
 * its request to a list and takes the next answer from the matching queue, so tests fill the
 * queues before acting and check the lists afterwards. When a queue is empty, the call returns its
 * cancelled value and increments `unexpected`. The cancelled values are no files, no choice, an
 * empty folder, false and no colour. Tests can check the counter to catch dialogs they did not
 * script.
 */
#pragma once

#include <QList>
#include <QQueue>
#include <optional>

#include "gui/app/dialogs.h"

// Stands in for the user at every dialog: each call takes the next scripted
// answer and remembers what it was asked. A dialog with no answer left counts
// as cancelled and is noted as unexpected.
class ScriptedDialogs : public marquetta::Dialogs {
  public:
    // One Message or Confirm call as it was shown.
    struct ShownMessage {
        marquetta::MessageKind kind;
        QString text;
        QString detail;
    };

    QQueue<QStringList> openAnswers;
    QQueue<std::optional<marquetta::SaveChoice>> saveAnswers;
    QQueue<QString> folderAnswers;
    // Answers to Confirm: true for OK. The question is also among `messages`.
    QQueue<bool> confirmAnswers;
    QQueue<std::optional<QColor>> colourAnswers;

    QList<marquetta::FileDialogRequest> openRequests;
    QList<marquetta::FileDialogRequest> saveRequests;
    struct FolderRequest {
        QString title;
        QString initialDir;
    };
    QList<FolderRequest> folderRequests;
    // Message and Confirm both append here, so a confirmation's question sits among the plain
    // messages in call order.
    QList<ShownMessage> messages;
    struct ColourRequest {
        QString title;
        QColor initial;
        bool withAlpha = false;
    };
    QList<ColourRequest> colourRequests;
    // Counts dialogs that found no scripted answer. Message never adds to it, since it needs no
    // answer.
    int unexpected = 0;

    QStringList OpenFiles(QWidget*, const marquetta::FileDialogRequest& request) override {
        openRequests << request;
        // The request is recorded before the answer is checked, so even an unscripted dialog shows
        // up in openRequests.
        if (openAnswers.isEmpty()) {
            ++unexpected;
            return {};
        }
        return openAnswers.dequeue();
    }

    std::optional<marquetta::SaveChoice> SaveFile(
        QWidget*, const marquetta::FileDialogRequest& request) override {
        saveRequests << request;
        if (saveAnswers.isEmpty()) {
            ++unexpected;
            return std::nullopt;
        }
        return saveAnswers.dequeue();
    }

    QString ChooseFolder(QWidget*, const QString& title, const QString& initialDir) override {
        folderRequests << FolderRequest{title, initialDir};
        if (folderAnswers.isEmpty()) {
            ++unexpected;
            return {};
        }
        return folderAnswers.dequeue();
    }

    void Message(QWidget*, marquetta::MessageKind kind, const QString& text,
                 const QString& detail) override {
        messages << ShownMessage{kind, text, detail};
    }

    bool Confirm(QWidget*, marquetta::MessageKind kind, const QString& text) override {
        messages << ShownMessage{kind, text, QString()};
        if (confirmAnswers.isEmpty()) {
            ++unexpected;
            return false;
        }
        return confirmAnswers.dequeue();
    }

    std::optional<QColor> ChooseColour(QWidget*, const QString& title, const QColor& initial,
                                       bool withAlpha) override {
        colourRequests << ColourRequest{title, initial, withAlpha};
        if (colourAnswers.isEmpty()) {
            ++unexpected;
            return std::nullopt;
        }
        return colourAnswers.dequeue();
    }
};
