/*
 * Checks rights texts given as templates and prepares filled-in values for writing, both testing
 * for control characters by Qt's Other_Control category.
 */
#include "core/image/metadata_rights.h"

#include <QCoreApplication>
#include <algorithm>

namespace marquetta {

namespace {

bool IsControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

}  // namespace

QString RightsTextProblem(const QString& value) {
    // The control-character problem is checked first, so a text with both problems gets only this
    // message.
    if (std::any_of(value.begin(), value.end(), IsControl)) {
        return QCoreApplication::translate("marquetta::Rights",
                                           "it holds a control character (a line break or a tab)");
    }
    // The length counts UTF-16 code units.
    if (value.size() > kMaxRightsLength) {
        return QCoreApplication::translate("marquetta::Rights", "it is longer than %1 characters")
            .arg(kMaxRightsLength);
    }
    return {};
}

QString RightsTextToWrite(QString value) {
    for (QChar& c : value) {
        if (IsControl(c)) c = QLatin1Char(' ');
    }
    if (value.size() > kMaxRightsLength) {
        qsizetype length = kMaxRightsLength;
        // Cutting at 1024 right after a high surrogate would split a pair, so the text is cut to
        // 1023 instead.
        if (value[length - 1].isHighSurrogate()) --length;
        value.truncate(length);
    }
    return value;
}

}  // namespace marquetta
