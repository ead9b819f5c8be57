#pragma once

#include <QDate>
#include <QSize>
#include <QString>
#include <QStringList>

#include "core/image/picture_metadata.h"
#include "core/watermark/watermark_style.h"

namespace marquetta {

// What a watermark text's variables are filled from: the picture's file, its
// upright size and metadata, its place in the batch and the day.
struct TextVariableSource {
    QString FileName;  // empty for a picture that came from no file (the blank canvas)
    QSize PictureSize;
    PictureMetadata Metadata;
    int Position = 1;  // in the batch, from 1
    QDate Today = QDate::currentDate();
};

// A text with its variables filled in, and whether it had to be cut.
struct ExpandedText {
    QString Text;
    // The text was longer than the typed text may be, and holds its start.
    bool Cut = false;
};

// The text with {file}, {ext}, {folder}, {date}, {date:FORMAT}, {exif:TAG},
// {width}, {height}, {n}, {br}, {{ and }} replaced. A variable without a
// value gives nothing; an unknown name, and a brace that opens no variable,
// stay as written. The result obeys the limit of the typed text (the
// settings file's longest string, 2047 characters): a longer one is cut
// there, never inside a surrogate pair, and a value is read no further than
// the room left, however long it is in the file.
ExpandedText ExpandTextVariables(const QString& text, const TextVariableSource& source);

// The note of a file whose text was cut, naming the file.
QString TextCutNote(const QString& fileName);

// The variables of `text` that ExpandTextVariables does not know, each once,
// in order, as written ("{colour}"). They depend on the text alone, so a run
// tells them once before its first file.
QStringList UnknownTextVariables(const QString& text);

// The text as the user wrote it: the multi-line text when it is in use and
// not empty, else the one-line text.
const QString& WatermarkTextTemplate(const WatermarkStyle& style, const LayoutEffects& effects);

// The text the render draws for `source`: the multi-line text when it is in
// use and not empty, else the one-line text; expanded when the effects say so.
ExpandedText WatermarkTextFor(const WatermarkStyle& style, const LayoutEffects& effects,
                              const TextVariableSource& source);

// The style and settings to render `source` with: the text prepared as
// WatermarkTextFor says and put in the style's one-line text, the multi-line
// text no longer in use, so that the render draws exactly that text. Returns
// TextCutNote for the source's file when the expanded text was cut, else
// nothing.
QString PrepareWatermarkText(WatermarkStyle& style, RenderSettings& settings,
                             const TextVariableSource& source);

}  // namespace marquetta
