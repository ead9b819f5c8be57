#pragma once

#include <QString>

namespace marquetta {

// The photographer's rights a result is to carry in its metadata, and
// whether its location is taken out. The texts are a template for a job
// (text variables allowed) and, once filled in for a file, the values
// written into it.
struct MetadataRights {
    QString Creator;
    QString Copyright;
    QString UsageTerms;
    QString WebStatement;  // a URL
    // GPS and the XMP and IPTC location fields are left out; the rest is kept.
    bool RemoveLocation = false;

    bool WritesRights() const {
        return !Creator.isEmpty() || !Copyright.isEmpty() || !UsageTerms.isEmpty() ||
               !WebStatement.isEmpty();
    }
    bool IsEmpty() const { return !WritesRights() && !RemoveLocation; }
    bool operator==(const MetadataRights&) const = default;
};

// The longest text a rights value may have, template or filled in: it has
// to fit beside the source's metadata in a JPEG's segments.
inline constexpr qsizetype kMaxRightsLength = 1024;

// Why `value` cannot be a rights template: it holds a control character (a
// line break, a tab) or is longer than kMaxRightsLength; empty when it can.
QString RightsTextProblem(const QString& value);

// A filled-in value made safe to write: each control character becomes a
// space and the text is cut at kMaxRightsLength, never inside a surrogate
// pair.
QString RightsTextToWrite(QString value);

}  // namespace marquetta
